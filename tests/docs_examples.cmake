# The author's guide (docs/) against the real programs: every file the guide
# shows is the example file itself, every error table row prints what the
# guide says, and every example session, packed with mklauncher and run on
# the machine's JVM, prints what the guide shows.
if(NOT VERIFY_CLASS_FILE OR NOT JAVAC_EXECUTABLE OR NOT JAR_EXECUTABLE)
  message(WARNING "javac, jar or the verify class is missing: the guide's examples are not checked")
  return()
endif()

# The example installer of the guide, compiled once for every session.
set(docs_greeter_jar ${CMAKE_CURRENT_BINARY_DIR}/docs-greeter.jar)
tests_java_jar(docs_greeter ${PROJECT_SOURCE_DIR}/docs/examples/installer/Greeter.java ${docs_greeter_jar}
  "Compiling the example installer of the guide")

add_test(NAME docs_examples
  COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/docs_examples.sh ${PROJECT_SOURCE_DIR}/docs
          $<TARGET_FILE:launcher> $<TARGET_FILE:mklauncher> ${VERIFY_CLASS_FILE} ${docs_greeter_jar})
set_tests_properties(docs_examples PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
