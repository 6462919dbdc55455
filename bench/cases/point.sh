# Point operations and the histogram on each 2048 x 16 000 image: whole
# runs (load, operation on the entire image, save) against the nearest
# ImageMagick and netpbm commands, and each operation inside the process
# against a plain copy. Sourced by bench/compare.sh.

section "Point operations and histogram"

# Keys that pick item n of the menu shown.
pick() { local i; for i in $(seq "$1"); do echo "key Right"; done; echo "key Enter"; }
# Edit > Data from the main menu.
data_menu() { pick 3; pick 1; }
# Entire_Image, Yes; then the row polls of the operation pass before the two
# Escs that lead back to the main menu.
entire_and_back() { pick 1; pick 1; printf 'idle 17000\nkey Esc\nkey Esc\n'; }
# The slider (starting at 128) moved n steps right, then accepted.
slider_right() { local i; for i in $(seq "$1"); do echo "key Right"; done; echo "key Enter"; }

point_script() {  # NAME, then the keys from the Data menu to the operation
    local name="$1"; shift
    {
        past_title
        load_new IMAGE.PCX
        data_menu
        printf '%s\n' "$@"
        entire_and_back
        save_entire OUT
        exit_yes
    } > "$name"
}

point_script negative.txt "$(pick 1)"
point_script insert.txt "$(pick 3)" "$(slider_right 3)"
point_script bitand.txt "$(pick 4)" "$(slider_right 3)"
point_script bitor.txt "$(pick 5)" "$(slider_right 3)"
point_script remap.txt "$(pick 2)" "$(pick 1)"
point_script equalize.txt "$(pick 6)"
{
    past_title
    load_new IMAGE.PCX
    pick 4; pick 1; pick 1; pick 1   # Analyze > Histogram > Entire_Image > Yes
    printf 'key Esc\n'
    exit_yes
} > histogram.txt

whole_run "Negative" '$QUILLORA --headless --script negative.txt' \
    'convert IMAGE.pgm -negate PEER_OUTPUT.pgm' 'pnminvert IMAGE.pgm > PEER_OUTPUT.pgm' \
    'vips invert IMAGE.pgm PEER_OUTPUT.pgm'
whole_run "Insert" '$QUILLORA --headless --script insert.txt' \
    'convert IMAGE.pgm -evaluate set 124 PEER_OUTPUT.pgm' ""
whole_run "BitAND" '$QUILLORA --headless --script bitand.txt' \
    'convert IMAGE.pgm -evaluate and 131 PEER_OUTPUT.pgm' 'pamfunc -andmask=0x83 IMAGE.pgm > PEER_OUTPUT.pgm'
whole_run "BitOR" '$QUILLORA --headless --script bitor.txt' \
    'convert IMAGE.pgm -evaluate or 131 PEER_OUTPUT.pgm' 'pamfunc -ormask=0x83 IMAGE.pgm > PEER_OUTPUT.pgm'
whole_run "Remap_Gray (identity curve)" '$QUILLORA --headless --script remap.txt' \
    'convert IMAGE.pgm \( -size 1x256 gradient: -rotate 90 \) -clut PEER_OUTPUT.pgm' ""
whole_run "Equalize" '$QUILLORA --headless --script equalize.txt' \
    'convert IMAGE.pgm -equalize PEER_OUTPUT.pgm' 'pnmhisteq IMAGE.pgm > PEER_OUTPUT.pgm' \
    'vips hist_equal IMAGE.pgm PEER_OUTPUT.pgm'
whole_run "Histogram (load, count, no save)" '$QUILLORA --headless --script histogram.txt' \
    'convert IMAGE.pgm -format %c histogram:info:- > PEER_OUTPUT.txt' \
    'pgmhist IMAGE.pgm > PEER_OUTPUT.txt' \
    'vips hist_find IMAGE.pgm PEER_OUTPUT.v'

in_process "Negative" BM_Negative
in_process "Insert" BM_Insert
in_process "BitAND" BM_BitAND
in_process "BitOR" BM_BitOR
in_process "Remap_Gray" BM_RemapGray
in_process "Equalize (histogram and mapping)" BM_Equalize
in_process "Histogram" BM_Histogram
