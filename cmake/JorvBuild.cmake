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

# Headers whose content does not depend on which Qt modules a target links.
set(JORV_PCH_HEADERS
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

# Test code (not the code it tests) is compiled for compiling fast: without
# optimisation (most of a test's build time went into optimising the
# expansions of the test macros) and with line tables only as debug
# information, enough for the stacks of a failure or a sanitizer report.
set(JORV_TEST_CODE_OPTIONS -O0 -g1)
# Under the sanitizers test code is checked by AddressSanitizer only: the
# undefined behaviour checks are for the program's code, and beside the
# address checks they doubled the compile time of a unit of test files
# (five times a unit's time in the normal build in all).
if(JORV_SANITIZE)
  list(APPEND JORV_TEST_CODE_OPTIONS -fno-sanitize=undefined)
endif()
# A test program compiles several test files to a unit: a test class there
# may hold a type of its file's unnamed namespace, which GCC warns about for
# any file but a unit's own (the warning is meant for headers).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND JORV_TEST_CODE_OPTIONS -Wno-subobject-linkage)
endif()

if(JORV_PCH)
  # A precompiled header that cannot be used would be skipped silently:
  # warn (an error with JORV_WERROR) instead.
  add_compile_options(-Winvalid-pch)
  if(_jorv_launcher AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache caches compilations that use a precompiled header only so.
    add_compile_options(-fpch-preprocess)
  endif()
  add_library(jorv_pch OBJECT "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(jorv_pch PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets)
  target_precompile_headers(jorv_pch PRIVATE ${JORV_PCH_HEADERS})
  # Test code has one of its own, compiled as test code is and holding the
  # test module too (every test includes all of it, and with it all of
  # QtCore). Every test target links the network module through the test
  # support.
  add_library(jorv_testpch OBJECT "${CMAKE_CURRENT_LIST_DIR}/pch.cpp")
  target_link_libraries(jorv_testpch PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Network Qt5::Test)
  target_compile_options(jorv_testpch PRIVATE ${JORV_TEST_CODE_OPTIONS})
  target_precompile_headers(jorv_testpch PRIVATE ${JORV_PCH_HEADERS} <QtTest/QtTest>)
endif()

# Gives a target the shared precompiled headers.
function(jorv_use_pch target)
  if(JORV_PCH)
    target_precompile_headers(${target} REUSE_FROM jorv_pch)
  endif()
endfunction()

# Compiles a target as test code, with the test code's precompiled headers.
function(jorv_test_code target)
  target_compile_options(${target} PRIVATE ${JORV_TEST_CODE_OPTIONS})
  if(JORV_PCH)
    target_precompile_headers(${target} REUSE_FROM jorv_testpch)
  endif()
endfunction()

# The automatic moc only for the targets with a source that asks for it.
# For any other it would still scan the target's files and compile an empty
# collection of moc outputs, loading the precompiled headers for nothing:
# seconds of a core for each of some thirty targets (the benchmarks, the
# test fixtures without signals, the program's main). Run once all targets
# are made (the end of the top folder's CMakeLists.txt).
function(jorv_moc_only_where_asked)
  set(_folders ${CMAKE_SOURCE_DIR})
  while(_folders)
    list(POP_FRONT _folders _folder)
    get_property(_subfolders DIRECTORY ${_folder} PROPERTY SUBDIRECTORIES)
    list(APPEND _folders ${_subfolders})
    get_property(_targets DIRECTORY ${_folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_target ${_targets})
      get_target_property(_automoc ${_target} AUTOMOC)
      if(NOT _automoc)
        continue()
      endif()
      get_target_property(_sources ${_target} SOURCES)
      get_target_property(_source_dir ${_target} SOURCE_DIR)
      set(_asks FALSE)
      foreach(_source ${_sources})
        if(_source MATCHES "^\\$<")
          continue()  # objects of another target
        endif()
        if(NOT IS_ABSOLUTE ${_source})
          set(_source ${_source_dir}/${_source})
        endif()
        if(EXISTS ${_source})
          file(STRINGS ${_source} _found REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(_found)
            set(_asks TRUE)
            break()
          endif()
        endif()
      endforeach()
      if(NOT _asks)
        set_target_properties(${_target} PROPERTIES AUTOMOC OFF)
      endif()
    endforeach()
  endwhile()
endfunction()
