# Edit > Position and Edit > Size on each 2048 x 16 000 image: whole
# runs (load, the command, save) against ImageMagick and netpbm on the same
# pixels, and each operation inside the process against a plain copy.
# Sourced by bench/compare.sh.

section "Rotate, mirror, copy, resize and reduce"

# Menu item n from the first: n times Right, then Enter.
pick() {
    local i
    for ((i = 0; i < $1; i++)); do echo "key Right"; done
    echo "key Enter"
}
# From the main menu: Edit > Position (or Size), item n.
position_item() { pick 3; pick 4; pick "$1"; }
size_item() { pick 3; pick 3; pick "$1"; }
# An operation polls the keyboard between every two rows; the idle polls keep
# the next script line from reaching it before it ends.
after_run() { echo "idle 30000"; echo "key Esc"; echo "key Esc"; }
# The entire image, Yes.
entire_yes() { pick 1; pick 1; }
# A rectangle dragged over the window (screen pixels) and accepted, then
# its corner (new size, or moved copy) taken to X2 Y2 and accepted, Yes.
drag_then_corner() {
    printf 'drag %s %s %s %s\nclick %s %s right\n' "$1" "$2" "$3" "$4" "$3" "$4"
    printf 'idle 1\nmove %s %s\nidle 3\nclick %s %s right\n' "$5" "$6" "$5" "$6"
    pick 1
}

run_script() {
    local name="$1"
    shift
    {
        past_title
        load_new IMAGE.PCX
        "$@"
        after_run
        save_entire OUT
        exit_yes
    } > "$name"
}

run_script rotate.txt eval 'position_item 1; entire_yes'
run_script mirror.txt eval 'position_item 2; entire_yes'
# The whole window (592 x 383) copied one row down.
run_script copy.txt eval 'position_item 3; drag_then_corner 24 68 615 450 615 451'
# The window's top left quarter doubled to the whole window, and the whole
# window halved.
run_script resize_double.txt eval 'size_item 1; drag_then_corner 24 68 319 259 615 451'
run_script resize_half.txt eval 'size_item 1; drag_then_corner 24 68 615 451 319 259'
# Both sliders at their first value, 8/16 (50 %).
run_script reduce.txt eval 'size_item 2; echo "key Enter"; echo "key Enter"; pick 1'

whole_run "Rotate 180 degrees" \
    '$QUILLORA --headless --script rotate.txt' \
    'convert IMAGE.pgm -rotate 180 PEER_OUTPUT.pgm' \
    'pamflip -r180 IMAGE.pgm > PEER_OUTPUT.pgm' \
    'vips rot IMAGE.pgm PEER_OUTPUT.pgm d180'
whole_run "Mirror left to right" \
    '$QUILLORA --headless --script mirror.txt' \
    'convert IMAGE.pgm -flop PEER_OUTPUT.pgm' \
    'pamflip -lr IMAGE.pgm > PEER_OUTPUT.pgm' \
    'vips flip IMAGE.pgm PEER_OUTPUT.pgm horizontal'
whole_run "Reduce_All to 8/16 both ways" \
    '$QUILLORA --headless --script reduce.txt' \
    'convert IMAGE.pgm -resize 50% PEER_OUTPUT.pgm' \
    'pamscale 0.5 IMAGE.pgm > PEER_OUTPUT.pgm' \
    'vips subsample IMAGE.pgm PEER_OUTPUT.pgm 2 2'
whole_run "Copy the 592 x 383 window one row down" \
    '$QUILLORA --headless --script copy.txt' "" ""
whole_run "Resize_Area 296 x 192 to 592 x 384" \
    '$QUILLORA --headless --script resize_double.txt' "" ""
whole_run "Resize_Area 592 x 384 to 296 x 192" \
    '$QUILLORA --headless --script resize_half.txt' "" ""

in_process "Rotate the image" BM_Rotate
in_process "Mirror the image" BM_Mirror
in_process "XORCopy the image one row down" BM_Copy
in_process "Resize_Area: top left quarter doubled" BM_Resize_double
in_process "Resize_Area: the image halved" BM_Resize_half
in_process "Reduce_All at 8/16 both ways" BM_Reduce_All
