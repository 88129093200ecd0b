# The installer author's toolkit end to end: mklauncher's checks (each kind
# of finding, with its exact text) and the man pages as groff renders them.
add_executable(toolkit_check_tests ${CMAKE_CURRENT_LIST_DIR}/toolkit_check_test.cpp)
target_link_libraries(toolkit_check_tests PRIVATE launchertesting mklaunchercore GTest::gtest_main)
target_compile_definitions(toolkit_check_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(toolkit_check_tests mklauncher launcher_stub)
gtest_discover_tests(toolkit_check_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

add_test(NAME toolkit_man_pages_render_without_warnings
  COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/toolkit_man.sh ${PROJECT_SOURCE_DIR}/docs/man)
set_tests_properties(toolkit_man_pages_render_without_warnings PROPERTIES SKIP_RETURN_CODE 77)
