# cmake -DCROSS_BUILD=<dir> -DSTAGE=<toolkit> -DTOOLKIT_DIR=lib/launcher
#       -DSTUBS=stubs -DSTUB=launcher -P stage_cross_stubs.cmake
# Copies into the toolkit <STAGE> the stubs of every build below <CROSS_BUILD>
# (<triplet>/<TOOLKIT_DIR>/<STUBS>/<platform>/<STUB>) and their JNI libraries
# (<triplet>/native/lib/lib*.so, to jni/<platform>/). Builds not made are
# passed over: the toolkit then has this machine's stub alone.
file(GLOB stubs ${CROSS_BUILD}/*/${TOOLKIT_DIR}/${STUBS}/*/${STUB})
foreach(stub IN LISTS stubs)
  get_filename_component(platform_dir ${stub} DIRECTORY)
  get_filename_component(platform ${platform_dir} NAME)
  string(REGEX REPLACE "/${TOOLKIT_DIR}/${STUBS}/.*$" "" build ${stub})
  file(COPY ${stub} DESTINATION ${STAGE}/${STUBS}/${platform} USE_SOURCE_PERMISSIONS)
  file(GLOB libraries ${build}/native/lib/lib*.so)
  if(libraries)
    file(COPY ${libraries} DESTINATION ${STAGE}/jni/${platform})
  endif()
endforeach()
