#!/usr/bin/env bash
# Builds Quillora and starts it in a working folder.
#   ./run.sh [OPTIONS] [FOLDER [FILE.PCX]]
# FOLDER defaults to ~/quillora; the five default files and the sample images
# are copied in when they are not there yet (quillora --init). FILE.PCX, a
# path from the current folder, is opened at start. OPTIONS go to the program
# and may come before or after FOLDER (./run.sh --help lists them).
# --print-preview JOB OUT and --convert IN OUT run the program on those files
# in the current folder, and prepare no working folder.
# QUILLORA_BINARY=PATH runs that program instead of building one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
    cat <<'EOF'
usage: ./run.sh [OPTIONS] [FOLDER [FILE.PCX]]
  FOLDER    the working folder (default ~/quillora); the default files and the
            sample images are copied in when missing, nothing is replaced
  FILE.PCX  an image to open at start, a path from the current folder
Relative paths given to --script, --screenshot and --printer are taken in
FOLDER; --print-preview JOB OUT and --convert IN OUT work in the current
folder and prepare no working folder. The program's own options:
EOF
}

# Options that take a value, so that the value is not taken for FOLDER.
takes_value() {
    case "$1" in --script | --screenshot | --scale | --memory | --printer) return 0 ;; esac
    return 1
}

options=()
positional=()
info=""
batch=()
while [ $# -gt 0 ]; do
    case "$1" in
        -h | --help | --version) info="$1" ;;
        --print-preview | --convert)
            # Two files, named from the current folder (the program says so
            # when they are missing).
            batch=("$1")
            for _ in 1 2; do
                if [ $# -gt 1 ]; then batch+=("$2"); shift; fi
            done
            ;;
        --) shift; positional+=("$@"); break ;;
        -*)
            options+=("$1")
            if takes_value "$1" && [ $# -gt 1 ]; then options+=("$2"); shift; fi
            ;;
        *) positional+=("$1") ;;
    esac
    shift
done
if [ ${#positional[@]} -gt 2 ]; then
    usage >&2
    exit 2
fi

if [ -n "${QUILLORA_BINARY:-}" ]; then
    program="$QUILLORA_BINARY"
else
    source "$here/scripts/packages.sh"
    install_missing_packages "${BUILD_PACKAGES[@]}"
    build="$here/build/release"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_TESTS=OFF >/dev/null
    cmake --build "$build" --target quillora samples
    program="$build/quillora"
fi

# Help and version need the program only, no working folder.
if [ -n "$info" ]; then
    [ "$info" = "--version" ] || usage
    exec "$program" "$info"
fi
# So do the batch commands, which work on the files named, where we are.
if [ ${#batch[@]} -gt 0 ]; then exec "$program" "${batch[@]}"; fi

folder="${positional[0]:-$HOME/quillora}"
image=()
if [ ${#positional[@]} -gt 1 ]; then image=(-- "$(realpath -m -- "${positional[1]}")"); fi

# Says only what it copied; what was there already stays as it is.
copied="$("$program" --init "$folder")"
grep '^copied' <<<"$copied" || true

cd "$folder"
exec "$program" "${options[@]}" "${image[@]}"
