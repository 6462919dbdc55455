#!/usr/bin/env bash
# Installs what the tests need, builds, and runs the whole suite twice: in a
# normal build and in an AddressSanitizer + UndefinedBehaviorSanitizer build;
# then replays the fuzzing corpus and fuzzes each reader briefly.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/packages.sh"

install_missing_packages "${BUILD_PACKAGES[@]}" googletest libgtest-dev \
    xvfb xdotool x11-xserver-utils imagemagick netpbm python3 python3-pil clang libclang-rt-14-dev
jobs="$(nproc)"

run_suite() {  # build dir, extra cmake options...
    local build="$1"
    shift
    cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
    cmake --build "$build"
    (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

echo "== normal build =="
run_suite "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== sanitizer build =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    run_suite "$here/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON
echo "== fuzzing =="
bash "$here/fuzz/run.sh" "$here/build/fuzz"
