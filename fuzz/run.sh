#!/usr/bin/env bash
# Builds the fuzz targets with clang in BUILD_DIR, replays the seed corpus
# and fuzzes each target for a short, fixed budget of runs from a fixed seed.
# The seeds stay as they are in fuzz/corpus/; each run fuzzes a fresh
# temporary copy of them, so that every run starts from the same corpus and
# is repeatable. Exits non-zero when a target crashes or breaks an invariant
# (the input that did it is kept in BUILD_DIR/artifacts/).
#   fuzz/run.sh BUILD_DIR [RUNS_PER_TARGET]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: fuzz/run.sh BUILD_DIR [RUNS_PER_TARGET]}"
runs="${2:-200000}"

cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DQUILLORA_FUZZ=ON -DQUILLORA_SANITIZE=ON \
    -DQUILLORA_TESTS=OFF >/dev/null
targets=(fuzz_pcx_read fuzz_image_file fuzz_image_stream fuzz_pcx_codec fuzz_curve_file fuzz_filter_file fuzz_print_job)
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
# The program of this build names the forms it and the processor fuzz.
source "$here/../scripts/forms_summary.sh"
if cmake --build "$build" -j "${JOBS:-$(nproc)}" --target quillora >/dev/null 2>&1; then
    forms_summary "$build/quillora" "forms fuzzed"
else
    echo "summary: forms fuzzed: not known (the program did not build with the fuzzing flags)"
fi

work_root="$(mktemp -d)"
trap 'rm -rf "$work_root"' EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
for t in "${targets[@]}"; do
    seeds="$here/corpus/$t"
    work="$work_root/$t"
    artifacts="$build/artifacts/$t"
    mkdir -p "$work" "$artifacts"
    cp -R "$seeds/." "$work/"
    count="$(ls "$seeds" | wc -l)"
    echo "== $t: replaying $count seeds"
    if ! "$build/fuzz/$t" -runs=0 -artifact_prefix="$artifacts/" "$seeds" >"$build/$t.replay.log" 2>&1; then
        echo "$t failed on the seed corpus:"; tail -40 "$build/$t.replay.log"; status=1; continue
    fi
    # The print-job reader streams its pages: a low memory ceiling catches
    # any input that makes it keep a page (or the stream) in memory.
    rss=2048
    [ "$t" = fuzz_print_job ] && rss=256
    echo "== $t: fuzzing for $runs runs"
    # New inputs go to the temporary copy only, never into the seed folder.
    if ! "$build/fuzz/$t" -seed=1 -runs="$runs" -timeout=5 -rss_limit_mb="$rss" \
            -artifact_prefix="$artifacts/" "$work" >"$build/$t.log" 2>&1; then
        echo "$t crashed:"; tail -60 "$build/$t.log"; status=1; continue
    fi
    grep -E "^(#[0-9]+ *DONE|Done [0-9]+ runs)" "$build/$t.log" | tail -1 || true
    echo "summary: $t: $count seeds replayed, $runs runs"
done
exit $status
