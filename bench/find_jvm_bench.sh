#!/usr/bin/env bash
# FIND_JVM over six JVM descriptors that all hint at every JDK under
# /usr/lib/jvm, timed through the launcher, against running the verify class
# once in each JDK directly (the least any search of those JDKs must do).
# Medians of RUNS (default 11) runs each, taken alternately. Two cases:
#   none   no descriptor accepts any JDK: the whole search runs;
#   last   only the sixth descriptor accepts them: the first JDK ends it.
# A launcher that starts each JVM once per descriptor starts 6 x M JVMs for
# "none" (M JDKs); one that keeps what a JVM reported starts M.
#
#   bench/find_jvm_bench.sh LAUNCHER MKLAUNCHER VERIFY_CLASS
#
# LAUNCHER may be another build's (bench/run's "before" measurements use the
# launcher of an older commit). One result line per case:
#   find_jvm  CASE  jdks M  runs N  launcher X ms  direct Y ms  starts S
set -euo pipefail

LAUNCHER=${1:?usage: find_jvm_bench.sh LAUNCHER MKLAUNCHER VERIFY_CLASS}
MKLAUNCHER=${2:?usage: find_jvm_bench.sh LAUNCHER MKLAUNCHER VERIFY_CLASS}
VERIFY_CLASS=${3:?usage: find_jvm_bench.sh LAUNCHER MKLAUNCHER VERIFY_CLASS}
RUNS=${RUNS:-11}
for f in "$LAUNCHER" "$MKLAUNCHER"; do
    [ -x "$f" ] || { echo "find_jvm_bench: no program $f" >&2; exit 1; }
done
[ -f "$VERIFY_CLASS" ] || { echo "find_jvm_bench: no verify class $VERIFY_CLASS" >&2; exit 1; }

jdks=()
for home in /usr/lib/jvm/*; do
    [ -d "$home" ] && [ ! -L "$home" ] && [ -x "$home/bin/java" ] && jdks+=("$home")
done
[ ${#jdks[@]} -gt 0 ] || { echo "find_jvm_bench: no JDK under /usr/lib/jvm" >&2; exit 1; }

WORK=$(mktemp -d "${BENCH_DIR:-/tmp}/find-jvm-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/tmp" "$WORK/classes"
cp "$VERIFY_CLASS" "$WORK/classes/JVMVerify.class"
export TMPDIR=$WORK/tmp LANG=C

# descriptor FILE DESC PROPERTY...: hints at every JDK.
descriptor() {
    local file=$1 desc=$2 p h
    shift 2
    {
        echo "DESC: $desc"
        echo "JVM_EXE: bin/java"
        echo "JVM_PROPERTIES:"
        for p in "$@"; do echo "  $p"; done
        echo "/:"
        echo "PATH_HINT:"
        for h in "${jdks[@]}"; do echo "  $h"; done
        echo "/:"
        echo 'CLASSPATH: "-classpath "'
        echo "CLASSPATH_SEPARATOR: :"
    } > "$file"
}
# Five descriptors no JDK satisfies, each asking for other properties.
descriptor "$WORK/d1.tag" "D1" "java.specification.version=99"
descriptor "$WORK/d2.tag" "D2" "java.vendor=Nobody"
descriptor "$WORK/d3.tag" "D3" "java.specification.version=1.1" "os.name=..."
descriptor "$WORK/d4.tag" "D4" "java.class.version=1..."
descriptor "$WORK/d5.tag" "D5" "java.vm.name=None" "java.vendor=..."
descriptor "$WORK/none.tag" "D6" "os.arch=none"
descriptor "$WORK/any.tag" "D6" "java.version=..."
printf 'INSTRUCTIONS:\n  FIND_JVM 0 0\n/:\n' > "$WORK/instructions.tag"
for case in none last; do
    last=$([ $case = none ] && echo none.tag || echo any.tag)
    "$MKLAUNCHER" -o "$WORK/$case.bin" --launcher "$LAUNCHER" instructions="$WORK/instructions.tag" \
        jvm="$WORK/d1.tag" jvm="$WORK/d2.tag" jvm="$WORK/d3.tag" jvm="$WORK/d4.tag" jvm="$WORK/d5.tag" \
        jvm="$WORK/$last" verifyclass="$VERIFY_CLASS" > /dev/null
done

. "$(dirname "$0")/alternating_runs.sh"

run_launcher() { "$WORK/$case.bin" -qf:silent || [ $? = 83 ]; }
# What the search cannot do without: each JDK runs the verify class once.
run_direct() {
    local h
    for h in "${jdks[@]}"; do
        "$h/bin/java" -classpath "$WORK/classes" JVMVerify java.specification.version java.vendor > /dev/null
    done
}

for case in none last; do
    # The JVM starts of one run, from its log.
    "$WORK/$case.bin" -qf:silent -qf:log "$WORK/$case.log" || :
    starts=$(grep -c '"JVMVerify"' "$WORK/$case.log" || :)
    alternating_runs "$WORK" "$RUNS"
    l=$(median < "$WORK/t.launcher")
    d=$(median < "$WORK/t.direct")
    printf 'find_jvm  %s  jdks %d  runs %d  launcher %.1f ms  direct %.1f ms  starts %d\n' "$case" "${#jdks[@]}" \
        "$RUNS" "$(echo "$l / 1000" | bc -l)" "$(echo "$d / 1000" | bc -l)" "$starts"
done
