# PCX load and save, whole process and in process: the noise image (a scan
# has few runs), and a picture with smooth and textured areas at the largest
# size and at screen size. Sourced by bench/compare.sh.

section "PCX load and save"

script() { cat > "$1"; }

script startup.txt <<END
$(past_title)
$(exit_yes)
END
script load_noise.txt <<END
$(past_title)
$(load_new NOISE.PCX)
$(exit_yes)
END
script save_noise.txt <<END
$(past_title)
$(load_new NOISE.PCX)
$(save_entire OUT)
$(exit_yes)
END

# The picture, one folder per size so each file is the only one listed.
for size in 2048x16000 640x480; do
    mkdir -p "picture_$size"
    (
        cd "picture_$size"
        cp ../DEFAULT.* ../DITHER.PRT .
        "$MAKE_NOISE" --picture "${size%x*}" "${size#*x}" IMAGE.PCX IMAGE.pgm
        cp IMAGE.PCX OUT.PCX
        script load.txt <<END
$(past_title)
$(load_new IMAGE.PCX)
$(exit_yes)
END
        script save.txt <<END
$(past_title)
$(load_new IMAGE.PCX)
$(save_entire OUT)
$(exit_yes)
END
    )
done

whole_run "Start and exit, no image" '$QUILLORA --headless --script startup.txt' "" ""
whole_run "Load 2048 x 16 000 noise" \
    '$QUILLORA --headless --script load_noise.txt' \
    'convert NOISE.PCX null:' \
    'pcxtoppm NOISE.PCX > /dev/null'
whole_run "Load + save 2048 x 16 000 noise" \
    '$QUILLORA --headless --script save_noise.txt' \
    'convert NOISE.PCX PEER_OUTPUT.PCX' \
    'pcxtoppm NOISE.PCX | ppmtopcx -8bit > PEER_OUTPUT.PCX'
for size in 2048x16000 640x480; do
    shown="${size/x/ x }"
    [ "$size" = 2048x16000 ] && shown="2048 x 16 000"
    whole_run "Load $shown picture" \
        "cd picture_$size && \$QUILLORA --headless --script load.txt" \
        "convert picture_$size/IMAGE.PCX null:" \
        "pcxtoppm picture_$size/IMAGE.PCX > /dev/null"
    whole_run "Load + save $shown picture" \
        "cd picture_$size && \$QUILLORA --headless --script save.txt" \
        "convert picture_$size/IMAGE.PCX PEER_OUTPUT.PCX" \
        "pcxtoppm picture_$size/IMAGE.PCX | ppmtopcx -8bit > PEER_OUTPUT.PCX"
done
# Start-up probes and zeroes the whole store; a small one shows what that
# costs on a small image.
whole_run "Load + save 640 x 480 picture, 1024 KB store" \
    'cd picture_640x480 && $QUILLORA --memory 1024 --headless --script save.txt' "" ""

in_process "Copy every row through the store" BM_store_copy
in_process "Load: the noise file read, decoded, into the store" BM_pcx_load
in_process "Decode: the encoded bytes in memory, into the store" BM_pcx_decode
in_process "Encode: every row from the store, to /dev/null" BM_pcx_encode
in_process "Save without the sync: a new file, closed" BM_pcx_save_unsynced
in_process "Save: temporary file, synced, renamed" BM_pcx_save
