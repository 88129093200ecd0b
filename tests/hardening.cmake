# Hardening: the real launcher under faults (a full disk, termination signals,
# damaged launcher files, planted temporary entries, hostile arguments), and
# the fuzz targets replayed over their stored inputs (seeds and past findings)
# without libFuzzer. Fuzzing itself is `make fuzz`, never part of the tests.
add_executable(hardening_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/hardening_disk_full_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hardening_signals_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hardening_damaged_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hardening_temp_dir_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hardening_arguments_test.cpp)
target_link_libraries(hardening_e2e_tests PRIVATE launchertesting launchercore GTest::gtest_main)
target_include_directories(hardening_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(hardening_e2e_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(hardening_e2e_tests launcher mklauncher)
if(HELLO_SETUP)
  target_compile_definitions(hardening_e2e_tests PRIVATE HELLO_SETUP="${HELLO_SETUP}")
  add_dependencies(hardening_e2e_tests hello_setup)
endif()
gtest_discover_tests(hardening_e2e_tests DISCOVERY_TIMEOUT 60)

set(fuzz_dir ${PROJECT_SOURCE_DIR}/fuzz)
foreach(target file_index tag_file instructions launch_script)
  add_executable(fuzz_replay_${target} ${fuzz_dir}/${target}_fuzzer.cpp ${fuzz_dir}/replay_main.cpp)
  target_include_directories(fuzz_replay_${target} PRIVATE ${fuzz_dir} ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(fuzz_replay_${target} PRIVATE launchercore)
  add_test(NAME fuzz_replay_${target} COMMAND fuzz_replay_${target} ${fuzz_dir}/corpus/${target})
endforeach()
target_link_libraries(fuzz_replay_file_index PRIVATE mklaunchercore)
