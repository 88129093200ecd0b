# Runs as root that another local user (nobody) tries to steer through the
# files beside the launcher file and through the paths that reach the
# commands the launcher runs: the example installer on the machine's real
# JVMs, in a shared sticky directory. Skipped when not run as root.
if(HELLO_SETUP)
  add_executable(rootrun_paths_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/rootrun_paths_test.cpp)
  target_link_libraries(rootrun_paths_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
  target_include_directories(rootrun_paths_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_definitions(rootrun_paths_e2e_tests PRIVATE
    MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>"
    HELLO_SETUP="${HELLO_SETUP}"
    HELLO_SOURCES="${PROJECT_SOURCE_DIR}/examples/hello")
  add_dependencies(rootrun_paths_e2e_tests launcher mklauncher hello_setup)
  gtest_discover_tests(rootrun_paths_e2e_tests DISCOVERY_TIMEOUT 60)
endif()
