# The installer author's toolkit end to end: mklauncher's checks (each kind
# of finding, with its exact text), the man pages as groff renders them,
# mklauncher's defaults, the installers it writes and an installation moved
# elsewhere, run on the machine's real JVM.
add_executable(toolkit_check_tests ${CMAKE_CURRENT_LIST_DIR}/toolkit_check_test.cpp)
target_link_libraries(toolkit_check_tests PRIVATE launchertesting mklaunchercore GTest::gtest_main)
target_compile_definitions(toolkit_check_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(toolkit_check_tests mklauncher launcher_stub)
gtest_discover_tests(toolkit_check_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

add_test(NAME toolkit_man_pages_render_without_warnings
  COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/toolkit_man.sh ${PROJECT_SOURCE_DIR}/docs/man)
set_tests_properties(toolkit_man_pages_render_without_warnings PROPERTIES SKIP_RETURN_CODE 77)

# mklauncher's defaults from the build tree's toolkit and the installer it
# writes from a jar, run on the machine's real JVM.
function(toolkit_e2e_tests name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE launchertesting mklaunchercore GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(${name} PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>" HELLO_JAR="${HELLO_JAR}")
  add_dependencies(${name} launcher mklauncher toolkit)
  if(HELLO_JAR)
    add_dependencies(${name} hello_setup)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
toolkit_e2e_tests(toolkit_mklauncher_tests ${CMAKE_CURRENT_LIST_DIR}/toolkit_mklauncher_test.cpp)
# What needs version ranges: the one-command installer for "[17,)" and the
# starter project.
toolkit_e2e_tests(toolkit_java_range_tests ${CMAKE_CURRENT_LIST_DIR}/toolkit_java_range_test.cpp)

# An installation moved elsewhere that starts, builds and runs a new project.
add_test(NAME toolkit_install_moved_builds_and_runs_a_new_project
  COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/toolkit_install.sh ${CMAKE_BINARY_DIR} ${LAUNCHER_PLATFORM})
set_tests_properties(toolkit_install_moved_builds_and_runs_a_new_project PROPERTIES
  SKIP_RETURN_CODE 77 TIMEOUT 300)
