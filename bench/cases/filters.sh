# Neighbourhood filters and spot cleaning on each 2048 x 16 000 image:
# whole runs (load, filter the entire image, save) against the nearest
# ImageMagick and netpbm commands, and each filter inside the process against
# a plain copy. Sourced by bench/compare.sh.

section "Neighbourhood filters and spots"

# Menu item n from the line shown: n times Right, then Enter.
filter_item() { for _ in $(seq "$1"); do echo "key Right"; done; echo "key Enter"; }

# A headless run: load the image, Edit > Filter, the given menu keys, the
# entire image, Yes; the filter polls Esc once a row, so the script idles
# until it is done; then back to the main menu, save, exit.
filter_script() {
    local file="$1"
    shift
    {
        past_title
        load_new IMAGE.PCX
        filter_item 3   # Edit
        filter_item 2   # Filter
        printf '%s\n' "$@"
        filter_item 1   # Entire_Image
        filter_item 1   # Yes
        echo "idle 20000"
        echo "key Esc"
        echo "key Esc"
        save_entire OUT
        exit_yes
    } > "$file"
}

# Sharpen, Blur and User_Filter at strength 10 divide by 19.
filter_script sharpen.txt "$(filter_item 1)" "key Enter"
filter_script blur.txt "$(filter_item 2)" "key Enter"
filter_script user_filter.txt "$(filter_item 8)" "key Enter"   # DEFAULT.FIL: the sharpen kernel
filter_script average.txt "$(filter_item 6)"
filter_script black_white.txt "$(filter_item 3)" "$(filter_item 1)"
filter_script gradient.txt "$(filter_item 7)" "$(filter_item 1)"
filter_script gradient_cell.txt "$(filter_item 7)" "$(filter_item 2)"
filter_script gradient_bw.txt "$(filter_item 7)" "$(filter_item 3)" "key Enter"   # threshold 32
# The spot filters report their count and wait for a key.
filter_script spot_remove.txt "$(filter_item 4)" "$(filter_item 1)"
sed -i 's/^idle 20000$/idle 20000\nkey Enter/' spot_remove.txt
filter_script spot_fill.txt "$(filter_item 5)" "$(filter_item 1)"
sed -i 's/^idle 20000$/idle 20000\nkey Enter/' spot_fill.txt

run_ours() { echo "\$QUILLORA --headless --script $1"; }

# p + (8p - neighbours) / 19 is the kernel -1 .. 27 .. -1 over 19; Blur is
# 1 .. 11 .. 1 over 19.
SHARPEN_IM="3x3: -0.0526316,-0.0526316,-0.0526316,-0.0526316,1.4210526,-0.0526316,-0.0526316,-0.0526316,-0.0526316"
BLUR_IM="3x3: 0.0526316,0.0526316,0.0526316,0.0526316,0.5789474,0.0526316,0.0526316,0.0526316,0.0526316"
# The same kernels as vips integer masks (width height scale offset, then
# the rows), and the 3 x 3 mean.
printf '3 3 19 0\n-1 -1 -1\n-1 27 -1\n-1 -1 -1\n' > sharpen.mat
printf '3 3 19 0\n1 1 1\n1 11 1\n1 1 1\n' > blur.mat
printf '3 3 9 0\n1 1 1\n1 1 1\n1 1 1\n' > average.mat

whole_run "Sharpen" "$(run_ours sharpen.txt)" \
    "convert IMAGE.pgm -morphology Convolve '$SHARPEN_IM' PEER_OUTPUT.pgm" \
    "pnmconvol -matrix='-1,-1,-1;-1,27,-1;-1,-1,-1' -normalize IMAGE.pgm > PEER_OUTPUT.pgm" \
    "vips conv IMAGE.pgm PEER_OUTPUT.pgm sharpen.mat --precision integer"
whole_run "Blur" "$(run_ours blur.txt)" \
    "convert IMAGE.pgm -morphology Convolve '$BLUR_IM' PEER_OUTPUT.pgm" \
    "pnmconvol -matrix='1,1,1;1,11,1;1,1,1' -normalize IMAGE.pgm > PEER_OUTPUT.pgm" \
    "vips conv IMAGE.pgm PEER_OUTPUT.pgm blur.mat --precision integer"
whole_run "User_Filter (3 x 3 kernel)" "$(run_ours user_filter.txt)" \
    "convert IMAGE.pgm -morphology Convolve '$SHARPEN_IM' PEER_OUTPUT.pgm" \
    "pnmconvol -matrix='-1,-1,-1;-1,27,-1;-1,-1,-1' -normalize IMAGE.pgm > PEER_OUTPUT.pgm"
whole_run "Average (3 x 3 mean)" "$(run_ours average.txt)" \
    "convert IMAGE.pgm -statistic Mean 3x3 PEER_OUTPUT.pgm" \
    "pnmconvol -matrix='1,1,1;1,1,1;1,1,1' -normalize IMAGE.pgm > PEER_OUTPUT.pgm" \
    "vips conv IMAGE.pgm PEER_OUTPUT.pgm average.mat --precision integer"
whole_run "Black_White (5 x 5 mean)" "$(run_ours black_white.txt)" \
    "convert IMAGE.pgm -lat 5x5 PEER_OUTPUT.pgm" \
    "pamthreshold -local=5x5 IMAGE.pgm > PEER_OUTPUT.pbm"
whole_run "Edge: Gradient" "$(run_ours gradient.txt)" \
    "convert IMAGE.pgm -edge 1 PEER_OUTPUT.pgm" \
    "pamedge IMAGE.pgm > PEER_OUTPUT.pgm 2>/dev/null"
whole_run "Edge: Gradient+Cell" "$(run_ours gradient_cell.txt)" "" ""
whole_run "Edge: Gradient+BW_Threshold" "$(run_ours gradient_bw.txt)" \
    "convert IMAGE.pgm -edge 1 -threshold 12.5% PEER_OUTPUT.pgm" \
    "pamedge IMAGE.pgm 2>/dev/null | pamthreshold -simple -threshold=0.125 > PEER_OUTPUT.pbm"
whole_run "SpotRemove" "$(run_ours spot_remove.txt)" "" \
    "pgmtopbm -threshold IMAGE.pgm | pbmclean > PEER_OUTPUT.pbm"
whole_run "SpotFill" "$(run_ours spot_fill.txt)" "" \
    "pgmtopbm -threshold IMAGE.pgm | pbmclean > PEER_OUTPUT.pbm"

in_process "Sharpen" BM_Sharpen
in_process "Blur" BM_Blur
in_process "User_Filter" BM_UserFilter
in_process "Average" BM_Average
in_process "Black_White (5 x 5)" BM_BlackWhite
in_process "Edge: Gradient" BM_Gradient
in_process "Edge: Gradient+Cell" BM_GradientCell
in_process "Edge: Gradient+BW_Threshold" BM_GradientThreshold
in_process "SpotRemove" BM_SpotRemove
in_process "SpotFill" BM_SpotFill
