# Other builds' launchers through this build's end-to-end tests: the
# LAUNCHER_PORTABLE flavour (every Linux-only call replaced by its POSIX
# fallback) on this machine, and the builds for other machines (`make cross`)
# under qemu-user. The test programs and mklauncher are this build's; only
# the launcher under test changes (LAUNCHER_UNDER_TEST), and a launcher for
# another machine runs under its emulator (LAUNCHER_TEST_EMULATOR, see
# launcher/testing/run_process.h), while the shell and the JVMs it starts
# are this machine's own: qemu-user runs a program for this machine natively.

add_executable(machines_e2e_tests ${CMAKE_CURRENT_LIST_DIR}/machines_test.cpp)
target_link_libraries(machines_e2e_tests PRIVATE launchertesting GTest::gtest_main)
target_include_directories(machines_e2e_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(machines_e2e_tests PRIVATE MKLAUNCHER_BINARY="$<TARGET_FILE:mklauncher>")
add_dependencies(machines_e2e_tests launcher mklauncher)
# mklauncher packs from the build tree's toolkit (tools/install.cmake).
if(HELLO_JAR AND VERIFY_CLASS_FILE)
  target_compile_definitions(machines_e2e_tests PRIVATE HELLO_JAR="${HELLO_JAR}"
    HELLO_SOURCES="${PROJECT_SOURCE_DIR}/examples/hello")
  add_dependencies(machines_e2e_tests hello_setup toolkit_verify_class)
  if(LAUNCHER_CROSS_BUILD)
    add_dependencies(machines_e2e_tests toolkit_cross_stubs)
  endif()
endif()
gtest_discover_tests(machines_e2e_tests DISCOVERY_TIMEOUT 60)

# The tests that differ between builds, per test program: "program=filter".
# Tests that run a launcher file through /bin/sh, or the example installer
# packed with this build's launcher, are left out: they would not run the
# launcher under test. So are the runs of the launcher over every byte of a
# damaged file (thousands of runs: minutes under emulation); the numbers of
# the file are read on every machine by every extraction, and what a damaged
# file does once they are read does not depend on the machine.
set(machines_everywhere
  "machines_e2e_tests=*"
  "payload_e2e_tests=PayloadExtractTest.*:-PayloadExtractTest.WriteErrorGivesTheDiskSpaceMessageAndStatusOne:PayloadExtractTest.TruncatedAtEveryByteOfTheIndexAndTrailerNeverCrashes"
  "hardening_e2e_tests=HardeningDamagedFileTest.IntactFileLaunches"
  "instructions_e2e_tests=*"
  "launcher_e2e_tests=*"
  "jvm_e2e_tests=JVMSearchTest.*")
if(HELLO_SETUP AND VERIFY_CLASS_FILE)
  list(APPEND machines_everywhere
    "actions_e2e_tests=ActionsTest.InstalledBundled*:ActionsTest.InstallInto*:ActionsTest.PromptedInstall*:ActionsTest.InternalLaunch*")
endif()
# On this machine the whole-disk scan and the walks run too. (Under
# qemu-user's -L, "/" is the cross C library's directory, so a whole-disk
# scan there would walk that one.)
set(machines_portable_only
  "actions_e2e_tests=ActionsTest.SearchAll*"
  "rootrun_scan_e2e_tests=*"
  "hardening_e2e_tests=HardeningTempDirTest.SearchAndLaunchAmongPlantedEntriesWriteThroughNone:HardeningDamagedFileTest.RandomBytesOfTheIndexChanged"
  "payload_e2e_tests=PayloadExtractTest.TruncatedAtEveryByteOfTheIndexAndTrailerNeverCrashes"
  "launchscript_e2e_tests=LaunchScriptLaunchTest.*")
# A locale is this machine's little-endian data, which a big-endian C
# library refuses, so the title in the user's encoding cannot be shown there.
set(machines_big_endian_skip "CommandLineTest.TitleEscapesAreWrittenInTheUsersEncoding")

# machines_add_runs(<name> <launcher> <emulator> <platform> <program=filter>...)
function(machines_add_runs name launcher emulator platform)
  foreach(run IN LISTS ARGN)
    string(REGEX REPLACE "=.*$" "" program "${run}")
    string(REGEX REPLACE "^[^=]*=" "" filter "${run}")
    if(program STREQUAL "actions_e2e_tests" AND NOT (HELLO_SETUP AND VERIFY_CLASS_FILE))
      continue()
    endif()
    set(test_name machines.${name}.${program})
    if(TEST ${test_name})
      set(test_name ${test_name}.more)
    endif()
    add_test(NAME ${test_name} COMMAND ${program} --gtest_filter=${filter})
    set_tests_properties(${test_name} PROPERTIES
      ENVIRONMENT "LAUNCHER_UNDER_TEST=${launcher};LAUNCHER_TEST_EMULATOR=${emulator};LAUNCHER_PLATFORM_UNDER_TEST=${platform}"
      LABELS machines TIMEOUT 900)
  endforeach()
endfunction()

if(LAUNCHER_PORTABLE_BUILD)
  set(portable ${LAUNCHER_PORTABLE_BUILD}/launcher/launcher)
  machines_add_runs(portable ${portable} "" "" ${machines_everywhere} ${machines_portable_only})
  find_program(NM_EXECUTABLE nm)
  if(NM_EXECUTABLE)
    add_test(NAME machines.portable.posix_only COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/machines_posix_only.sh ${NM_EXECUTABLE} ${portable})
    set_tests_properties(machines.portable.posix_only PROPERTIES LABELS machines)
  endif()
endif()

# Each triplet of cmake/toolchains/ that was built below LAUNCHER_CROSS_BUILD.
find_program(READELF_EXECUTABLE readelf)
if(LAUNCHER_CROSS_BUILD)
  file(GLOB toolchains ${PROJECT_SOURCE_DIR}/cmake/toolchains/*.cmake)
  foreach(toolchain IN LISTS toolchains)
    get_filename_component(triplet ${toolchain} NAME_WE)
    string(REGEX REPLACE "-.*$" "" cpu ${triplet})
    set(runs ${machines_everywhere})
    if(cpu STREQUAL "s390x")
      list(TRANSFORM runs REPLACE "^launcher_e2e_tests=\\*$" "launcher_e2e_tests=*:-${machines_big_endian_skip}")
    endif()
    set(cross ${LAUNCHER_CROSS_BUILD}/${triplet})
    machines_add_runs(${cpu} ${cross}/launcher/launcher "qemu-${cpu} -L /usr/${triplet}" linux-${cpu} ${runs})
    # The stub, and for ARM64 the JNI libraries, need nothing but the C library there either.
    set(shipped ${cross}/launcher/launcher)
    if(cpu STREQUAL "aarch64")
      list(APPEND shipped ${cross}/native/lib/libsolarisfileservice.so ${cross}/native/lib/liblinuxcommands.so)
    endif()
    if(READELF_EXECUTABLE)
      add_test(NAME machines.${cpu}.needs_only_libc
        COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/needs_only_libc.sh ${READELF_EXECUTABLE} ${shipped})
      set_tests_properties(machines.${cpu}.needs_only_libc PROPERTIES LABELS machines)
    endif()
  endforeach()
endif()
