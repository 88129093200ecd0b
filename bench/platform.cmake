# Platform layer benchmarks: the whole-disk walk and output capture.
add_executable(bench_walk ${CMAKE_CURRENT_LIST_DIR}/walk_bench.cpp)
target_link_libraries(bench_walk PRIVATE launchercore)
add_executable(bench_capture ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(bench_capture PRIVATE launchercore)
