#!/usr/bin/env bash
# Every speed comparison in one run, printed as Markdown tables that paste
# into docs/performance.md.
#   bench/compare.sh [BUILD_DIR] [RUNS] [CASE ...]
# BUILD_DIR defaults to build/bench (configured here: Release,
# QUILLORA_BENCH=ON); each whole-process command runs RUNS times (default 5)
# after one warm-up, and the best time counts (hyperfine when installed).
# CASE names pick case files from bench/cases/ (default: all, in name order).
#
# A case file is sourced in the scratch folder and records its rows with
#   whole_run LABEL OURS IMAGEMAGICK NETPBM
#       commands run with bash in the scratch folder; "" where a peer has no
#       such operation. Prints each time and peer / ours (above 1: we are
#       faster).
#   in_process LABEL BENCHMARK_NAME
#       a Google Benchmark of bench_ops (best of RUNS repetitions), with its
#       time over BM_copy's (a plain copy of the image's bytes).
#   section TITLE
#       optional: starts a table of its own under TITLE (the default title
#       is the case file's name).
# The scratch folder holds NOISE.PCX (2048 x 16 000 gray noise) and
# NOISE.pgm (the same pixels), SMALL.PCX and SMALL.pgm (640 x 480 noise),
# OUT.PCX, the five default files. $QUILLORA is the program; the functions
# past_title, load_new NAME, save_entire NAME and exit_yes print the script
# lines for a headless run (see bench/cases/pcx.sh). Peers should write
# files whose names are longer than 8 + 3 characters (PEER_OUTPUT.PCX), so
# that they never show in the program's file list.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build/bench}")"
runs="${2:-5}"
shift $(( $# > 2 ? 2 : $# ))
wanted=("$@")

source "$here/scripts/packages.sh"
packages=("${BUILD_PACKAGES[@]}" libbenchmark-dev imagemagick netpbm python3)
apt-cache show hyperfine >/dev/null 2>&1 && packages+=(hyperfine)
install_missing_packages "${packages[@]}"

echo "Building $build (Release, benchmarks) ..." >&2
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON \
    -DQUILLORA_TESTS=OFF >/dev/null
cmake --build "$build" --target quillora bench_ops make_noise >/dev/null
export QUILLORA="$build/quillora"
BENCH_OPS="$build/bench/bench_ops"
MAKE_NOISE="$build/bench/make_noise"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$MAKE_NOISE" 2048 16000 NOISE.PCX NOISE.pgm
"$MAKE_NOISE" 640 480 SMALL.PCX SMALL.pgm
# Present from the start, so that the program's file list does not change
# once the first save has written it.
cp SMALL.PCX OUT.PCX
for f in DEFAULT.MAP DEFAULT.AVG DEFAULT.THR DITHER.PRT DEFAULT.FIL; do cp "$here/data/$f" .; done
# Debian's ImageMagick policy caps its pixel cache at 256 MiB, and a
# 2048 x 16 000 image spills past that to a disk cache, which makes some
# operations take minutes. Give it the memory a user with such images would.
policy="/etc/ImageMagick-6/policy.xml"
if [ -f "$policy" ]; then
    mkdir -p magick
    sed -E 's/(name="(memory|map|disk)" value=)"[^"]*"/\1"8GiB"/; s/(name="area" value=)"[^"]*"/\1"1GP"/' \
        "$policy" > magick/policy.xml
    export MAGICK_CONFIGURE_PATH="$scratch/magick"
fi

# ---- Script lines for a headless run of the program ----------------------

past_title() { echo "key Enter"; }

# File > Load > Image > New, and NAME picked from the file list (sorted by
# name, short names only, as the program lists them).
load_new() {
    local name="$1" k=0 f
    printf 'click 24 8\nclick 24 8\nclick 24 8\nclick 24 8\n'
    for f in $(ls | grep -iE '^[^.]{1,8}\.pcx$' | LC_ALL=C sort); do
        [ "$f" = "$name" ] && break
        k=$((k + 1))
    done
    # The first Down selects the first file, each further one the next.
    for _ in $(seq 0 "$k"); do echo "key Down"; done
    printf 'key Enter\nidle 10\n'
}

# File > Save > Image, the entire image, saved as NAME (without .PCX).
save_entire() {
    printf 'click 24 8\nclick 80 8\nclick 24 8\nclick 60 8\nclick 28 8\ntype %s\nkey Enter\nidle 10\n' "$1"
}

# File > Exit > Yes: the run ends with exit code 0.
exit_yes() { printf 'click 20 8\nclick 180 8\nclick 20 8\n'; }

# ---- Recording rows ------------------------------------------------------

kinds=(); cases=(); labels=(); first=(); second=(); third=()
current_case=""
section() { kinds+=(section); cases+=("$current_case"); labels+=("$1"); first+=(""); second+=(""); third+=(""); }
whole_run() { kinds+=(whole); cases+=("$current_case"); labels+=("$1"); first+=("$2"); second+=("${3:-}"); third+=("${4:-}"); }
in_process() { kinds+=(inproc); cases+=("$current_case"); labels+=("$1"); first+=("$2"); second+=(""); third+=(""); }

case_files=()
if [ ${#wanted[@]} -eq 0 ]; then
    for f in "$here"/bench/cases/*.sh; do [ -e "$f" ] && case_files+=("$f"); done
else
    for c in "${wanted[@]}"; do case_files+=("$here/bench/cases/${c%.sh}.sh"); done
fi
for f in "${case_files[@]}"; do
    current_case="$(basename "$f" .sh)"
    section "$current_case"
    # shellcheck source=/dev/null
    source "$f"
done

# ---- Timing --------------------------------------------------------------

# Best wall time of a bash command over $runs runs, in seconds, or "failed".
best_time() {
    local command="$1"
    if ! bash -c "$command" >/dev/null 2>&1; then echo failed; return; fi  # also warms the cache
    if command -v hyperfine >/dev/null; then
        if hyperfine --shell bash --runs "$runs" --export-json t.json "$command" >/dev/null 2>&1; then
            python3 -c 'import json; print("%.4f" % min(json.load(open("t.json"))["results"][0]["times"]))'
        else
            echo failed
        fi
        return
    fi
    local best="" start end t
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        bash -c "$command" >/dev/null 2>&1 || { echo failed; return; }
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
        if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
    done
    echo "$best"
}

# "a / b" to two places, or a dash when either is missing.
ratio() {
    case "$1$2" in *failed*|*-*) echo "-"; return ;; esac
    [ -z "$1" ] || [ -z "$2" ] && { echo "-"; return; }
    awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}

# One run of bench_ops for every benchmark asked for, and BM_copy.
declare -A bench_ms=()
names=(BM_copy)
for i in "${!kinds[@]}"; do [ "${kinds[$i]}" = inproc ] && names+=("${first[$i]}"); done
if [ ${#names[@]} -gt 1 ]; then
    filter="^($(printf '%s\n' "${names[@]}" | sort -u | paste -sd '|'))\$"
    echo "Running bench_ops --benchmark_filter='$filter' ..." >&2
    "$BENCH_OPS" --benchmark_filter="$filter" --benchmark_repetitions="$runs" \
        --benchmark_format=json --benchmark_out=ops.json --benchmark_out_format=json >/dev/null
    # The best of the repetitions, as for the whole runs.
    while read -r name ms; do bench_ms[$name]=$ms; done < <(python3 - <<'EOF'
import json
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
best = {}
for b in json.load(open("ops.json"))["benchmarks"]:
    if b.get("run_type", "iteration") == "iteration" and "error_occurred" not in b:
        name = b.get("run_name", b["name"])
        t = b["real_time"] * scale[b["time_unit"]]
        best[name] = min(t, best.get(name, t))
for name, t in best.items():
    print(name, "%.3f" % t)
EOF
)
fi

have_im=0; command -v convert >/dev/null && have_im=1
have_nb=0; command -v pcxtoppm >/dev/null && have_nb=1

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo
echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') on ${cpu:-this machine}, best of $runs runs;"
echo "BM_copy (a plain copy of 2048 x 16 000 bytes) takes ${bench_ms[BM_copy]:-?} ms."

# Prints the rows of one section: the whole-process table, then the
# in-process one, each only when it has rows.
print_section() {
    local title="$1"; shift
    local rows=("$@") i t ours im nb
    echo
    echo "### $title"
    local whole=0 inproc=0
    for i in "${rows[@]}"; do
        [ "${kinds[$i]}" = whole ] && whole=1
        [ "${kinds[$i]}" = inproc ] && inproc=1
    done
    if [ $whole = 1 ]; then
        echo
        echo "| Whole process | Quillora (s) | ImageMagick (s) | ImageMagick / Quillora | netpbm (s) | netpbm / Quillora |"
        echo "|---|---:|---:|---:|---:|---:|"
        for i in "${rows[@]}"; do
            [ "${kinds[$i]}" = whole ] || continue
            echo "  timing: ${labels[$i]}" >&2
            ours=$(best_time "${first[$i]}")
            im="-"; nb="-"
            [ -n "${second[$i]}" ] && [ $have_im = 1 ] && im=$(best_time "${second[$i]}")
            [ -n "${third[$i]}" ] && [ $have_nb = 1 ] && nb=$(best_time "${third[$i]}")
            echo "| ${labels[$i]} | $ours | $im | $(ratio "$im" "$ours") | $nb | $(ratio "$nb" "$ours") |"
        done
    fi
    if [ $inproc = 1 ]; then
        echo
        echo "| In process | Benchmark | Time (ms) | Time / BM_copy |"
        echo "|---|---|---:|---:|"
        for i in "${rows[@]}"; do
            [ "${kinds[$i]}" = inproc ] || continue
            t="${bench_ms[${first[$i]}]:-failed}"
            echo "| ${labels[$i]} | \`${first[$i]}\` | $t | $(ratio "$t" "${bench_ms[BM_copy]:-}") |"
        done
    fi
}

# Sections in the order recorded; a section with no rows prints nothing.
title=""; members=()
flush() { [ ${#members[@]} -gt 0 ] && print_section "$title" "${members[@]}"; members=(); }
for i in "${!kinds[@]}"; do
    if [ "${kinds[$i]}" = section ]; then
        flush || true
        title="${labels[$i]}"
    else
        members+=("$i")
    fi
done
flush || true
