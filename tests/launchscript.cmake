# Launch scripts running real programs (/bin/sh, a JVM, the launcher binary itself).
add_executable(launchscript_e2e_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/launchscript_run_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/launchscript_launch_test.cpp)
target_link_libraries(launchscript_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
add_dependencies(launchscript_e2e_tests launcher)
gtest_discover_tests(launchscript_e2e_tests DISCOVERY_TIMEOUT 60)
