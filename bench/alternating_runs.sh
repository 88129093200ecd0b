# Sourced by the benchmarks that time a launcher run against a direct one:
# each takes its turn first every other round, so that a machine that slows
# down or warms up during the benchmark weighs on both alike.

now() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# alternating_runs DIR RUNS: calls the functions run_launcher and run_direct
# RUNS times each, in alternating order, their output discarded, and writes
# the microseconds of every call to DIR/t.launcher and DIR/t.direct.
alternating_runs() {
    local dir=$1 runs=$2 i which s e
    : > "$dir/t.launcher"
    : > "$dir/t.direct"
    for ((i = 0; i < runs; i++)); do
        for which in $([ $((i % 2)) = 0 ] && echo "launcher direct" || echo "direct launcher"); do
            s=$(now)
            "run_$which" > /dev/null 2>&1
            e=$(now)
            echo $(((e - s) / 1000)) >> "$dir/t.$which"
        done
    done
}
