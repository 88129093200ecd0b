#!/usr/bin/env bash
# Extraction speed and memory: `setup.bin -qf:extract` of a launcher whose
# payload is one class path archive of SIZE_MIB MiB, against `cp` of the same
# archive on the same disk, in the same run, in two cases: fresh targets
# (removed before every round) and existing targets overwritten. Rounds
# alternate between the two programs, both started the same way (through
# /usr/bin/time, which also gives the peak resident memory), with dirty pages
# written out before each; the medians are compared. Passes when extraction
# takes at most MAX_RATIO (default 1.0) times cp's time in both cases and its
# peak resident memory stays at or under 8 MiB.
#
# Usage: extract_bench.sh LAUNCHER MKLAUNCHER [ROUNDS [SIZE_MIB]]
# (defaults 11 rounds, 256 MiB). BENCH_DIR chooses where the scratch files
# go (default /var/tmp; they take 4 times SIZE_MIB).
set -euo pipefail

launcher=$(realpath "${1:?launcher binary}")
mklauncher=$(realpath "${2:?mklauncher binary}")
rounds=${3:-11}
size_mib=${4:-256}
size=$((size_mib * 1024 * 1024))
max_ratio=${MAX_RATIO:-1.0}
max_rss_kib=8192

base=${BENCH_DIR:-/var/tmp}
need_kib=$((4 * size / 1024 + 65536))
avail_kib=$(df -Pk "$base" | awk 'NR == 2 { print $4 }')
if [ "$avail_kib" -lt "$need_kib" ]; then
    echo "extract_bench: $base has $((avail_kib / 1024)) MiB free, needs $((need_kib / 1024)) MiB" >&2
    exit 1
fi

work=$(mktemp -d "$base/extract-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c "$size" /dev/urandom > archive.jar
"$mklauncher" -o setup.bin --launcher "$launcher" classpath=archive.jar > /dev/null
mkdir out

# One timed command: prints "milliseconds peak_rss_kib". The wall time is
# taken around /usr/bin/time, so both programs carry the same wrapper.
timed() {
    local start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/rss.txt" "$@" > /dev/null
    local end=$EPOCHREALTIME
    echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) * 1000 }') $(cat "$work/rss.txt")"
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

extract_rss=0
cp_rss=0
ok=1
for mode in fresh overwrite; do
    cp_times=()
    extract_times=()
    # Overwriting needs targets that exist: the same bytes as the archive.
    if [ $mode = overwrite ]; then
        cp archive.jar copy.jar
        cp archive.jar out/archive.jar
    fi
    for ((i = 1; i <= rounds; i++)); do
        [ $mode = fresh ] && rm -f copy.jar
        sync
        read -r t rss < <(timed cp archive.jar copy.jar)
        cp_times+=("$t")
        [ "$rss" -gt "$cp_rss" ] && cp_rss=$rss

        [ $mode = fresh ] && rm -f out/archive.jar out/input.tag
        sync
        read -r t rss < <(cd out && timed ../setup.bin -qf:extract)
        extract_times+=("$t")
        [ "$rss" -gt "$extract_rss" ] && extract_rss=$rss
        cmp -s archive.jar out/archive.jar || { echo "extract_bench: extracted archive differs" >&2; exit 1; }
        echo "$mode round $i: cp ${cp_times[-1]} ms, extract $t ms, extract peak RSS $rss KiB"
    done
    rm -f copy.jar out/archive.jar out/input.tag
    c=$(median "${cp_times[@]}")
    e=$(median "${extract_times[@]}")
    ratio=$(awk -v e="$e" -v c="$c" 'BEGIN { printf "%.3f", (c > 0) ? e / c : 0 }')
    echo "case $mode $size_mib MiB: median cp $c ms; median extract $e ms; ratio $ratio (limit $max_ratio)"
    awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r <= m) }' ||
        { echo "FAIL: $mode extraction slower than ${max_ratio}x cp"; ok=0; }
done

echo "peak RSS: extract $extract_rss KiB; cp $cp_rss KiB (limit $max_rss_kib KiB)"
[ "$extract_rss" -le "$max_rss_kib" ] || { echo "FAIL: peak RSS over $max_rss_kib KiB"; ok=0; }
[ "$ok" = 1 ] && echo "PASS"
[ "$ok" = 1 ]
