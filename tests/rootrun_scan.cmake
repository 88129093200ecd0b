# Runs as root that another local user (nobody) tries to steer: the disk
# scan's trust check against candidates renamed in and out while it runs, and
# the log file against planted links, FIFOs, foreign files and names that
# hold line breaks. The scans run in a chroot of a small test tree. Skipped
# when not run as root.
add_executable(rootrun_scan_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/rootrun_scan_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rootrun_log_test.cpp)
target_link_libraries(rootrun_scan_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
target_include_directories(rootrun_scan_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(rootrun_scan_e2e_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(rootrun_scan_e2e_tests launcher mklauncher)
gtest_discover_tests(rootrun_scan_e2e_tests DISCOVERY_TIMEOUT 60)
