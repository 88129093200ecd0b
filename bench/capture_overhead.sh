#!/usr/bin/env bash
# Cost of capturing a child's output through PlatformImpl::executeProcess,
# against running the same command directly: a trivial shell command and,
# when a JVM is on the PATH, java -version. Medians of RUNS runs each
# (default 101 and 21), measured alternately in the same run.
#
#   bench/capture_overhead.sh [BUILD_DIR]
set -euo pipefail

BUILD=${1:-build}
CAPTURE=${BENCH_CAPTURE:-$BUILD/bench/bench_capture}
[ -x "$CAPTURE" ] || { echo "no $CAPTURE; build the bench_capture target first" >&2; exit 1; }

"$CAPTURE" --runs "${RUNS:-101}" "echo hello"
if command -v java > /dev/null; then
    "$CAPTURE" --runs "${JAVA_RUNS:-21}" "java -version"
fi
