# Every way a run ends: signals to the launcher or its command, job control on
# a terminal (an interactive bash on a pseudo-terminal), a temporary directory
# where programs cannot run. (Files that do not fit into the free space: the
# full disk tests of hardening.cmake.)
# Some tests mount tmpfs file systems in a mount namespace of their own and
# are skipped where that is not allowed (not root).
add_executable(endings_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/endings_signals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endings_terminal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endings_temp_dir_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/endings_pty_shell.cpp)
target_link_libraries(endings_e2e_tests PRIVATE launchertesting GTest::gtest_main)
target_include_directories(endings_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(endings_e2e_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(endings_e2e_tests launcher mklauncher)
if(HELLO_SETUP)
  target_compile_definitions(endings_e2e_tests PRIVATE HELLO_SETUP="${HELLO_SETUP}")
  add_dependencies(endings_e2e_tests hello_setup)
endif()

# A console installer for the real JVM: it asks for a name on the terminal.
if(JAVAC_EXECUTABLE AND JAR_EXECUTABLE AND VERIFY_CLASS_FILE)
  set(endings_console_jar ${CMAKE_CURRENT_BINARY_DIR}/endings-console.jar)
  tests_java_jar(endings_console_installer ${CMAKE_CURRENT_LIST_DIR}/endings_console_installer.java
    ${endings_console_jar} "Compiling the console installer of the job control tests")
  add_dependencies(endings_e2e_tests endings_console_installer verify_class)
  target_compile_definitions(endings_e2e_tests PRIVATE
    CONSOLE_INSTALLER_JAR="${endings_console_jar}"
    VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}")
endif()
gtest_discover_tests(endings_e2e_tests DISCOVERY_TIMEOUT 60)
