# Precompiled headers. Most of a translation unit's compile time here goes to
# parsing the same Qt, GoogleTest and standard headers again; a target that
# precompiles them once builds in about half the time.
#
# detalex_precompile(TARGET KIND...) gives TARGET its own precompiled headers:
# the standard library's and those of each Qt module named (CORE, DBUS, GUI,
# WIDGETS), never one that the target does not link.
#
# Tests share two precompiled headers (see detalex_add_test): every test of a
# kind is compiled with the same flags, so one header built once serves all of
# them.

set(DETALEX_PCH_STD
    <algorithm> <array> <cmath> <cstdint> <functional> <map> <memory>
    <optional> <string> <string_view> <unordered_map> <utility> <vector>)
set(DETALEX_PCH_CORE
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale>
    <QMap> <QObject> <QString> <QStringList> <QVariant>)
set(DETALEX_PCH_DBUS
    <QDBusArgument> <QDBusConnection> <QDBusMessage> <QDBusObjectPath>
    <QDBusVariant>)
set(DETALEX_PCH_GUI <QColor> <QImage> <QPainter> <QPen>)
set(DETALEX_PCH_WIDGETS
    <QAction> <QApplication> <QDialog> <QLabel> <QMainWindow> <QMenu>
    <QMessageBox> <QPushButton> <QWidget>)

function(detalex_precompile target)
    if(DETALEX_NO_PCH)
        return()
    endif()
    set(headers ${DETALEX_PCH_STD})
    foreach(kind IN LISTS ARGN)
        list(APPEND headers ${DETALEX_PCH_${kind}})
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
