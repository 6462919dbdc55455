#!/usr/bin/env bash
# Builds Quillora and starts it in a working folder.
#   ./run.sh [OPTIONS] [FOLDER [FILE.PCX]]
#   ./run.sh [OPTIONS] FILE.PCX
# FOLDER defaults to ~/quillora; the five default files and the sample images
# are copied in when they are not there yet (quillora --init). FILE.PCX (any
# image the program reads), a path from the current folder, is opened at
# start; named alone, it opens in the default folder. OPTIONS go to the
# program and may come before or after FOLDER (./run.sh --help lists them).
# JOBS=N builds with at most N jobs (default: every core).
# --print-preview JOB OUT and --convert IN OUT run the program on those files
# in the current folder, and prepare no working folder.
# QUILLORA_BINARY=PATH runs that program instead of building one.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
    cat <<'EOF'
usage: ./run.sh [OPTIONS] [FOLDER [FILE.PCX]]
       ./run.sh [OPTIONS] FILE.PCX
  FOLDER    the working folder (default ~/quillora); the default files and the
            sample images are copied in when missing, nothing is replaced
  FILE.PCX  an image to open at start (any kind the program reads), a path
            from the current folder; alone, it opens in the default folder
Relative paths given to --script, --screenshot and --printer are taken in
FOLDER; --print-preview JOB OUT and --convert IN OUT work in the current
folder and prepare no working folder. The program's own options:
EOF
}

# The program first: its own --help says which options take a value.
if [ -n "${QUILLORA_BINARY:-}" ]; then
    program="$QUILLORA_BINARY"
else
    source "$here/scripts/packages.sh"
    install_missing_packages "${BUILD_PACKAGES[@]}"
    build="$here/build/release"
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLORA_TESTS=OFF >/dev/null
    # Every core unless JOBS says otherwise (as test.sh); quiet when there
    # is nothing to rebuild (ninja's check of the source folders and its
    # "no work to do" are left out).
    cmake --build "$build" -j "${JOBS:-$(nproc)}" --target quillora samples |
        { grep --line-buffered -v -e '^ninja: no work to do\.$' -e '^\[0/[0-9]*\] Re-checking globbed directories' || true; }
    program="$build/quillora"
fi

# Options that take a value, so that the value is not taken for FOLDER: the
# lines of the program's --help that name an option and then its value.
mapfile -t valued < <("$program" --help 2>/dev/null |
    sed -n "s/^  *\(--[a-z][a-z-]*\) [A-Za-z'|].*/\1/p" | sort -u)
takes_value() {
    local o
    for o in "${valued[@]}"; do [ "$1" = "$o" ] && return 0; done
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
# One argument that is a file, not a folder: the image, opened in the
# default working folder.
if [ ${#positional[@]} -eq 1 ] && [ -e "${positional[0]}" ] && [ ! -d "${positional[0]}" ]; then
    positional=("$HOME/quillora" "${positional[0]}")
fi

# Help and version need the program only, no working folder.
if [ -n "$info" ]; then
    [ "$info" = "--version" ] || usage
    exec "$program" "$info"
fi
# So do the batch commands, which work on the files named, where we are
# (with the options given, such as --to).
if [ ${#batch[@]} -gt 0 ]; then exec "$program" "${options[@]}" "${batch[@]}"; fi

folder="${positional[0]:-$HOME/quillora}"
image=()
if [ ${#positional[@]} -gt 1 ]; then image=(-- "$(realpath -m -- "${positional[1]}")"); fi

# Says only what it copied; what was there already stays as it is.
copied="$("$program" --init "$folder")"
grep '^copied' <<<"$copied" || true

cd "$folder"
exec "$program" "${options[@]}" "${image[@]}"
