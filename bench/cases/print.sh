# Dither, halftone and print of each 2048 x 16 000 image: whole runs
# (load, Burkes or a screen over the entire image, save; or load and print to
# a file) against the nearest ImageMagick and netpbm commands, and the band
# loop inside the process against a plain copy. Sourced by bench/compare.sh.

section "Dither, halftone and print"

# Keys that pick item n of the menu shown.
print_item() { local i; for i in $(seq "$1"); do echo "key Right"; done; echo "key Enter"; }
# The band loop polls the keyboard once a band (2000 bands): the idle polls
# let it finish before the next key.
print_wait() { echo "idle 2500"; }

# Edit > Dither/Halftone > item, Yes; back to the main menu, save, exit.
dither_script() {
    local file="$1" item="$2"
    {
        past_title
        load_new IMAGE.PCX
        print_item 3; print_item 5; print_item "$item"; print_item 1
        print_wait
        echo "key Esc"
        save_entire OUT
        exit_yes
    } > "$file"
}

# Options > Printer > printer, Options > Printer_Res > resolution (0: keep
# the initial one), File > Print > Burkes_Dither, Yes; exit.
print_script() {
    local file="$1" printer="$2" resolution="$3"
    {
        past_title
        load_new IMAGE.PCX
        print_item 5; print_item 3; print_item "$printer"
        if [ "$resolution" -gt 0 ]; then print_item 5; print_item 4; print_item "$resolution"; fi
        print_item 1; print_item 3; print_item 2; print_item 1
        print_wait
        exit_yes
    } > "$file"
}

dither_script burkes.txt 1
dither_script halftone_1.txt 2
dither_script halftone_2.txt 3
dither_script halftone_3.txt 4
print_script print_epson.txt 1 0
print_script print_laserjet.txt 2 4   # 300 dpi

whole_run "Burkes_Dither" "\$QUILLORA --headless --script burkes.txt" \
    "convert IMAGE.pgm -dither FloydSteinberg -monochrome PEER_OUTPUT.pbm" \
    "pamditherbw -fs IMAGE.pgm > PEER_OUTPUT.pbm"
for n in 1 2 3; do
    whole_run "Halftone_$n" "\$QUILLORA --headless --script halftone_$n.txt" \
        "convert IMAGE.pgm -ordered-dither h6x6a PEER_OUTPUT.pbm" \
        "pamditherbw -cluster4 IMAGE.pgm > PEER_OUTPUT.pbm"
done
whole_run "Print Burkes_Dither, Epson 72 dpi" \
    "rm -f PRINTER_OUTPUT.PRN; \$QUILLORA --headless --script print_epson.txt --printer PRINTER_OUTPUT.PRN" \
    "" \
    "pgmtopbm IMAGE.pgm | pbmtoepson > PEER_OUTPUT.PRN"
whole_run "Print Burkes_Dither, LaserJet 300 dpi" \
    "rm -f PRINTER_OUTPUT.PRN; \$QUILLORA --headless --script print_laserjet.txt --printer PRINTER_OUTPUT.PRN" \
    "" \
    "pgmtopbm IMAGE.pgm | pbmtolj -resolution 300 > PEER_OUTPUT.PRN"

in_process "Burkes_Dither" BM_BurkesDither
in_process "Halftone_1" BM_Halftone1
in_process "Halftone_2" BM_Halftone2
in_process "Halftone_3" BM_Halftone3
in_process "Print Burkes_Dither, Epson 72 dpi" BM_PrintEpson
in_process "Print Burkes_Dither, LaserJet 300 dpi" BM_PrintLaserJet
