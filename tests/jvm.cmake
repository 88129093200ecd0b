# End-to-end tests of JVM discovery: the launcher binary verifying and finding
# the machine's real JVMs, with the verify class built in java/.
add_executable(jvm_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/jvm_search_test.cpp)
target_link_libraries(jvm_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
target_compile_definitions(jvm_e2e_tests PRIVATE LAUNCHER_BINARY="$<TARGET_FILE:launcher>")
add_dependencies(jvm_e2e_tests launcher)
if(VERIFY_CLASS_FILE)
  target_compile_definitions(jvm_e2e_tests PRIVATE VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}")
  add_dependencies(jvm_e2e_tests verify_class)
endif()
gtest_discover_tests(jvm_e2e_tests DISCOVERY_TIMEOUT 60)
