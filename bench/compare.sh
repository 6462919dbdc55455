#!/usr/bin/env bash
# Every speed comparison in one run, printed as Markdown tables that paste
# into docs/performance.md.
#   bench/compare.sh [BUILD_DIR] [RUNS] [CASE ...]
# BUILD_DIR defaults to build/bench (configured here: Release,
# QUILLORA_BENCH=ON); RUNS (default 7) is the number of timed runs of each
# command. CASE names pick case files from bench/cases/ (default: all, in
# name order); the CASE "sizes" adds the rows at size of bench/size_rows.py
# (realistic images of $COMPARE_SIZES, default 2048x2048 8000x8000
# 20000x20000, against vips, netpbm and ImageMagick, with peak memory, and
# the time per pixel at each size); "sizes" alone runs only those.
# COMPARE_THREADS="1 2 4 8" also runs each of our whole-process commands
# with QUILLORA_THREADS at each count, in the same turns, for a table of the
# default threads against fixed counts.
#
# Three images of 2048 x 16 000, each in its own scratch folder as
# IMAGE.PCX and IMAGE.pgm (the same pixels, for the peers):
#   noise      every pixel independent (a scan's rows have few runs)
#   realistic  a smooth gradient with lines of text and mild noise
#   dithered   the realistic image through a 4 x 4 ordered screen: black and
#              white in runs of one and two pixels, as a dither leaves it
# Each case file is sourced once in each folder ($IMAGE_KIND says which)
# and records its rows with
#   whole_run LABEL OURS IMAGEMAGICK NETPBM [VIPS]
#       commands run with bash in that folder; "" where a peer has no such
#       operation. After one warm-up run of each, the commands run RUNS
#       times in turn (ours, ImageMagick, netpbm, vips, ours, ...); the table
#       shows the median time of each and peer / ours (above 1: we are
#       faster) as the ratio of the medians, with the lowest and highest
#       ratio of one turn's runs.
#   in_process LABEL BENCHMARK_NAME
#       a Google Benchmark of bench_ops (the median of RUNS repetitions),
#       with its time over the median of BM_copy (a plain copy of the
#       image's bytes). Recorded once, with the noise image, unless the
#       name ends in /$IMAGE_KIND (the benchmark exists for each image).
#   section TITLE
#       optional: starts a table of its own under TITLE (the default title
#       is the case file's name).
# Each folder also holds OUT.PCX and the five default files. $QUILLORA is
# the program; the functions past_title, load_new NAME, save_entire NAME
# and exit_yes print the script lines for a headless run (see
# bench/cases/pcx.sh). Peers should write files whose names are longer than
# 8 + 3 characters (PEER_OUTPUT.PCX), so that they never show in the
# program's file list.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build/bench}")"
runs="${2:-7}"
shift $(( $# > 2 ? 2 : $# ))
wanted=()
do_sizes=0
for c in "$@"; do
    if [ "$c" = sizes ]; then do_sizes=1; else wanted+=("$c"); fi
done
sizes_only=$(( do_sizes && ${#wanted[@]} == 0 ))

source "$here/scripts/packages.sh"
install_missing_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev imagemagick netpbm libvips-tools python3

echo "Building $build (Release, benchmarks) ..." >&2
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_BENCH=ON \
    -DQUILLORA_TESTS=OFF >/dev/null
cmake --build "$build" --target quillora bench_ops make_noise >/dev/null
export QUILLORA="$build/quillora"
# The instruction forms the program runs in (QUILLORA_FORMS caps them), for
# the tables' notes.
export QUILLORA_FORMS_LINE="$("$QUILLORA" --version | sed -n 's/^forms: //p')"
BENCH_OPS="$build/bench/bench_ops"
MAKE_NOISE="$build/bench/make_noise"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
kinds_of_image=(noise realistic dithered)
for kind in "${kinds_of_image[@]}"; do
    mkdir -p "$scratch/$kind"
    (
        cd "$scratch/$kind"
        "$MAKE_NOISE" --"$kind" 2048 16000 IMAGE.PCX IMAGE.pgm
        # Present from the start, so that the program's file list does not
        # change once the first save has written it.
        cp IMAGE.PCX OUT.PCX
        for f in DEFAULT.MAP DEFAULT.AVG DEFAULT.THR DITHER.PRT DEFAULT.FIL; do cp "$here/data/$f" .; done
    )
done
# Debian's ImageMagick policy caps its pixel cache at 256 MiB, and a
# 2048 x 16 000 image spills past that to a disk cache, which makes some
# operations take minutes. `-limit memory` cannot raise a policy's maximum;
# a policy file of our own, found through MAGICK_CONFIGURE_PATH, gives it
# the memory a user with such images would.
policy="/etc/ImageMagick-6/policy.xml"
if [ -f "$policy" ]; then
    mkdir -p "$scratch/magick"
    # Debian also caps the width and height at 16K pixels, below the images
    # of the rows at size.
    sed -E 's/(name="(memory|map|disk)" value=)"[^"]*"/\1"8GiB"/; s/(name="area" value=)"[^"]*"/\1"1GP"/;
            s/(name="(width|height)" value=)"[^"]*"/\1"64KP"/' \
        "$policy" > "$scratch/magick/policy.xml"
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

# One line per row, fields separated by tabs: kind, section, image, folder,
# label, and the commands or the benchmark's name.
rows="$scratch/rows.tsv"
: > "$rows"
current_section=""
record() { local IFS=$'\t'; printf '%s\n' "$*" >> "$rows"; }
section() { current_section="$1"; }
whole_run() { record whole "$current_section" "$IMAGE_KIND" "$PWD" "$1" "$2" "${3:-}" "${4:-}" "${5:-}"; }
in_process() {
    if [ "$IMAGE_KIND" = noise ] || [[ "$2" == */"$IMAGE_KIND" ]]; then
        record inproc "$current_section" "$IMAGE_KIND" "$PWD" "$1" "$2" "" "" ""
    fi
}

case_files=()
if [ "$sizes_only" = 1 ]; then
    :
elif [ ${#wanted[@]} -eq 0 ]; then
    for f in "$here"/bench/cases/*.sh; do [ -e "$f" ] && case_files+=("$f"); done
else
    for c in "${wanted[@]}"; do case_files+=("$here/bench/cases/${c%.sh}.sh"); done
fi
for f in "${case_files[@]}"; do
    for IMAGE_KIND in "${kinds_of_image[@]}"; do
        cd "$scratch/$IMAGE_KIND"
        current_section="$(basename "$f" .sh)"
        # shellcheck source=/dev/null
        source "$f"
    done
done
cd "$scratch"

# ---- Timing and the tables -----------------------------------------------

have_im=0; command -v convert >/dev/null && have_im=1
have_nb=0; command -v pcxtoppm >/dev/null && have_nb=1
have_vips=0; command -v vips >/dev/null && have_vips=1
if [ "$sizes_only" = 0 ]; then
    python3 "$here/bench/run_rows.py" "$rows" "$runs" "$BENCH_OPS" "$have_im" "$have_nb" "$have_vips"
fi
if [ "$do_sizes" = 1 ]; then
    # shellcheck disable=SC2086
    python3 "$here/bench/size_rows.py" "$QUILLORA" "$MAKE_NOISE" "$scratch" "$runs" \
        ${COMPARE_SIZES:-2048x2048 8000x8000 20000x20000}
fi
