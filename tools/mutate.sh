#!/usr/bin/env bash
# A mutation check: applies single edits from a list, one at a time, to a
# copy of the source tree, rebuilds the test program each names, runs the
# tests it names and reports whether they caught the edit (killed) or not
# (survived). The checkout itself is never edited.
#
#   tools/mutate.sh [LIST] [BUILD_DIR]
#   tools/mutate.sh --check [LIST]    only checks that every line applies
#
# LIST (default tools/mutations.txt) holds one edit a line:
#   FILE | TEST_PROGRAM | GTEST_FILTER | FROM ==> TO
# FROM must occur exactly once in FILE. Blank lines and lines starting with
# # are skipped. BUILD_DIR (default build/mutate) keeps the copy (tree/), its
# unoptimized build (out/) and the log; a second run rebuilds only what
# changed since.
#
# Fails when an edit survives, and also when a line cannot be used: before
# anything is built when FROM no longer occurs exactly once in FILE (the code
# has changed: update the line), later when the tests fail without the edit
# or the edited file does not build.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
check_only=false
if [ "${1:-}" = --check ]; then check_only=true; shift; fi
list="${1:-$here/tools/mutations.txt}"
build="${2:-$here/build/mutate}"
jobs="${MUTATE_JOBS:-6}"
tree="$build/tree" out="$build/out" log="$build/mutate.log"

# Every line must apply to the sources as they are now.
if ! python3 - "$here" "$list" <<'PY'; then
import sys
root, path = sys.argv[1], sys.argv[2]
bad = 0
for number, line in enumerate(open(path), 1):
    text = line.strip()
    if not text or text.startswith("#"):
        continue
    fields = [f.strip() for f in text.split("|", 3)]
    if len(fields) != 4 or "==>" not in fields[3]:
        print(f"{path}:{number}: not FILE | TEST_PROGRAM | GTEST_FILTER | FROM ==> TO")
        bad += 1
        continue
    name, old = fields[0], fields[3].split("==>", 1)[0].strip()
    try:
        count = open(f"{root}/{name}").read().count(old)
    except OSError as e:
        print(f"{path}:{number}: cannot read {name}: {e.strerror}")
        bad += 1
        continue
    if count != 1:
        print(f"{path}:{number}: {name} holds \"{old}\" {count} times, not once: "
              "the code has changed; update or replace this line")
        bad += 1
sys.exit(1 if bad else 0)
PY
    echo "mutate: the list does not fit the sources (see above); nothing was built"
    exit 1
fi
if $check_only; then echo "mutate: every line of $list applies"; exit 0; fi
mkdir -p "$build"
: >"$log"

# The copy: the files git knows (tracked, or new and not ignored), written
# only where they differ so that the build stays incremental.
python3 - "$here" "$tree" <<'PY' || { echo "mutate: copying the sources failed"; exit 1; }
import os, shutil, subprocess, sys
root, tree = sys.argv[1], sys.argv[2]
try:
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "-co", "--exclude-standard"],
                            capture_output=True, check=True).stdout.decode().split("\0")
except (OSError, subprocess.CalledProcessError):
    # Not a git checkout: every file but the build folders.
    listed = []
    for folder, dirs, names in os.walk(root):
        if folder == root:
            dirs[:] = [d for d in dirs if not d.startswith("build") and d != ".git"]
        listed += [os.path.relpath(os.path.join(folder, n), root) for n in names]
files = {f for f in listed if f and os.path.isfile(os.path.join(root, f))}
for folder, _, names in os.walk(tree):
    for n in names:
        rel = os.path.relpath(os.path.join(folder, n), tree)
        if rel not in files:
            os.remove(os.path.join(tree, rel))
for rel in files:
    src, dst = os.path.join(root, rel), os.path.join(tree, rel)
    data = open(src, "rb").read()
    if os.path.isfile(dst) and open(dst, "rb").read() == data:
        continue
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    open(dst, "wb").write(data)
    shutil.copymode(src, dst)
PY

trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

# Writes FILE of the copy with FROM replaced by TO, or as it is in the checkout.
mutate_copy() {  # file [from to]
    FROM="${2:-}" TO="${3:-}" python3 - "$here/$1" "$tree/$1" <<'PY'
import os, sys
text = open(sys.argv[1]).read()
if os.environ["FROM"]:
    text = text.replace(os.environ["FROM"], os.environ["TO"], 1)
open(sys.argv[2], "w").write(text)
PY
}

run_tests() {  # program filter
    # The braces keep the shell's own note of a crashed mutant out of the report.
    { (cd "$out" && timeout "${MUTATE_TIMEOUT:-300}" "./$1" --gtest_filter="$2" --gtest_brief=1) \
        >>"$log" 2>&1; } 2>/dev/null
}

cmake -S "$tree" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None >>"$log" 2>&1 || {
    echo "mutate: configuring the copy failed (see $log)"; exit 1; }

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
        cmake --build "$out" -j "$jobs" --target "$program" >>"$log" 2>&1 &&
            run_tests "$program" "$filter" && baseline[$key]=passes
    fi
    if [ "${baseline[$key]}" != passes ]; then
        echo "UNUSABLE (the tests fail or do not build unmutated)  $label"
        unusable=$((unusable + 1))
        continue
    fi
    mutate_copy "$file" "$from" "$to"
    if ! cmake --build "$out" -j "$jobs" --target "$program" >>"$log" 2>&1; then
        echo "UNUSABLE (does not build)  $label"
        unusable=$((unusable + 1))
    elif run_tests "$program" "$filter"; then
        echo "SURVIVED  $label"
        survived=$((survived + 1))
    else
        echo "killed    $label"
        killed=$((killed + 1))
    fi
    mutate_copy "$file"
done <"$list"

total=$((killed + survived))
echo "summary: killed $killed of $total mutants, $unusable unusable lines (log: $log)"
[ "$survived" -eq 0 ] && [ "$unusable" -eq 0 ]
