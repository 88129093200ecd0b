# Finding Java where people keep it, end to end: the real launcher on files
# packed by mklauncher, with the machine's real JDKs reachable only through
# JAVA_HOME, PATH or a version manager's folder (a private mount namespace
# hides /usr/lib/jvm), one start per JVM however many descriptors, the
# listing of what was refused, the exit status and -qf:jvms.
if(HELLO_JAR AND VERIFY_CLASS_FILE)
  add_executable(discovery_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/discovery_test.cpp)
  target_link_libraries(discovery_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
  target_compile_definitions(discovery_e2e_tests PRIVATE
    MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>"
    HELLO_JAR="${HELLO_JAR}"
    HELLO_SOURCES="${PROJECT_SOURCE_DIR}/examples/hello"
    VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}")
  add_dependencies(discovery_e2e_tests launcher mklauncher hello_setup)
  gtest_discover_tests(discovery_e2e_tests DISCOVERY_TIMEOUT 60)
endif()
