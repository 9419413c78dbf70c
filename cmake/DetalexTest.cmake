# detalex_add_test(NAME name SOURCES files... LIBS targets... [QT])
# Builds a GoogleTest executable and registers it with CTest. With QT the test
# runs under a QApplication (offscreen in CI); without it, plain gtest_main.

# The two precompiled headers that the tests share: one for the tests that run
# under a QApplication, one for the rest. A test is compiled with the flags of
# its kind's header target; GCC says so (-Winvalid-pch) when they differ.
set(detalex_test_definitions
    DETALEX_SHARED_DIR="${DETALEX_SHARED_DIR}"
    DETALEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    DETALEX_BINARY_DIR="${CMAKE_BINARY_DIR}")
if(NOT DETALEX_NO_PCH)
    # The headers' holders are programs, built as the tests are.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/detalex_pch_main.cpp
        CONTENT "// The precompiled headers' own program.\nint main() { return 0; }\n")
    add_executable(detalex_test_pch ${CMAKE_BINARY_DIR}/detalex_pch_main.cpp)
    target_link_libraries(detalex_test_pch PRIVATE GTest::gtest)
    target_compile_definitions(detalex_test_pch PRIVATE ${detalex_test_definitions})
    target_precompile_headers(detalex_test_pch PRIVATE ${DETALEX_PCH_STD} <gtest/gtest.h>)

    # Qt Test's own headers stay out: they depend on a macro that names each
    # test's build folder.
    add_executable(detalex_qt_test_pch ${CMAKE_BINARY_DIR}/detalex_pch_main.cpp)
    target_link_libraries(detalex_qt_test_pch PRIVATE Qt6::Widgets GTest::gtest)
    target_compile_definitions(detalex_qt_test_pch PRIVATE ${detalex_test_definitions})
    target_precompile_headers(detalex_qt_test_pch PRIVATE ${DETALEX_PCH_STD}
        ${DETALEX_PCH_CORE} ${DETALEX_PCH_GUI} ${DETALEX_PCH_WIDGETS} <gtest/gtest.h> <QTemporaryDir>)
endif()

function(detalex_add_test)
    cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    if(T_QT)
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} detalex_qt_test_main GTest::gtest)
    else()
        target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest_main)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE ${detalex_test_definitions})
    if(NOT DETALEX_NO_PCH)
        if(T_QT)
            target_precompile_headers(${T_NAME} REUSE_FROM detalex_qt_test_pch)
        else()
            target_precompile_headers(${T_NAME} REUSE_FROM detalex_test_pch)
        endif()
    endif()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
endfunction()
