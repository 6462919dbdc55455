#!/bin/sh
# Sharpens every PCX image of a working folder with sharpen.txt and writes
# each result under its source's own name into the subfolder sharp/ of the
# folder: scan1.pcx becomes sharp/scan1.pcx, which File > Load lists when
# sharp/ is the working folder (it holds no default files of its own).
#   sharpen_all.sh FOLDER [PROGRAM]
# PROGRAM is the quillora to run: by default the one ./run.sh built, else
# quillora on the PATH. A result that is there already is never replaced:
# that image is skipped and the run ends with code 1. The loop stops at the
# first image the program fails on.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: sharpen_all.sh FOLDER [PROGRAM]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
built="$here/../../build/release/quillora"
if [ $# -eq 2 ]; then
    program=$2
elif [ -x "$built" ]; then
    program=$built
elif command -v quillora >/dev/null 2>&1; then
    program=quillora
else
    echo "sharpen_all.sh: no quillora found: build it with ./run.sh, or name it as PROGRAM" >&2
    exit 2
fi
case $program in
    */*) program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;;
esac
script="$here/sharpen.txt"
cd "$1"
# The batch script saves as SHARP.PCX: an image of that name would be lost.
if [ -e SHARP.PCX ]; then
    echo "sharpen_all.sh: $1/SHARP.PCX exists; move it away first" >&2
    exit 1
fi
mkdir -p sharp
refused=0
# Only the images of the folder itself: sharp/ is not read again.
for image in *.[pP][cC][xX]; do
    [ -f "$image" ] || continue
    if [ -e "sharp/$image" ] || [ -L "sharp/$image" ]; then
        echo "sharpen_all.sh: sharp/$image exists; not replaced" >&2
        refused=1
        continue
    fi
    code=0
    "$program" --headless --script "$script" -- "$image" || code=$?
    if [ "$code" -ne 0 ] || [ ! -f SHARP.PCX ]; then
        echo "sharpen_all.sh: $image: the program ended with code $code" >&2
        exit 1
    fi
    mv SHARP.PCX "sharp/$image"
    echo "$image -> sharp/$image"
done
exit "$refused"
