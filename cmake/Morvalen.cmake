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
# include, once per target (GCC takes a precompiled header only under the
# very compile options and definitions it was made with, so targets cannot
# share one).  GUI adds the widget headers, TESTS GoogleTest's and, for a
# target that links Qt6::Test, QTest's.  A target of few files is left as it
# is: making the header would cost more than it saves.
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
  set(_headers ${MORVALEN_PCH_CORE})
  if(PC_GUI)
    list(APPEND _headers ${MORVALEN_PCH_GUI})
  endif()
  if(PC_TESTS)
    list(APPEND _headers <gtest/gtest.h>)
    get_target_property(_libraries ${target} LINK_LIBRARIES)
    if("Qt6::Test" IN_LIST _libraries)
      list(APPEND _headers <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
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
