#!/usr/bin/env bash
# The web page's speed beside the native program's, in one run: start to the
# title screen, File > Load of a 2048 x 16 000 image and a Sharpen of it,
# measured in headless Chromium and in the native program run headless with
# one thread (QUILLORA_THREADS=1); medians of RUNS alternating runs
# (default 5). Prints a Markdown table for docs/performance.md.
#   bench/web.sh [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
build="$here/build/bench-web"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON \
    -DQUILLORA_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target quillora make_noise >/dev/null
bash "$here/web/build.sh" "$here/build/web" >&2
[ -d "$here/web/node_modules/puppeteer-core" ] || (cd "$here/web" && npm ci --no-audit --no-fund >&2)
node "$here/bench/web_bench.js" "$build/quillora" "$build/bench/make_noise" "$here/build/web" "$runs"
