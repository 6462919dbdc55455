# PCX load and save, whole process and in process, on each image: the
# noise (few runs), the realistic picture and the dithered one (short runs
# everywhere). Sourced by bench/compare.sh in each image's folder. vips
# reads no PCX: it loads the same pixels as PGM (the load row's vips
# command reads every pixel for their mean).

section "PCX load and save"

script() { cat > "$1"; }

script startup.txt <<END
$(past_title)
$(exit_yes)
END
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

if [ "$IMAGE_KIND" = noise ]; then
    whole_run "Start and exit, no image" '$QUILLORA --headless --script startup.txt' "" ""
fi
whole_run "Load" \
    '$QUILLORA --headless --script load.txt' \
    'convert IMAGE.PCX null:' \
    'pcxtoppm IMAGE.PCX > /dev/null' \
    'vips avg IMAGE.pgm > /dev/null'
whole_run "Load + save" \
    '$QUILLORA --headless --script save.txt' \
    'convert IMAGE.PCX PEER_OUTPUT.PCX' \
    'pcxtoppm IMAGE.PCX | ppmtopcx -8bit > PEER_OUTPUT.PCX' \
    'vips copy IMAGE.pgm PEER_OUTPUT.pgm'

in_process "Copy every row through the store" BM_store_copy
in_process "Load: the file read, decoded, into the store" "BM_pcx_load/$IMAGE_KIND"
in_process "Decode: the encoded bytes in memory, into the store" "BM_pcx_decode/$IMAGE_KIND"
in_process "Encode: every row from the store, to /dev/null" "BM_pcx_encode/$IMAGE_KIND"
in_process "Save without the sync: a new file, closed" "BM_pcx_save_unsynced/$IMAGE_KIND"
in_process "Save: temporary file, synced, renamed" "BM_pcx_save/$IMAGE_KIND"
