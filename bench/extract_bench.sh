#!/usr/bin/env bash
# Extraction speed and memory: `setup.bin -qf:extract` of a launcher whose
# payload is one 1 GiB class path archive, against `cp` of the same 1 GiB file
# on the same disk, in the same run. Rounds alternate between the two; the
# medians are compared. Passes when extraction takes at most 1.2 times cp's
# time and its peak resident memory stays under 8 MiB.
#
# Usage: extract_bench.sh LAUNCHER MKLAUNCHER [ROUNDS]
# BENCH_DIR chooses where the 4 GiB of scratch files go (default /var/tmp).
set -euo pipefail

launcher=$(realpath "${1:?launcher binary}")
mklauncher=$(realpath "${2:?mklauncher binary}")
rounds=${3:-5}
size=$((1024 * 1024 * 1024))
max_ratio=1.2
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
"$mklauncher" -o setup.bin --launcher "$launcher" classpath=archive.jar
mkdir out

# One timed command: prints "seconds peak_rss_kib".
timed() {
    /usr/bin/time -f '%e %M' -o time.txt "$@" > /dev/null
    cat time.txt
}

cp_times=()
extract_times=()
extract_rss=0
for ((i = 1; i <= rounds; i++)); do
    rm -f copy.jar out/archive.jar out/input.tag
    sync
    read -r t _ < <(timed cp archive.jar copy.jar)
    cp_times+=("$t")

    rm -f copy.jar
    sync
    read -r t rss < <(cd out && timed ../setup.bin -qf:extract)
    extract_times+=("$t")
    cmp -s archive.jar out/archive.jar || { echo "extract_bench: extracted archive differs" >&2; exit 1; }
    [ "$rss" -gt "$extract_rss" ] && extract_rss=$rss
    echo "round $i: cp ${cp_times[-1]} s, extract $t s, extract peak RSS $rss KiB"
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cp_median=$(median "${cp_times[@]}")
extract_median=$(median "${extract_times[@]}")
ratio=$(awk -v e="$extract_median" -v c="$cp_median" 'BEGIN { printf "%.3f", (c > 0) ? e / c : 0 }')

echo "median cp: $cp_median s; median extract: $extract_median s; ratio $ratio (limit $max_ratio)"
echo "peak RSS of extract: $extract_rss KiB (limit < $max_rss_kib KiB)"
ok=1
awk -v r="$ratio" -v m="$max_ratio" 'BEGIN { exit !(r <= m) }' || { echo "FAIL: extraction slower than ${max_ratio}x cp"; ok=0; }
[ "$extract_rss" -lt "$max_rss_kib" ] || { echo "FAIL: peak RSS not under $max_rss_kib KiB"; ok=0; }
[ "$ok" = 1 ] && echo "PASS"
[ "$ok" = 1 ]
