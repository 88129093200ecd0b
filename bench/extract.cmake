# `cmake --build <dir> --target bench_extract`: extraction of a 1 GiB payload
# against cp (see extract_bench.sh; needs about 4 GiB of scratch space).
add_custom_target(bench_extract
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/extract_bench.sh $<TARGET_FILE:launcher> $<TARGET_FILE:mklauncher>
  DEPENDS launcher mklauncher
  USES_TERMINAL)
