# The author's guide (docs/) against the real programs: every file the guide
# shows is the example file itself, every error table row prints what the
# guide says, and every example session, packed with mklauncher and run on
# the machine's JVM, prints what the guide shows.
find_program(JAR_EXECUTABLE jar)
if(NOT VERIFY_CLASS_FILE OR NOT JAVAC_EXECUTABLE OR NOT JAR_EXECUTABLE)
  message(WARNING "javac, jar or the verify class is missing: the guide's examples are not checked")
  return()
endif()

# The example installer of the guide, compiled once for every session.
set(docs_greeter_source ${PROJECT_SOURCE_DIR}/docs/examples/installer/Greeter.java)
set(docs_greeter_classes ${CMAKE_CURRENT_BINARY_DIR}/docs-greeter-classes)
set(docs_greeter_jar ${CMAKE_CURRENT_BINARY_DIR}/docs-greeter.jar)
add_custom_command(
  OUTPUT ${docs_greeter_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${docs_greeter_classes}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${docs_greeter_classes}
  COMMAND ${JAVAC_EXECUTABLE} -Xlint:-options --release 8 -d ${docs_greeter_classes} ${docs_greeter_source}
  COMMAND ${JAR_EXECUTABLE} cf ${docs_greeter_jar} -C ${docs_greeter_classes} .
  DEPENDS ${docs_greeter_source}
  COMMENT "Compiling the example installer of the guide"
  VERBATIM)
add_custom_target(docs_greeter ALL DEPENDS ${docs_greeter_jar})

add_test(NAME docs_examples
  COMMAND /bin/sh ${CMAKE_CURRENT_LIST_DIR}/docs_examples.sh ${PROJECT_SOURCE_DIR}/docs
          $<TARGET_FILE:launcher> $<TARGET_FILE:mklauncher> ${VERIFY_CLASS_FILE} ${docs_greeter_jar})
set_tests_properties(docs_examples PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
