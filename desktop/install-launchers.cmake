# Writes the .desktop files with Exec lines naming the installed programs.
# A path is quoted the way the desktop entry format asks: inside double quotes
# the characters " ` $ \ take a backslash, which the string value doubles, and a
# literal % is written %%.
function(desktop_exec_quote path out)
    string(REPLACE "\\" "\\\\" q "${path}")
    foreach(c "\"" "`" "$")
        string(REPLACE "${c}" "\\${c}" q "${q}")
    endforeach()
    string(REPLACE "\\" "\\\\" q "${q}")
    string(REPLACE "%" "%%" q "${q}")
    set(${out} "\"${q}\"" PARENT_SCOPE)
endfunction()

set(program_dir "$ENV{DETALEX_PROGRAM_DIR}")
if(program_dir STREQUAL "")
    set(program_dir "/opt/detalex")
endif()
get_filename_component(program_dir "${program_dir}" ABSOLUTE)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)

set(applications "$ENV{DESTDIR}${prefix}/share/applications")
file(MAKE_DIRECTORY "${applications}")
foreach(entry "org.detalex.Detalex|${program_dir}/Detalex" "org.detalex.cadhost|${prefix}/bin/cadhost")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 id)
    list(GET parts 1 program)
    desktop_exec_quote("${program}" EXEC)
    set(target "${applications}/${id}.desktop")
    message(STATUS "Installing: ${target}")
    configure_file("${DETALEX_DESKTOP_SOURCE}/${id}.desktop.in" "${target}" @ONLY)
endforeach()
