# morvalen_test_binary(<target>)
# What every test binary has: the compile options of the tests' own code
# (MORVALEN_TEST_COMPILE_OPTIONS), the helpers tests share
# (engine/testsupport), and no place in the default build when
# the tests are not wanted (MORVALEN_TESTS off, as for the release tree).
function(morvalen_test_binary target)
  target_link_libraries(${target} PRIVATE enginetestsupport)
  if(MORVALEN_TEST_COMPILE_OPTIONS)
    target_compile_options(${target} PRIVATE ${MORVALEN_TEST_COMPILE_OPTIONS})
  endif()
  if(NOT MORVALEN_TESTS)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
endfunction()

# morvalen_precompile(<target> [GUI] [TESTS])
# Precompiles the Qt and standard headers that most files of a target
# include.  GCC takes a precompiled header only under the compile options
# and definitions it was made with, and each header is some 150-200 MB, so
# targets of one kind share one: the engine's libraries, the windows'
# libraries, and the test programs of each (with and without QTest).  A
# small target per kind (morvalen_pch_<kind>) makes the header under that
# kind's options: a library's position-independent code, a test program's
# own compile options and GoogleTest, the widget headers for the windows.
# GUI adds the widget headers, TESTS GoogleTest's and, for a target that
# links Qt6::Test, QTest's.  A target of few files is left as it is: making
# the header would cost more than it saves.
option(MORVALEN_PCH "Precompile the headers most files include" ON)
set(MORVALEN_PCH_CORE
  <algorithm> <functional> <map> <memory> <string> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
  <QRegularExpression> <QString> <QStringList> <QVariant>)
set(MORVALEN_PCH_GUI
  <QAction> <QApplication> <QBoxLayout> <QColor> <QComboBox> <QDialog> <QFont>
  <QImage> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPixmap> <QPushButton>
  <QTreeWidget> <QWidget>)
function(morvalen_precompile target)
  cmake_parse_arguments(PC "GUI;TESTS" "" "" ${ARGN})
  if(NOT MORVALEN_PCH)
    return()
  endif()
  get_target_property(_sources ${target} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH _sources _count)
  if(_count LESS 6)
    return()
  endif()
  set(_kind core)
  set(_unset)
  set(_headers ${MORVALEN_PCH_CORE})
  set(_qt Qt6::Core)
  if(PC_GUI)
    set(_kind gui)
    list(APPEND _headers ${MORVALEN_PCH_GUI})
    set(_qt Qt6::Widgets)
  endif()
  if(PC_TESTS)
    string(APPEND _kind _tests)
    list(APPEND _headers <gtest/gtest.h>)
    list(APPEND _qt GTest::gtest GTest::gtest_main)
    get_target_property(_libraries ${target} LINK_LIBRARIES)
    if("Qt6::Test" IN_LIST _libraries)
      string(APPEND _kind _qtest)
      list(APPEND _headers <QTest>)
      list(APPEND _qt Qt6::Test)
      # QtTest defines the test's build and source folders, which differ
      # from target to target and which the header would be made under.
      # The tests find their data through MORVALEN_TEST_DATA and never
      # call QFINDTESTDATA, the one user of the two.
      set(_unset -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
      target_compile_options(${target} PRIVATE ${_unset})
      if(PC_GUI)
        # QTest takes its network helpers in where QtNetwork is linked, as
        # it is for most windows' tests: the rest link it too, so that all
        # are compiled under the one header.
        list(APPEND _qt Qt6::Network)
        target_link_libraries(${target} PRIVATE Qt6::Network)
      endif()
    endif()
  endif()
  set(_host morvalen_pch_${_kind})
  if(NOT TARGET ${_host})
    set(_source ${CMAKE_BINARY_DIR}/pch/${_kind}.cpp)
    if(NOT EXISTS ${_source})
      file(WRITE ${_source} "// Makes the precompiled header its kind of target shares.\n")
    endif()
    if(PC_TESTS)
      # A test program's kind is an executable: its code is compiled
      # position-independent for an executable, not for a library.
      add_executable(${_host} ${_source})
      morvalen_test_binary(${_host})
    else()
      add_library(${_host} STATIC ${_source})
    endif()
    set_target_properties(${_host} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    target_link_libraries(${_host} PRIVATE ${_qt})
    target_compile_options(${_host} PRIVATE ${_unset})
    target_precompile_headers(${_host} PRIVATE ${_headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_host})
endfunction()

# morvalen_library(NAME <target> [DEPS <libs...>] [TEST_DEPS <libs...>])
#
# Builds every .cpp file of the calling folder into one static library and,
# when the folder has a tests/ folder, every .cpp file there into one
# GoogleTest binary <target>_tests registered with CTest.
function(morvalen_library)
  cmake_parse_arguments(ML "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${ML_NAME} STATIC ${_sources} ${_headers})
  target_include_directories(${ML_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${ML_NAME} PUBLIC ${ML_DEPS})
  # The windows' folders include the widget headers everywhere.
  set(_kind)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/gui/" _in_gui)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/ide/" _in_ide)
  if(_in_gui EQUAL 0 OR _in_ide EQUAL 0)
    set(_kind GUI)
  endif()
  morvalen_precompile(${ML_NAME} ${_kind})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(_tests)
      add_executable(${ML_NAME}_tests ${_tests})
      set_target_properties(${ML_NAME}_tests PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
      target_link_libraries(${ML_NAME}_tests PRIVATE ${ML_NAME} ${ML_TEST_DEPS} GTest::gtest GTest::gtest_main)
      morvalen_test_binary(${ML_NAME}_tests)
      morvalen_precompile(${ML_NAME}_tests ${_kind} TESTS)
      target_compile_definitions(${ML_NAME}_tests PRIVATE
        MORVALEN_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests"
        MORVALEN_BUILD_DIR="${CMAKE_BINARY_DIR}"
        MORVALEN_INSTALL_TREE="${MORVALEN_INSTALL_TREE}")
      gtest_discover_tests(${ML_NAME}_tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
endfunction()

# morvalen_program(NAME <program> [HELPER] SOURCES <files...> DEPS <libs...>)
# A program of the system, placed in the build tree's install/bin.  A
# HELPER is run by the build engine, never from the user's PATH, and goes
# to install/libexec: its name (cp, rm, chmod, cc) is a shell command's,
# which it would otherwise shadow.
function(morvalen_program)
  cmake_parse_arguments(MP "HELPER" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${MP_NAME} ${MP_SOURCES})
  target_link_libraries(${MP_NAME} PRIVATE ${MP_DEPS})
  if(MP_HELPER)
    set_target_properties(${MP_NAME} PROPERTIES
      RUNTIME_OUTPUT_DIRECTORY ${MORVALEN_INSTALL_TREE}/libexec)
    # A tree built before the helpers moved keeps no copy on the PATH.
    file(REMOVE ${MORVALEN_INSTALL_TREE}/bin/${MP_NAME})
  endif()
endfunction()
