#!/usr/bin/env bash
# Measures the CPU the windowed program uses while it waits at the main menu.
# Starts it under Xvfb in a scratch folder with the five default files, gets
# past the title screen, then samples its CPU time from /proc over a few
# seconds and prints the percentage of one core.
#
#   bench/idle_check.sh [path/to/quillora] [seconds] [more options for quillora]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$here/build/release/quillora}  # what ./run.sh builds
seconds=${2:-5}
shift $(( $# > 2 ? 2 : $# ))
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
[ -x "$binary" ] || { echo "no program at $binary" >&2; exit 1; }
binary=$(realpath "$binary")  # the program runs from a scratch folder

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The default files: copies from data/, or minimal ones of our own.
if [ -f "$here/data/DEFAULT.MAP" ]; then
    for f in DEFAULT.MAP DEFAULT.AVG DEFAULT.THR DITHER.PRT DEFAULT.FIL; do cp "$here/data/$f" "$work/"; done
else
    for f in DEFAULT.MAP DEFAULT.AVG DEFAULT.THR DITHER.PRT; do
        for hi in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
            line=""
            for lo in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do line+="$hi$lo "; done
            printf '%s\r\n' "$line"
        done >"$work/$f"
    done
    printf '0 0 0 0 1 0 0 0 0\r\n' >"$work/DEFAULT.FIL"
fi

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$work/display")"

cd "$work"
DISPLAY=$display "$binary" --scale 1 "$@" >/dev/null 2>"$work/stderr.txt" &
app_pid=$!
sleep 2
if command -v xdotool >/dev/null; then
    window=$(DISPLAY=$display timeout 10 xdotool search --sync --name Quillora | head -1)
    DISPLAY=$display xdotool windowfocus "$window" 2>/dev/null || true
    DISPLAY=$display xdotool key Return  # past the title screen
fi
sleep 1

ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
start_ticks=$(ticks)
start_time=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(ticks)
end_time=$(date +%s.%N)
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v a="$start_time" -v b="$end_time" \
    'BEGIN { printf "idle CPU: %.2f%% of one core over %.1f s\n", 100 * t / hz / (b - a), b - a }'
