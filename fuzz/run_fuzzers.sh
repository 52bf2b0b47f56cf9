#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, JOBS targets at a time, and fails when
# any of them finds a crash, a sanitizer report, an input that runs longer than 10 s or one that
# takes more than 2 GB of memory. The inputs each target found grow BUILD/fuzz-corpus/<target>
# from run to run; what a failing target found is kept in BUILD/fuzz-runs/<target>/.
#   usage: run_fuzzers.sh BUILD SECONDS JOBS
set -euo pipefail
if [ "${1:-}" = "--one" ]; then
    # One target: --one BUILD SECONDS TARGET
    build=$2 seconds=$3 target=$4
    name=${target#fuzz_}
    src=$(cd "$(dirname "$0")" && pwd)
    runs=$build/fuzz-runs
    rm -rf "${runs:?}/$name"
    mkdir -p "$build/fuzz-corpus/$name" "$runs/$name"
    corpora=("$build/fuzz-corpus/$name" "$build/fuzz-seeds/$name")
    # Hand-made inputs that once showed a fault are run first, every time.
    [ -d "$src/reproducers/$name" ] && corpora+=("$src/reproducers/$name")
    status=0
    # The texture decoding's block decompressor parallelises with OpenMP, whose spinning threads
    # would take most of a run's time; one input at a time needs none.
    OMP_NUM_THREADS=1 "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
        -dict="$build/fuzz-dictionaries/$name.dict" -artifact_prefix="$runs/$name/" -print_final_stats=1 \
        "${corpora[@]}" >"$runs/$name.log" 2>&1 || status=$?
    echo "$status" >"$runs/$name.status"
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $name: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$runs/$name.log" | grep -o '[0-9]*$') runs)"
    else
        echo "fuzz: $name: FAILED (exit $status); log $runs/$name.log, inputs in $runs/$name/"
    fi
    exit 0
fi

build=$(cd "$1" && pwd) seconds=$2 jobs=$3
targets=()
for bin in "$build"/bin/fuzz_*; do
    [ -x "$bin" ] && targets+=("$(basename "$bin")")
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: no fuzz targets in $build/bin" >&2
    exit 1
fi
echo "fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at a time"
rm -f "$build"/fuzz-runs/*.status
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash "$0" --one "$build" "$seconds" {}

failed=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    status_file=$build/fuzz-runs/$name.status
    if [ ! -f "$status_file" ] || [ "$(cat "$status_file")" != 0 ]; then
        failed=$((failed + 1))
        echo "== $name"
        grep -E 'ERROR|SUMMARY|Test unit written|timeout|out-of-memory|deadly signal' "$build/fuzz-runs/$name.log" |
            head -20 || true
    fi
done
if [ "$failed" -gt 0 ]; then
    echo "fuzz: $failed of ${#targets[@]} targets failed"
    exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean"
