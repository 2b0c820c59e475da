#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan, in build/fuzz) and runs each for
# SECONDS (default 60), starting from the seeds in tests/fuzz/corpus/<target>. Exits non-zero on any
# finding and prints the path of its reproducer; new inputs collect in build/fuzz/runs/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "usage: scripts/fuzz.sh [SECONDS per target]" >&2
    exit 2
fi

./scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# As in scripts/test.sh: the sanitizer runtime misreads a thread's dynamic TLS once libraries with
# TLS are loaded at run time (the GL driver), and the leak check's tracer then dies at exit ("Tracer
# caught signal 11"), which would read as a finding with an empty reproducer.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
while read -r name binary seeds; do
    runs="build/fuzz/runs/$name"
    mkdir -p "$runs/corpus" "$runs/findings"
    rm -f "$runs"/findings/*
    log="$runs/last.log"
    started=$SECONDS
    status=0
    # A module new to the list has no seeds yet.
    [[ -d $seeds ]] || seeds=""
    "$binary" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1 \
        -artifact_prefix="$PWD/$runs/findings/" "$runs/corpus" ${seeds:+"$seeds"} >"$log" 2>&1 || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if ((status != 0)); then
        failed=1
        echo "== $name: FINDING after $((SECONDS - started)) s (log: $log)"
        grep -E "^(SUMMARY|plugMain contract|qorfx-render options|windows PNG code|network model)" "$log" || tail -n 20 "$log"
        for reproducer in "$runs"/findings/*; do
            [[ -e $reproducer ]] || continue
            echo "   reproducer: $reproducer"
            echo "   rerun:      $binary $reproducer"
        done
    else
        echo "== $name: ${executions:-?} executions in $((SECONDS - started)) s, no finding"
    fi
done <build/fuzz/fuzz-targets.txt
exit "$failed"
