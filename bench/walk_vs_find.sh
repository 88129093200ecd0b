#!/usr/bin/env bash
# The whole-disk JVM search against GNU find, warm cache, in one run:
#   1. over "/": our walk (pseudo file systems and /var/tmp left out) against
#      find pruning the same mount points and /var/tmp, and against plain find /;
#   2. over a generated tree of about FILES files (default 1,000,000) against
#      find with the same skips.
# Prints median times, the ratios, and whether both found the same paths.
#
#   bench/walk_vs_find.sh [BUILD_DIR] [FILES]
#
# BUILD_DIR defaults to build (the binary is BUILD_DIR/bench/bench_walk, or
# $BENCH_WALK); the tree goes below $BENCH_DIR (default /tmp) and is removed
# at the end. RUNS (default 5) timed runs of each, after one warm-up run.
set -euo pipefail

BUILD=${1:-build}
FILES=${2:-1000000}
RUNS=${RUNS:-5}
WALK=${BENCH_WALK:-$BUILD/bench/bench_walk}
[ -x "$WALK" ] || { echo "no $WALK; build the bench_walk target first" >&2; exit 1; }

WORK=$(mktemp -d "${BENCH_DIR:-/tmp}/walk-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }


# Runs the contenders of one comparison interleaved, so that they share the
# machine's conditions; prints "name median_ms" lines.
race() {
    local -a names=("$@")
    local i
    for i in "${names[@]}"; do : > "$WORK/times.$i"; done
    for i in "${names[@]}"; do "run_$i" > "$WORK/out.$i" 2>/dev/null || true; done
    for _ in $(seq "$RUNS"); do
        for i in "${names[@]}"; do
            local s e
            s=$(now)
            "run_$i" > "$WORK/out.$i" 2>/dev/null || true
            e=$(now)
            echo $(((e - s) / 1000000)) >> "$WORK/times.$i"
        done
    done
    for i in "${names[@]}"; do echo "$i $(median < "$WORK/times.$i")"; done
}

same_paths() {
    sort -u "$WORK/out.$1" > "$WORK/sorted.$1"
    sort -u "$WORK/out.$2" > "$WORK/sorted.$2"
    local diff
    diff=$(comm -3 "$WORK/sorted.$1" "$WORK/sorted.$2" | wc -l)
    if [ "$diff" -eq 0 ]; then
        echo "same $(wc -l < "$WORK/sorted.$1") paths"
    else
        echo "DIFFERENT: $diff paths differ"
        comm -3 "$WORK/sorted.$1" "$WORK/sorted.$2" | head -5
    fi
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# --- 1. The whole disk -------------------------------------------------------
PSEUDO='^(proc|sysfs|devpts|cgroup|cgroup2|debugfs|tracefs|securityfs|pstore|bpf|configfs|fusectl|mqueue|hugetlbfs|binfmt_misc|autofs|selinuxfs|smackfs|efivarfs|nsfs|resctrl|rpc_pipefs|nfsd)$'
PRUNE=(-path /var/tmp)
while read -r _ mnt type _; do
    if [[ $type =~ $PSEUDO ]]; then PRUNE+=(-o -path "$mnt"); fi
done < /proc/self/mounts

run_ours() { "$WALK" --tempdir /var/tmp /; }
run_find_skips() { find / \( "${PRUNE[@]}" \) -prune -o -path '*/bin/java' -print; }
run_find_plain() { find / -path '*/bin/java'; }

echo "walk over / (warm cache, median of $RUNS):"
declare -A T
while read -r name ms; do T[$name]=$ms; done < <(race ours find_skips find_plain)
printf '  ours %d ms   find with the same skips %d ms   plain find / %d ms\n' \
    "${T[ours]}" "${T[find_skips]}" "${T[find_plain]}"
printf '  ratio ours/find-with-skips %s   ours/plain-find %s   %s\n' \
    "$(ratio "${T[ours]}" "${T[find_skips]}")" "$(ratio "${T[ours]}" "${T[find_plain]}")" \
    "$(same_paths ours find_skips)"

# --- 2. A generated tree -------------------------------------------------------
# 100 x 10 x 10 leaf directories with FILES/10000 files each; every 100th leaf
# holds jre/bin/java and a few near misses; one more JVM sits in the skipped
# temporary directory.
TREE=$WORK/tree
PER_LEAF=$(((FILES + 9999) / 10000))
echo "generating $((PER_LEAF * 10000)) files in $TREE ..."
mkdir -p "$TREE/skipped-temp/jre/bin"
touch "$TREE/skipped-temp/jre/bin/java"
awk -v t="$TREE" 'BEGIN { for (a = 0; a < 100; a++) for (b = 0; b < 10; b++) for (c = 0; c < 10; c++) {
        d = t "/a" a "/b" b "/c" c; print d
        if ((a * 100 + b * 10 + c) % 100 == 7) { print d "/jre/bin"; print d "/jre/xbin" } } }' |
    xargs mkdir -p
awk -v t="$TREE" -v n="$PER_LEAF" 'BEGIN { for (a = 0; a < 100; a++) for (b = 0; b < 10; b++) for (c = 0; c < 10; c++) {
        d = t "/a" a "/b" b "/c" c
        for (f = 0; f < n; f++) print d "/file-" f ".dat"
        if ((a * 100 + b * 10 + c) % 100 == 7) { print d "/jre/bin/java"; print d "/jre/bin/javac"; print d "/jre/xbin/java" } } }' |
    xargs touch

run_ours() { "$WALK" --tempdir "$TREE/skipped-temp" "$TREE"; }
run_find_skips() { find "$TREE" \( -path /var/tmp -o -path "$TREE/skipped-temp" \) -prune -o -path '*/bin/java' -print; }
run_find_plain() { find "$TREE" -path '*/bin/java'; }

echo "walk over the generated tree (warm cache, median of $RUNS):"
unset T
declare -A T
while read -r name ms; do T[$name]=$ms; done < <(race ours find_skips find_plain)
printf '  ours %d ms   find with the same skips %d ms   plain find (no skips) %d ms\n' \
    "${T[ours]}" "${T[find_skips]}" "${T[find_plain]}"
printf '  ratio ours/find-with-skips %s   ours/plain-find %s   %s\n' \
    "$(ratio "${T[ours]}" "${T[find_skips]}")" "$(ratio "${T[ours]}" "${T[find_plain]}")" \
    "$(same_paths ours find_skips)"
echo "removing the tree ..."
