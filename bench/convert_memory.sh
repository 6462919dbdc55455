#!/usr/bin/env bash
# Peak memory and time of --convert on a large realistic image (30 000 x
# 30 000 by default, 900 MB of pixels), from the PGM to each kind, from the
# PCX to PGM, and from standard input to standard output. The rows stream
# from the reader to the writer, so the peak should stay a few MB whatever
# the size. Prints a Markdown table.
#   bench/convert_memory.sh [BUILD_DIR] [WIDTH] [DEPTH]   (default build/bench, Release)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build/bench}")"
width="${2:-30000}" depth="${3:-30000}"
if [ ! -x "$build/quillora" ] || [ ! -x "$build/bench/make_noise" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON >/dev/null
    cmake --build "$build" --target quillora make_noise >/dev/null
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$build/bench/make_noise" --realistic "$width" "$depth" BIG.PCX big.pgm >/dev/null

# One run: its wall time in seconds and peak resident memory in MB.
measure() {
    local label="$1"
    shift
    /usr/bin/time -f "%e %M" -o run.txt "$@"
    read -r seconds kb < <(tail -1 run.txt)
    echo "| $label | $seconds | $(( kb / 1024 )) |"
}

echo "| --convert, $width x $depth | Time (s) | Peak memory (MB) |"
echo "|---|---|---|"
measure "PGM to PCX" "$build/quillora" --convert big.pgm out.pcx
measure "PGM to PGM" "$build/quillora" --convert big.pgm out.pgm
measure "PCX to PGM" "$build/quillora" --convert BIG.PCX back.pgm
measure "PGM on standard input to PCX on standard output" \
    sh -c "'$build/quillora' --convert - - --to pcx <big.pgm >/dev/null"
measure "PGM to PNG" "$build/quillora" --convert big.pgm out.png
cmp -s back.pgm big.pgm || { echo "the PCX did not give back the PGM's pixels" >&2; exit 1; }
