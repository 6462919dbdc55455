#!/usr/bin/env bash
# Makes docs/screenshot.png with the program's own headless mode: the test
# chart loaded, preview mode on, and the chart's edges (Edit > Filter >
# Edge > Gradient) in the result pane.
#   scripts/make_screenshot.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$here"/data/DEFAULT.MAP "$here"/data/DEFAULT.AVG "$here"/data/DEFAULT.THR \
   "$here"/data/DITHER.PRT "$here"/data/DEFAULT.FIL "$work"/
"$build/make_samples" "$work"
# The keys that take item N of the menu shown: N times Right, then Enter.
pick() {
    local n
    for n in "$@"; do
        printf 'key Right\n%.0s' $(seq "$n")
        echo "key Enter"
    done
}
{
    echo "key Enter"
    echo "# File > Load > Image > New, the first listed file (CHART.PCX)"
    pick 1 1 1 1
    printf 'key Down\nkey Enter\nidle 10\n'
    echo "# Options > Preview_Mode > On"
    pick 5 2 1
    echo "idle 10"
    echo "# Edit > Filter > Edge > Gradient, Entire_Image, Yes"
    pick 3 2 7 1 1 1
    echo "idle 2000"
    echo "# back to the main menu"
    printf 'key Esc\nkey Esc\nidle 10\nshot screenshot.png\n'
} > "$work/script.txt"
(cd "$work" && "$build/quillora" --headless --script script.txt >/dev/null 2>&1) || true
cp "$work/screenshot.png" "$here/docs/screenshot.png"
echo "wrote docs/screenshot.png"
