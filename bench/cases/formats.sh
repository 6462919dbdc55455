# Opening the colour images of today: a 2048 x 16 000 24-bit PCX (what
# ImageMagick writes for most images) and the same image as a PNG, opened
# in the editor (named at start) and converted to PGM, against ImageMagick
# and netpbm reading the same files and writing PGM. Sourced by
# bench/compare.sh (once, with the noise image); self-contained.

formats_rows() {
    section "Other image formats: 24-bit PCX and PNG"
    mkdir -p formats
    (
        cd formats
        cp ../DEFAULT.* ../DITHER.PRT .
        "$MAKE_NOISE" --realistic 2048 16000 GRAY.PCX GRAY.pgm
        # Three different planes: the picture, its negative, and it again
        # shifted, so that no colour is a gray.
        convert GRAY.pgm \( +clone -negate \) \( GRAY.pgm -roll +7+3 \) -combine -depth 8 ppm:RGB.ppm
        convert RGB.ppm PCX:RGB.PCX
        convert RGB.ppm -define png:compression-level=6 RGB.png
        printf 'key Enter\nclick 20 8\nclick 180 8\nclick 20 8\n' > exit.txt
    )
    local kind file peer_decode
    for kind in PCX PNG; do
        if [ "$kind" = PCX ]; then file=RGB.PCX peer_decode=pcxtoppm; else file=RGB.png peer_decode=pngtopnm; fi
        whole_run "Open a 2048 x 16 000 24-bit $kind in the editor" \
            "cd formats && \$QUILLORA --headless --script exit.txt $file" \
            "cd formats && convert $file -colorspace Gray PEER_OUTPUT.pgm" \
            "cd formats && $peer_decode $file | ppmtopgm > PEER_OUTPUT.pgm"
        whole_run "Convert a 2048 x 16 000 24-bit $kind to PGM" \
            "cd formats && \$QUILLORA --convert $file OUR_OUTPUT.pgm" \
            "cd formats && convert $file -colorspace Gray PEER_OUTPUT.pgm" \
            "cd formats && $peer_decode $file | ppmtopgm > PEER_OUTPUT.pgm"
    done
}

# Once, in the noise image's folder: the files are made here.
if [ "$IMAGE_KIND" = noise ]; then formats_rows; fi
