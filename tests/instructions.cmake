# End-to-end tests of the instructions interpreter: scripts named by an input
# file and run by the real launcher binary.
add_executable(instructions_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/instructions_e2e_test.cpp)
target_link_libraries(instructions_e2e_tests PRIVATE launchertesting GTest::gtest_main)
add_dependencies(instructions_e2e_tests launcher)
gtest_discover_tests(instructions_e2e_tests DISCOVERY_TIMEOUT 60)
