#!/usr/bin/env bash
# A small mutation check: applies single edits from a list, one at a time,
# rebuilds the test program each names, runs the tests it names and reports
# whether they caught the edit (killed) or not (survived).
#
#   tools/mutate.sh [LIST] [BUILD_DIR]
#
# LIST (default tools/mutations.txt) holds one edit a line:
#   FILE | TEST_PROGRAM | GTEST_FILTER | FROM ==> TO
# FROM must occur exactly once in FILE. Blank lines and lines starting with
# # are skipped. Every file is put back after its edit, also on Ctrl+C.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
list="${1:-$here/tools/mutations.txt}"
build="${2:-$here/build/mutate}"
mkdir -p "$build"
log="$build/mutate.log"
: >"$log"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >>"$log" 2>&1 || {
    echo "configure failed (see $log)"; exit 1; }
cmake --build "$build" -j "${MUTATE_JOBS:-6}" >>"$log" 2>&1 || {
    echo "the unmutated build failed (see $log)"; exit 1; }

current_file="" backup="$build/mutate.original"
restore() {
    # cat, not cp -p: the file must look newer than the mutant's objects.
    if [ -n "$current_file" ]; then cat "$backup" >"$current_file"; current_file=""; fi
}
trap 'restore; exit 130' INT TERM
trap restore EXIT

trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

run_tests() {  # program filter
    # The braces keep the shell's own note of a crashed mutant out of the report.
    { (cd "$build" && timeout 600 "./$1" --gtest_filter="$2" --gtest_brief=1) >>"$log" 2>&1; } 2>/dev/null
}

killed=0 survived=0 unusable=0
declare -A baseline=()
while IFS= read -r line || [ -n "$line" ]; do
    case "$(trim "$line")" in '' | '#'*) continue ;; esac
    IFS='|' read -r file program filter edit <<<"$line"
    file="$(trim "$file")" program="$(trim "$program")" filter="$(trim "$filter")"
    from="$(trim "${edit%%==>*}")" to="$(trim "${edit#*==>}")"
    label="$file: $from -> $to"
    echo "== $label" >>"$log"

    # The tests must pass before the edit (checked once per program and
    # filter, on a build of the unmutated sources).
    key="$program|$filter"
    if [ -z "${baseline[$key]:-}" ]; then
        baseline[$key]=fails
        cmake --build "$build" -j "${MUTATE_JOBS:-6}" --target "$program" >>"$log" 2>&1 &&
            run_tests "$program" "$filter" && baseline[$key]=passes
    fi
    if [ "${baseline[$key]}" != passes ]; then
        echo "UNUSABLE (fails unmutated)  $label"; unusable=$((unusable + 1)); continue
    fi
    cp "$here/$file" "$backup"
    current_file="$here/$file"
    if ! FROM="$from" TO="$to" python3 - "$here/$file" <<'PY'
import os, sys
path = sys.argv[1]
text = open(path).read()
old, new = os.environ["FROM"], os.environ["TO"]
if text.count(old) != 1:
    sys.exit(1)
open(path, "w").write(text.replace(old, new))
PY
    then
        restore
        echo "UNUSABLE (text not found once)  $label"; unusable=$((unusable + 1)); continue
    fi
    if ! cmake --build "$build" -j "${MUTATE_JOBS:-6}" --target "$program" >>"$log" 2>&1; then
        restore
        echo "UNUSABLE (does not build)  $label"; unusable=$((unusable + 1)); continue
    fi
    if run_tests "$program" "$filter"; then
        echo "SURVIVED  $label"; survived=$((survived + 1))
    else
        echo "killed    $label"; killed=$((killed + 1))
    fi
    restore
done <"$list"

cmake --build "$build" -j "${MUTATE_JOBS:-6}" >>"$log" 2>&1
total=$((killed + survived))
echo "killed $killed of $total ($((total ? 100 * killed / total : 0))%), $unusable unusable; log: $log"
[ "$survived" -eq 0 ]
