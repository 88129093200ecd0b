# JVM verification benchmarks: one JVM verified, and a hint search over two
# JDKs, each against direct runs of the verify class. They need the class.
if(VERIFY_CLASS_FILE)
  foreach(bench verify_jvm verify_search)
    add_executable(bench_${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}_bench.cpp)
    target_link_libraries(bench_${bench} PRIVATE launchercore)
    target_compile_definitions(bench_${bench} PRIVATE VERIFY_CLASS_FILE="${VERIFY_CLASS_FILE}"
                                                      LAUNCHER_BINARY="$<TARGET_FILE:launcher>")
    add_dependencies(bench_${bench} verify_class launcher)
  endforeach()
endif()
