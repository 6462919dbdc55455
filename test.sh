#!/usr/bin/env bash
# Installs what the tests need, builds, and runs the whole suite twice: in a
# normal build and in an AddressSanitizer + UndefinedBehaviorSanitizer build;
# between them builds with warnings as errors, runs each unit-test program
# once in a shuffled order and runs a quick mutation check; then replays the
# fuzzing corpus and fuzzes each reader briefly.
#
# Each stage prints one line; its full output is kept in build/logs/STAGE.log
# and printed when the stage fails. A stage is a function run by `stage`:
# add one by writing the function and a `stage NAME FUNCTION` line in main.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/packages.sh"
source "$here/scripts/forms_summary.sh"

# JOBS=N: at most N compile and test jobs at a time (default: every core).
jobs="${JOBS:-$(nproc)}"
logs="${QUILLORA_LOGS:-$here/build/logs}"
failed=()

# stage NAME FUNCTION [ARGS...]: runs the function with its output in the
# stage's log; prints the result and the lines the function marked with
# "summary: ", or the whole log on failure.
stage() {
    local name="$1" log="$logs/$1.log" start=$SECONDS
    shift
    mkdir -p "$logs"
    if "$@" >"$log" 2>&1; then
        printf '%-12s ok    %4d s  %s\n' "$name" $((SECONDS - start)) \
            "$(sed -n 's/^summary: //p' "$log" | paste -sd ';' - | sed 's/;/; /g')"
    else
        printf '%-12s FAILED %3d s  (log: %s)\n' "$name" $((SECONDS - start)) "$log"
        cat "$log"
        failed+=("$name")
    fi
}

# Configures and builds, counting the compiler's warnings (of the files
# compiled this time). Stage functions run inside a test, where `set -e`
# does not apply: each step returns its own failure.
build_tree() {  # build dir, extra cmake options...
    local build="$1"
    shift
    cmake -S "$here" -B "$build" -G Ninja "$@" || return
    cmake --build "$build" -j "$jobs" | tee "$build/build.log" || return
    echo "summary: built with $(grep -c 'warning:' "$build/build.log") compiler warnings"
}

run_tests() {  # build dir
    local status=0
    (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 600) | tee "$1/ctest.log" || status=$?
    echo "summary: $(grep -E 'tests passed|tests failed' "$1/ctest.log" | tail -1)"
    local skipped
    skipped="$(grep -c '(Skipped)' "$1/ctest.log" || true)"
    [ "$skipped" = 0 ] || echo "summary: $skipped skipped (GTEST_SKIP, see the log)"
    forms_summary "$1/quillora" "forms tested"
    return $status
}

TEST_PACKAGES=("${BUILD_PACKAGES[@]}" googletest libgtest-dev
    xvfb xdotool x11-utils x11-xserver-utils xfonts-base evilwm wmctrl desktop-file-utils groff-base
    imagemagick netpbm python3 python3-pil clang libclang-rt-14-dev "${WEB_PACKAGES[@]}")

packages() {
    install_missing_packages "${TEST_PACKAGES[@]}"
    # The browser test's driver, at the version the lockfile pins.
    (cd "$here/web" && npm ci --no-audit --no-fund) || return
    echo "summary: installed"
}

# Said before anything starts, so that nobody is surprised by apt-get.
announce_packages() {
    local missing
    missing="$(missing_packages "${TEST_PACKAGES[@]}" | paste -sd ' ' -)"
    if [ -n "$missing" ]; then
        echo "test.sh will install these Debian packages: $missing"
    else
        echo "test.sh: every package it needs is installed"
    fi
    [ -d "$here/web/node_modules" ] || echo "test.sh will install the browser test's npm packages (npm ci in web/)"
}

normal_suite() {
    build_tree "$here/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo && run_tests "$here/build/test"
}

sanitizer_suite() {
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    build_tree "$here/build/asan" -DCMAKE_BUILD_TYPE=Debug -DQUILLORA_SANITIZE=ON &&
        run_tests "$here/build/asan"
}

# The same tree as the normal build, with every warning an error, and the
# Release build that run.sh makes (its optimiser warns about other things).
werror_build() {
    build_tree "$here/build/werror" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLORA_WERROR=ON &&
        build_tree "$here/build/werror-release" -DCMAKE_BUILD_TYPE=Release -DQUILLORA_WERROR=ON
}

# Each unit-test program of a build once, all its tests in one process in a
# shuffled but fixed order, so that state one test leaves behind for another
# shows up (ctest runs every test in a process of its own). The seed is
# fixed so that a failure can be repeated.
SHUFFLE_SEED=20261220
shuffled_unit_tests() {  # [build dir]
    local build="${1:-$here/build/test}" program count=0
    for program in "$build"/test_*; do
        case "$(basename "$program")" in test_e2e | test_window) continue ;; esac
        [ -x "$program" ] || continue
        (cd "$build" && "$program" --gtest_shuffle --gtest_random_seed="$SHUFFLE_SEED" \
            --gtest_brief=1) || {
            echo "$(basename "$program") failed with --gtest_shuffle --gtest_random_seed=$SHUFFLE_SEED"
            return 1
        }
        count=$((count + 1))
    done
    echo "summary: $count unit-test programs passed in shuffled order (seed $SHUFFLE_SEED)"
}

# The web page built with Emscripten and driven in headless Chromium against
# the native program of the normal build: the same screens, saved file and
# print job picture.
web_page() {
    bash "$here/web/build.sh" "$here/build/web" || return
    node "$here/web/browser_test.js" "$here/build/test/quillora" "$here/build/web" || return
    forms_summary "$here/build/test/quillora" "native forms compared with the web forms"
}

# A quick mutation check on a copy of the tree: ten edits the tests must
# catch (tools/mutations_quick.txt; tools/mutations.txt is the long list).
mutation_check() {
    MUTATE_JOBS="$jobs" bash "$here/tools/mutate.sh" "$here/tools/mutations_quick.txt" \
        "$here/build/mutate"
}

fuzzing() {
    JOBS="$jobs" bash "$here/fuzz/run.sh" "$here/build/fuzz"
}

main() {
    announce_packages
    stage packages packages
    stage normal normal_suite
    stage werror werror_build
    stage shuffled shuffled_unit_tests
    stage mutations mutation_check
    stage sanitizers sanitizer_suite
    stage fuzzing fuzzing
    stage web web_page
    if [ ${#failed[@]} -gt 0 ]; then
        echo "failed: ${failed[*]}"
        return 1
    fi
    echo "all stages passed"
}

# Sourced (by a test of the stage runner), it only defines the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then main; fi
