# End-to-end tests of launcher files: packed, listed and checked by mklauncher,
# read and extracted by the real launcher.
add_executable(payload_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/payload_extract_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/payload_mklauncher_test.cpp)
target_link_libraries(payload_e2e_tests PRIVATE launchertesting mklaunchercore GTest::gtest_main)
target_compile_definitions(payload_e2e_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(payload_e2e_tests launcher mklauncher launcher_stub)
gtest_discover_tests(payload_e2e_tests DISCOVERY_TIMEOUT 60)
