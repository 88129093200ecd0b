#!/usr/bin/env bash
# Runs the fuzz targets built in BUILD_DIR, each for SECONDS, FUZZ_PARALLEL
# (default 2) at a time, and prints one line of figures per target.
#
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET ...]     (default: every target)
#
# Each target grows its working corpus in BUILD_DIR/corpus/TARGET, starting
# from the seeds in fuzz/corpus/TARGET (never written to). Inputs that crash,
# leak, time out or run out of memory land in BUILD_DIR/findings/TARGET/;
# the log of each run is BUILD_DIR/logs/TARGET.log. Exit status 1 when any
# target found something.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(file_index tag_file instructions launch_script)
parallel=${FUZZ_PARALLEL:-2}

max_len() {
    case $1 in
        file_index) echo 16384 ;;  # room for a small ELF program before the payload
        *) echo 4096 ;;
    esac
}

run_one() {
    local t=$1
    local bin=$build/${t}_fuzzer
    [ -x "$bin" ] || { echo "$t: no $bin" > "$build/logs/$t.log"; return 2; }
    mkdir -p "$build/corpus/$t" "$build/findings/$t"
    "$bin" "$build/corpus/$t" "$here/corpus/$t" \
        -dict="$here/$t.dict" -max_len="$(max_len "$t")" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$t/" > "$build/logs/$t.log" 2>&1
}

mkdir -p "$build/logs"
status=0
pids=()
names=()
for t in "${targets[@]}"; do
    run_one "$t" &
    pids+=($!)
    names+=("$t")
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done

printf '%-14s %12s %9s %8s %10s %8s\n' target executions seconds exec/s corpus findings
for t in "${targets[@]}"; do
    log=$build/logs/$t.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    corpus=$(find "$build/corpus/$t" -type f | wc -l)
    findings=$(find "$build/findings/$t" -type f | wc -l)
    rate=$([ -n "$secs" ] && [ "$secs" -gt 0 ] && echo $((${execs:-0} / secs)) || echo -)
    printf '%-14s %12s %9s %8s %10s %8s\n' "$t" "${execs:-?}" "${secs:-?}" "$rate" "$corpus" "$findings"
    [ "$findings" -eq 0 ] || status=1
done
exit $status
