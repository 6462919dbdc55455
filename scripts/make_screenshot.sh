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
cat > "$work/script.txt" <<'SCRIPT'
key Enter
# File > Load > Image > New, the first listed file (CHART.PCX)
key Right
key Enter
key Right
key Enter
key Right
key Enter
key Right
key Enter
key Down
key Enter
idle 10
# Options > Preview_Mode > On
key Right
key Right
key Right
key Right
key Right
key Enter
key Right
key Right
key Enter
key Right
key Enter
idle 10
# Edit > Filter > Edge > Gradient, Entire_Image, Yes
key Right
key Right
key Right
key Enter
key Right
key Right
key Enter
key Right
key Right
key Right
key Right
key Right
key Right
key Right
key Enter
key Right
key Enter
key Right
key Enter
key Right
key Enter
idle 2000
# back to the main menu
key Esc
key Esc
idle 10
shot screenshot.png
SCRIPT
(cd "$work" && "$build/quillora" --headless --script script.txt >/dev/null 2>&1) || true
cp "$work/screenshot.png" "$here/docs/screenshot.png"
echo "wrote docs/screenshot.png"
