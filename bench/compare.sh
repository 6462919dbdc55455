#!/usr/bin/env bash
# Times whole runs of our PCX load and save against ImageMagick and netpbm
# on the same files, and prints how many times faster we are (their time /
# ours; above 1 means faster).
#   bench/compare.sh [BUILD_DIR] [RUNS]
# BUILD_DIR defaults to build/bench (a Release build with QUILLORA_BENCH=ON);
# each command runs RUNS times (default 5) and the best time counts. Uses
# hyperfine when it is installed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/bench}"
runs="${2:-5}"
source "$here/scripts/packages.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev imagemagick netpbm python3

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON \
    -DQUILLORA_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_pcx >/dev/null
ours="$build/bench/bench_pcx"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

# Best wall time of a shell command over $runs runs, in seconds.
best_time() {
    local command="$1"
    if command -v hyperfine >/dev/null; then
        hyperfine --runs "$runs" --warmup 1 --export-json t.json "$command" >/dev/null 2>&1
        python3 -c 'import json; print(min(json.load(open("t.json"))["results"][0]["times"]))'
        return
    fi
    local best="" start end t
    bash -c "$command" >/dev/null 2>&1  # warm the file cache
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        bash -c "$command" >/dev/null 2>&1
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

have_im=0; command -v convert >/dev/null && have_im=1
have_nb=0; command -v pcxtoppm >/dev/null && command -v ppmtopcx >/dev/null && have_nb=1

printf '%-22s %-10s %10s  %s\n' "file" "task" "seconds" "tool"
for size in 2048x16000 640x480; do
    w=${size%x*}; d=${size#*x}
    file="IMG_$size.PCX"
    "$ours" --make "$file" "$w" "$d"
    declare -A t=()
    t[our_load]=$(best_time "'$ours' --load $file")
    t[our_save]=$(best_time "'$ours' --roundtrip $file OUT_OURS.PCX")
    if [ $have_im = 1 ]; then
        t[im_load]=$(best_time "convert $file null:")
        t[im_save]=$(best_time "convert $file OUT_IM.PCX")
    fi
    if [ $have_nb = 1 ]; then
        t[nb_load]=$(best_time "pcxtoppm $file > /dev/null")
        t[nb_save]=$(best_time "pcxtoppm $file | ppmtopcx -8bit > OUT_NB.PCX")
    fi
    # Start-up probes and zeroes the whole 32 MB store; a small one shows
    # what that costs on a small image.
    small=0
    if [ "$size" = 640x480 ]; then
        small=1
        t[small_load]=$(best_time "'$ours' --memory 1024 --load $file")
        t[small_save]=$(best_time "'$ours' --memory 1024 --roundtrip $file OUT_OURS.PCX")
    fi
    for task in load save; do
        printf '%-22s %-10s %10.3f  %s\n' "$size" "$task" "${t[our_$task]}" "ours"
        [ $small = 1 ] &&
            printf '%-22s %-10s %10.3f  %s\n' "$size" "$task" "${t[small_$task]}" "ours, 1024 KB store"
        if [ $have_im = 1 ]; then
            printf '%-22s %-10s %10.3f  %s  (%sx)\n' "$size" "$task" "${t[im_$task]}" \
                "ImageMagick" "$(ratio "${t[im_$task]}" "${t[our_$task]}")"
        fi
        if [ $have_nb = 1 ]; then
            printf '%-22s %-10s %10.3f  %s  (%sx)\n' "$size" "$task" "${t[nb_$task]}" \
                "netpbm" "$(ratio "${t[nb_$task]}" "${t[our_$task]}")"
        fi
    done
    unset t
done
echo "(save = load the file and save the whole image again)"
