# The toolkit an installer author gets: `cmake --install` (and
# `make install PREFIX=...`) lays it out as
#
#   bin/mklauncher
#   lib/launcher/stubs/<platform>/launcher      one per platform built
#   lib/launcher/verify/JVMVerify.class
#   lib/launcher/jni/<platform>/lib*.so         the two JNI libraries
#   share/man/man1/launcher.1, mklauncher.1
#   share/doc/launcher/                         README and the author's guide
#
# mklauncher finds the stubs and the verify class relative to its own file,
# so the tree can be moved anywhere; builds for other platforms install
# their stubs and libraries beside these under their own platform names.
# The build tree carries the same lib/launcher (stub and verify class), so
# mklauncher works there too. Included by the top-level CMakeLists.txt once
# the launcher, the verify class and the JNI libraries are defined.

set(toolkit_targets mklauncher launcher_stub)

if(VERIFY_CLASS_FILE)
  set(staged_verify_class ${LAUNCHER_TOOLKIT_STAGE}/${LAUNCHER_TOOLKIT_VERIFY_CLASS})
  add_custom_command(
    OUTPUT ${staged_verify_class}
    COMMAND ${CMAKE_COMMAND} -E copy ${VERIFY_CLASS_FILE} ${staged_verify_class}
    DEPENDS ${VERIFY_CLASS_FILE} verify_class
    COMMENT "Putting the verify class into the build tree's toolkit"
    VERBATIM)
  add_custom_target(toolkit_verify_class ALL DEPENDS ${staged_verify_class})
  list(APPEND toolkit_targets toolkit_verify_class)
  get_filename_component(verify_class_dir ${LAUNCHER_TOOLKIT_VERIFY_CLASS} DIRECTORY)
  install(FILES ${staged_verify_class} DESTINATION ${LAUNCHER_TOOLKIT_DIR}/${verify_class_dir})
else()
  message(WARNING "the verify class is not built: mklauncher packs none by default")
endif()

install(TARGETS mklauncher RUNTIME DESTINATION bin)
install(PROGRAMS ${LAUNCHER_STUB_FILE}
  DESTINATION ${LAUNCHER_TOOLKIT_DIR}/${LAUNCHER_TOOLKIT_STUBS}/${LAUNCHER_PLATFORM})

if(TARGET linuxcommands AND TARGET solarisfileservice)
  install(TARGETS linuxcommands solarisfileservice
    LIBRARY DESTINATION ${LAUNCHER_TOOLKIT_DIR}/jni/${LAUNCHER_PLATFORM})
  list(APPEND toolkit_targets linuxcommands solarisfileservice)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/docs/man/launcher.1 ${PROJECT_SOURCE_DIR}/docs/man/mklauncher.1
  DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/${PROJECT_NAME})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide ${PROJECT_SOURCE_DIR}/docs/examples
  DESTINATION share/doc/${PROJECT_NAME})

# The stubs and JNI libraries of the builds for other machines (`make cross`)
# that exist when the toolkit is staged or installed, beside this machine's.
if(LAUNCHER_CROSS_BUILD)
  add_custom_target(toolkit_cross_stubs ALL
    COMMAND ${CMAKE_COMMAND} -DCROSS_BUILD=${LAUNCHER_CROSS_BUILD} -DSTAGE=${LAUNCHER_TOOLKIT_STAGE}
            -DTOOLKIT_DIR=${LAUNCHER_TOOLKIT_DIR} -DSTUBS=${LAUNCHER_TOOLKIT_STUBS} -DSTUB=${LAUNCHER_TOOLKIT_STUB}
            -P ${CMAKE_CURRENT_LIST_DIR}/stage_cross_stubs.cmake
    COMMENT "Putting the stubs of the builds for other machines into the build tree's toolkit"
    VERBATIM)
  list(APPEND toolkit_targets toolkit_cross_stubs)
  install(DIRECTORY ${LAUNCHER_TOOLKIT_STAGE}/${LAUNCHER_TOOLKIT_STUBS}/ DESTINATION ${LAUNCHER_TOOLKIT_DIR}/${LAUNCHER_TOOLKIT_STUBS}
    USE_SOURCE_PERMISSIONS)
  install(DIRECTORY ${LAUNCHER_TOOLKIT_STAGE}/jni/ DESTINATION ${LAUNCHER_TOOLKIT_DIR}/jni OPTIONAL)
endif()

# What an installation needs built, and nothing else (`make install`).
add_custom_target(toolkit DEPENDS ${toolkit_targets})
