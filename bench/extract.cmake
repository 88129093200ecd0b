# `cmake --build <dir> --target bench_extract`: extraction of a 256 MiB payload
# against cp, fresh and overwriting (see extract_bench.sh; needs about 1 GiB
# of scratch space).
add_custom_target(bench_extract
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/extract_bench.sh $<TARGET_FILE:launcher> $<TARGET_FILE:mklauncher>
  DEPENDS launcher mklauncher
  USES_TERMINAL)
