# End-to-end tests of the console's progress: the real launcher through a
# pipe and on a pseudo-terminal.
add_executable(progress_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/progress_console_test.cpp)
target_link_libraries(progress_e2e_tests PRIVATE launchertesting mklaunchercore util GTest::gtest_main)
add_dependencies(progress_e2e_tests launcher)
gtest_discover_tests(progress_e2e_tests DISCOVERY_TIMEOUT 60)
if(VERIFY_CLASS_FILE)
  target_compile_definitions(progress_e2e_tests PRIVATE VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}")
  add_dependencies(progress_e2e_tests verify_class)
endif()
