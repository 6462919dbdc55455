#!/bin/sh
# Sharpens every PCX image of a working folder with sharpen.txt and renames
# each result after its source: scan1.pcx becomes scan1-sharp.pcx.
#   sharpen_all.sh FOLDER [PROGRAM]
# PROGRAM is the quillora to run (default: quillora on the PATH). Results of
# an earlier run (*-sharp.pcx) are not sharpened again but replaced; the loop
# stops at the first image the program fails on.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: sharpen_all.sh FOLDER [PROGRAM]" >&2
    exit 2
fi
program=${2:-quillora}
case $program in
    */*) program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;;
esac
script=$(cd "$(dirname "$0")" && pwd)/sharpen.txt
cd "$1"
# The batch script saves as SHARP.PCX: an image of that name would be lost.
if [ -e SHARP.PCX ]; then
    echo "sharpen_all.sh: $1/SHARP.PCX exists; move it away first" >&2
    exit 1
fi
for image in *.[pP][cC][xX]; do
    [ -f "$image" ] || continue
    case $image in
        *-sharp.[pP][cC][xX]) continue ;;
    esac
    code=0
    "$program" --headless --script "$script" -- "$image" || code=$?
    if [ "$code" -ne 0 ] || [ ! -f SHARP.PCX ]; then
        echo "sharpen_all.sh: $image: the program ended with code $code" >&2
        exit 1
    fi
    mv SHARP.PCX "${image%.*}-sharp.pcx"
    echo "$image -> ${image%.*}-sharp.pcx"
done
