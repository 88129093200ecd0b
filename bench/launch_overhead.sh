#!/usr/bin/env bash
# What the launcher adds to starting an installer, medians of RUNS (default 15)
# runs each, measured alternately in the same run:
#   1. hello-setup.bin -qf:javahome JDK (the verify class extracted, the JVM
#      verified, a descriptor written, the jar extracted, the installer run)
#      against the installer's own java command run directly with sh -c;
#   2. a launcher file that only launches (ILAUNCH, "exec /bin/true") against
#      sh -c "exec /bin/true": the launcher's own cost, no JVM around it.
#
#   bench/launch_overhead.sh [BUILD_DIR]
#
# BUILD_DIR (default build) holds examples/hello-setup.bin, launcher/launcher,
# tools/mklauncher and java/verify/JVMVerify.class. BENCH_JAVA_HOME picks the
# JDK (default: the newest under /usr/lib/jvm). One result line per comparison:
#   launch  NAME  runs N  launcher X ms  direct Y ms  ratio R  over +D ms
set -euo pipefail

BUILD=${1:-build}
RUNS=${RUNS:-15}
SETUP=$BUILD/examples/hello-setup.bin
LAUNCHER=$BUILD/launcher/launcher
MKLAUNCHER=$BUILD/tools/mklauncher
VERIFY_CLASS=$BUILD/java/verify/JVMVerify.class
for f in "$SETUP" "$LAUNCHER" "$MKLAUNCHER"; do
    [ -x "$f" ] || { echo "launch_overhead: no $f; build it first" >&2; exit 1; }
done
[ -f "$VERIFY_CLASS" ] || { echo "launch_overhead: no $VERIFY_CLASS; build it first" >&2; exit 1; }
SETUP=$(realpath "$SETUP")

# The newest JDK by default: the example's descriptors try the newest Java
# first, so its home verifies at the first attempt, as on a typical machine.
JDK=${BENCH_JAVA_HOME:-}
if [ -z "$JDK" ]; then
    JDK=$(for home in /usr/lib/jvm/*; do
        if [ -d "$home" ] && [ ! -L "$home" ] && [ -x "$home/bin/java" ]; then
            version=$(sed -n 's/^JAVA_VERSION="\(.*\)"$/\1/p' "$home/release" 2>/dev/null)
            echo "${version:-0} $home"
        fi
    done | sort -V | tail -1 | cut -d' ' -f2-)
fi
[ -n "$JDK" ] || { echo "launch_overhead: no JDK under /usr/lib/jvm (set BENCH_JAVA_HOME)" >&2; exit 1; }

WORK=$(mktemp -d "${BENCH_DIR:-/tmp}/launch-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp" "$WORK/dest" "$WORK/jar"
export TMPDIR=$WORK/tmp LANG=C

. "$(dirname "$0")/alternating_runs.sh"

# Runs "launcher" and "direct" alternately (order flipped every round);
# prints the result line.
race() {
    local name=$1
    run_launcher > /dev/null 2>&1 || { echo "launch_overhead: $name: the launcher failed" >&2; exit 1; }
    run_direct > /dev/null 2>&1 || { echo "launch_overhead: $name: the direct command failed" >&2; exit 1; }
    alternating_runs "$WORK" "$RUNS"
    local l d
    l=$(median < "$WORK/t.launcher")
    d=$(median < "$WORK/t.direct")
    awk -v n="$name" -v r="$RUNS" -v l="$l" -v d="$d" 'BEGIN {
        printf "launch  %-44s runs %d  launcher %.2f ms  direct %.2f ms  ratio %.3f  over %+.2f ms\n",
               n, r, l / 1000, d / 1000, l / d, (l - d) / 1000 }'
}

# --- 1. The example installer on a real JVM ---------------------------------
"$SETUP" -qf:silent -qf:log "$WORK/run.log" -qf:javahome "$JDK" --dest "$WORK/dest" > /dev/null 2>&1
command=$(sed -n 's/^Executing launch script command: \(.*\) in working directory .*$/\1/p' "$WORK/run.log" | tail -1)
[ -n "$command" ] || { echo "launch_overhead: the example installer did not launch; see the log:" >&2; cat "$WORK/run.log" >&2; exit 1; }
# The launcher extracts the jar into a temporary directory it removes at the
# end; the direct command uses a copy extracted once.
(cd "$WORK/jar" && "$SETUP" -qf:silent -qf:extract > /dev/null)
command=$(printf '%s' "$command" | sed -E "s#[^ \"]*/qfj[A-Za-z0-9]{6}/hello\.jar#$WORK/jar/hello.jar#")
setup_dir=$(dirname "$SETUP")

run_launcher() { "$SETUP" -qf:silent -qf:javahome "$JDK" --dest "$WORK/dest"; }
run_direct() { (cd "$setup_dir" && /bin/sh -c "$command"); }
race "hello-setup.bin -qf:javahome $(basename "$JDK")"

# --- 2. Launching alone --------------------------------------------------------
printf 'INSTRUCTIONS:\n  ILAUNCH 1 0\n/:\n' > "$WORK/setup.ins"
printf 'DISPLAY_CONSOLE:  1\nCOMMAND:  exec /bin/true\n' > "$WORK/setup.ls"
printf 'JVM_EXE:  bin/java\n' > "$WORK/setup.jvm"
# A descriptor is packed only with a verify class; the build's own, as the
# example carries it (the toolkit's copy is not staged in a bench build).
"$MKLAUNCHER" -o "$WORK/true.bin" --launcher "$LAUNCHER" instructions="$WORK/setup.ins" \
    launchscript="$WORK/setup.ls" jvm:1="$WORK/setup.jvm" verifyclass="$VERIFY_CLASS" > /dev/null

run_launcher() { "$WORK/true.bin"; }
run_direct() { (cd "$WORK" && /bin/sh -c "exec /bin/true"); }
race "launch only: ILAUNCH exec /bin/true"
