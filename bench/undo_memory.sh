#!/usr/bin/env bash
# Peak memory of a headless run on the 2048 x 16 000 noise image after ten
# whole-image changes (Edit > Data > Negative, entire image, ten times),
# with undo off (what the program needs without it), at a small budget and
# at the default budget. Prints a Markdown table.
#   bench/undo_memory.sh [BUILD_DIR]   (default build/bench, Release)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build/bench}")"
if [ ! -x "$build/quillora" ] || [ ! -x "$build/bench/make_noise" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON >/dev/null
    cmake --build "$build" --target quillora make_noise >/dev/null
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
cp "$here"/data/DEFAULT.* "$here"/data/DITHER.PRT .
"$build/bench/make_noise" 2048 16000 NOISE.PCX NOISE.pgm >/dev/null

item() { for _ in $(seq "$1"); do echo "key Right"; done; echo "key Enter"; }
{
    echo "key Enter"
    for _ in $(seq 10); do
        item 3; item 1; item 1   # Edit > Data > Negative
        item 1; item 1           # Entire_Image, Yes
        echo "idle 40000"
        echo "key Esc"; echo "key Esc"
    done
    item 1; item 4; item 1       # File > Exit > Yes
} > ten.txt

# Peak resident memory of one run, in MB.
peak_mb() {
    /usr/bin/time -f %M -o rss.txt "$build/quillora" --headless --script ten.txt "$@" NOISE.PCX \
        >/dev/null 2>&1 || true
    echo $(( $(tail -1 rss.txt) / 1024 ))
}

off=$(peak_mb --undo-memory 0)
echo "| Run (ten whole-image changes) | Peak memory (MB) | Above undo off (MB) |"
echo "|---|---|---|"
echo "| undo off (\`--undo-memory 0\`) | $off | 0 |"
for mb in 128 512; do
    peak=$(peak_mb --undo-memory "$mb")
    echo "| \`--undo-memory $mb\`$([ "$mb" = 512 ] && echo ' (default)') | $peak | $(( peak - off )) |"
done
