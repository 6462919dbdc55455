#!/usr/bin/env bash
# Serves the built web page on http://127.0.0.1:8000 (WebAssembly does not
# load from file://).   web/serve.sh [DIR] [PORT]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$here/build/web}"
port="${2:-8000}"
[ -f "$dir/index.html" ] || { echo "no web page in $dir: run web/build.sh first" >&2; exit 1; }
echo "Quillora: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dir"
