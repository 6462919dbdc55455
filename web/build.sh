#!/usr/bin/env bash
# Builds the web page into build/web/ (index.html, quillora.js, quillora.wasm,
# quillora.data with the default files and samples, quillora-page.js) with
# Debian's emscripten. The font and the samples are made by the native
# generators, built here first.
#   web/build.sh [OUT_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$here/build/web}"
native="$here/build/web-native"
wasm="$here/build/web-wasm"
jobs="${JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8

# Emscripten's JavaScript optimizer loads acorn from Debian's node modules.
acorn="$(dpkg -L node-acorn 2>/dev/null | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)"
if [ -n "$acorn" ]; then export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"; fi

cmake -S "$here" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_TESTS=OFF >/dev/null
# The samples' generator links the library, whose font it derives first.
cmake --build "$native" -j "$jobs" --target samples >/dev/null
font_cpp="$native/generated/font_data.cpp"

# What a new working folder is filled with.
data="$here/build/web-data"
rm -rf "$data"
mkdir -p "$data"
cp "$here"/data/DEFAULT.MAP "$here"/data/DEFAULT.AVG "$here"/data/DEFAULT.THR \
    "$here"/data/DITHER.PRT "$here"/data/DEFAULT.FIL "$native"/samples/*.PCX "$data"/

emcmake cmake -S "$here" -B "$wasm" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLORA_WEB_FONT_CPP="$font_cpp" -DQUILLORA_WEB_DATA="$data" >/dev/null
cmake --build "$wasm" -j "$jobs" --target quillora forms_check
# Its native counterpart, on the native library.
c++ -O2 -std=c++20 -I"$here/src" "$here/web/forms_check.cpp" "$native/libquillora_core.a" \
    -lpng -lz -lpthread -o "$native/forms_check"

mkdir -p "$out"
cp "$wasm"/quillora.js "$wasm"/quillora.wasm "$wasm"/quillora.data "$out"/
cp "$here"/web/index.html "$here"/web/quillora-page.js "$out"/
echo "web page built in $out ($(stat -c %s "$out/quillora.wasm") bytes of WebAssembly)"
