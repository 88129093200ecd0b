# The launcher actions end to end: packed launcher files (the example installer
# and files packed by the tests) run on the machine's real JVMs.
if(HELLO_SETUP AND VERIFY_CLASS_FILE)
  add_executable(actions_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/actions_test.cpp)
  target_link_libraries(actions_e2e_tests PRIVATE launchertesting GTest::gtest_main)
  target_compile_definitions(actions_e2e_tests PRIVATE
    MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>"
    HELLO_SETUP="${HELLO_SETUP}"
    HELLO_JAR="${HELLO_JAR}"
    HELLO_SOURCES="${PROJECT_SOURCE_DIR}/examples/hello"
    VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}")
  add_dependencies(actions_e2e_tests launcher mklauncher hello_setup)
  gtest_discover_tests(actions_e2e_tests DISCOVERY_TIMEOUT 60)
endif()
