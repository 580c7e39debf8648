# qzv_add_test(<name>
#     [SOURCES <file>...]        default <name>.cpp; the shared fixtures of tests/support are on the include path
#     [LIBS <target>...]         besides Qt6::Test
#     [DEFINITIONS <def>...]     compile definitions, e.g. ZV_PROGRAM="$<TARGET_FILE:zv>"
#     [DEPENDS <target>...]      programs the test starts, built before it
#     [COMMAND <arg>...]         run this instead of a test program of its own (no executable is built)
#     [DBUS] [UNPRIVILEGED] [XVFB] [WINDOW_MANAGER]
#                                run the test on a session bus of its own (dbus-run-session), as an
#                                ordinary user where possible, on a virtual X display of its own with
#                                a session bus, or on a virtual display with a window manager (openbox)
#     [ARGS <arg>...]            arguments of the test program
#     [LABELS <label>...]        besides the folder's name (ctest -L screens)
#     [ENVIRONMENT <var=value>...]   QT_QPA_PLATFORM=offscreen unless given here
#     [TIMEOUT <seconds>] [PROPERTIES <property> <value>...])
# builds tests/<folder>/<name>.cpp into the test program <name> and registers the test <name>.
set(QZV_TEST_SUPPORT_DIR ${CMAKE_SOURCE_DIR}/tests/support)

function(qzv_add_test name)
  cmake_parse_arguments(ARG "DBUS;UNPRIVILEGED;XVFB;WINDOW_MANAGER" "TIMEOUT"
    "SOURCES;LIBS;DEFINITIONS;DEPENDS;COMMAND;ARGS;LABELS;ENVIRONMENT;PROPERTIES" ${ARGN})
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qzv_add_test(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()

  if(ARG_COMMAND)
    set(_command ${ARG_COMMAND})
    if(ARG_DEPENDS)
      # A test without a program of its own still needs its programs built by "all".
      add_custom_target(${name}_programs ALL DEPENDS ${ARG_DEPENDS})
    endif()
  else()
    if(NOT ARG_SOURCES)
      set(ARG_SOURCES ${name}.cpp)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${QZV_TEST_SUPPORT_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test qzv_common)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS}
      STANDIN_ENGINE="$<TARGET_FILE:standin_engine>" QZV_APP_DIR="${QZV_APP_DIR}")
    add_dependencies(${name} standin_engine ${ARG_DEPENDS})
    set(_command $<TARGET_FILE:${name}> ${ARG_ARGS})
  endif()

  # Wrappers, outermost first.
  if(ARG_XVFB)
    list(PREPEND _command bash ${QZV_TEST_SUPPORT_DIR}/xvfb-session.sh)
  elseif(ARG_WINDOW_MANAGER)
    list(PREPEND _command bash ${QZV_TEST_SUPPORT_DIR}/window-manager.sh)
  elseif(ARG_DBUS)
    list(PREPEND _command dbus-run-session --)
  endif()
  if(ARG_UNPRIVILEGED)
    list(PREPEND _command sh ${QZV_TEST_SUPPORT_DIR}/unprivileged.sh)
  endif()
  add_test(NAME ${name} COMMAND ${_command})

  set(_env ${ARG_ENVIRONMENT})
  if(NOT _env MATCHES "QT_QPA_PLATFORM=")
    list(APPEND _env QT_QPA_PLATFORM=offscreen)
  endif()
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME _labels)
  list(APPEND _labels ${ARG_LABELS})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" LABELS "${_labels}")
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_PROPERTIES)
    set_tests_properties(${name} PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()
