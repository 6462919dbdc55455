#!/usr/bin/env bash
# Builds Quillora and starts it in a working folder.
#   ./run.sh [FOLDER] [OPTIONS...]
# FOLDER defaults to ~/quillora; it receives the five default files and the
# sample images when they are not there yet. OPTIONS go to the program
# (see ./run.sh --help).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/packages.sh"

folder="$HOME/quillora"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    folder="$1"
    shift
fi

install_missing_packages "${BUILD_PACKAGES[@]}"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_TESTS=OFF >/dev/null
cmake --build "$build" --target quillora make_samples

mkdir -p "$folder"
for f in DEFAULT.MAP DEFAULT.AVG DEFAULT.THR DITHER.PRT DEFAULT.FIL; do
    [ -e "$folder/$f" ] || cp "$here/data/$f" "$folder/$f"
done
"$build/make_samples" --missing-only "$folder"

cd "$folder"
exec "$build/quillora" "$@"
