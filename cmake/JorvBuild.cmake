# Build speed: compiling through ccache when it is installed, one set of
# precompiled Qt and standard headers that every library, test and program
# target reuses, and linking with lld when it is installed (each test is a
# program of its own: hundreds of links per build).

option(JORV_CCACHE "Compile through ccache when it is installed" ON)
option(JORV_PCH "Precompile the Qt and standard headers once for all targets" ON)
option(JORV_LLD "Link with lld when it is installed" ON)

# Qt's test module gives every test the absolute build folder as a
# definition (for QFINDTESTDATA, which the tests do not use: they find their
# data through JORV_TEST_DATA). It would make each clone's compilations
# differ, so that no other clone could use their cached results.
get_target_property(_test_definitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(_test_definitions)
  list(FILTER _test_definitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
  set_property(TARGET Qt5::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_test_definitions})
endif()

if(JORV_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" JORV_HAVE_LLD)
  if(JORV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# ccache: used when installed, also when asked for by name on the command
# line (-DCMAKE_CXX_COMPILER_LAUNCHER=ccache), always through the launcher
# that sets the project's ccache settings.
set(_jorv_launcher "")
if(JORV_CCACHE)
  if(NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(JORV_CCACHE_PROGRAM ccache)
  else()
    get_filename_component(_name "${CMAKE_CXX_COMPILER_LAUNCHER}" NAME)
    if(_name STREQUAL "ccache")
      find_program(JORV_CCACHE_PROGRAM NAMES "${CMAKE_CXX_COMPILER_LAUNCHER}" ccache)
    endif()
  endif()
  if(JORV_CCACHE_PROGRAM)
    set(_jorv_launcher "${CMAKE_BINARY_DIR}/ccache-launcher.sh")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/ccache-launcher.sh.in" "${_jorv_launcher}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    # For the targets of this configuration only; the cache keeps what was
    # asked for, so that the next configuration decides the same way.
    set(CMAKE_CXX_COMPILER_LAUNCHER "${_jorv_launcher}")
    set(CMAKE_C_COMPILER_LAUNCHER "${_jorv_launcher}")
  endif()
endif()

if(JORV_PCH)
  # A precompiled header that cannot be used would be skipped silently:
  # warn (an error with JORV_WERROR) instead.
  add_compile_options(-Winvalid-pch)
  if(_jorv_launcher AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache caches compilations that use a precompiled header only so.
    add_compile_options(-fpch-preprocess)
  endif()
  # Headers whose content does not depend on which Qt modules a target
  # links (QtTest does, so it stays out).
  add_library(jorv_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(jorv_pch PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets)
  target_precompile_headers(jorv_pch PRIVATE
    <algorithm> <atomic> <cstdio> <cstdlib> <cstring> <functional> <limits> <memory> <string>
    <utility> <vector>
    <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDate> <QtCore/QDateTime> <QtCore/QDebug>
    <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
    <QtCore/QList> <QtCore/QMap> <QtCore/QMetaType> <QtCore/QMutex> <QtCore/QObject>
    <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QSettings>
    <QtCore/QString> <QtCore/QStringList> <QtCore/QTextStream> <QtCore/QTimer> <QtCore/QUrl>
    <QtCore/QVariant> <QtCore/QVector>
    <QtGui/QColor> <QtGui/QFont> <QtGui/QIcon> <QtGui/QImage> <QtGui/QPainter> <QtGui/QPixmap>
    <QtWidgets/QApplication> <QtWidgets/QBoxLayout> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
    <QtWidgets/QDialog> <QtWidgets/QGridLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
    <QtWidgets/QMessageBox> <QtWidgets/QPushButton> <QtWidgets/QWidget>)
endif()

# Gives a target the shared precompiled headers.
function(jorv_use_pch target)
  if(JORV_PCH)
    target_precompile_headers(${target} REUSE_FROM jorv_pch)
  endif()
endfunction()

# Test code (not the code it tests) is optimised for compiling and
# debugging: most of a test's build time goes into optimising the
# expansions of the test macros. Debug builds keep -O0. Its debug
# information is line tables only: enough for the stacks of a failure or a
# sanitizer report.
function(jorv_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og> -g1)
  jorv_use_pch(${target})
endfunction()
