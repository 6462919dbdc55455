#!/usr/bin/env bash
# Makes docs/screenshot.png with the program's own headless mode: the test
# chart loaded into the image window.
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
shot screenshot.png
SCRIPT
(cd "$work" && "$build/quillora" --headless --script script.txt >/dev/null 2>&1) || true
cp "$work/screenshot.png" "$here/docs/screenshot.png"
echo "wrote docs/screenshot.png"
