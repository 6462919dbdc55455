# Dither, halftone and print of the whole 2048 x 16 000 noise image.
# Sourced by bench/compare.sh in its scratch folder (NOISE.PCX, NOISE.pgm).

# The keys of a headless run: past the title, File > Load > Image > New and
# the first file of the chooser (NOISE.PCX sorts before SMALL.PCX).
print_bench_load='key Enter
key Right
key Enter
key Right
key Enter
key Right
key Enter
key Right
key Enter
click 60 86
key Enter'
# The band loop polls the keyboard once per band (2000 bands): the idle
# polls let it finish before the next key.
print_bench_after='idle 2500'

# Edit > Dither/Halftone > item, Yes, then File > Save > Image > Entire_Image,
# Yes, OUT, and File > Exit > Yes.
print_bench_dither_script() {
    local file="$1" item="$2"
    {
        echo "$print_bench_load"
        printf 'key Right\n%.0s' 1 2 3; echo 'key Enter'
        printf 'key Right\n%.0s' 1 2 3 4 5; echo 'key Enter'
        printf 'key Right\n%.0s' $(seq "$item"); echo 'key Enter'
        printf 'key Right\nkey Enter\n'
        echo "$print_bench_after"
        echo 'key Esc'
        cat <<'KEYS'
key Right
key Enter
key Right
key Right
key Enter
key Right
key Enter
key Right
key Enter
key Right
key Enter
type OUT
key Enter
key Right
key Enter
key Right
key Right
key Right
key Right
key Enter
key Right
key Enter
KEYS
    } >"$file"
}

# Options > Printer > printer [> Printer_Res > resolution], File > Print >
# method, Yes, then File > Exit > Yes.
print_bench_print_script() {
    local file="$1" printer="$2" resolution="$3" method="$4"
    {
        echo "$print_bench_load"
        printf 'key Right\n%.0s' 1 2 3 4 5; echo 'key Enter'
        printf 'key Right\n%.0s' 1 2 3; echo 'key Enter'
        printf 'key Right\n%.0s' $(seq "$printer"); echo 'key Enter'
        if [ "$resolution" -gt 0 ]; then
            printf 'key Right\n%.0s' 1 2 3 4 5; echo 'key Enter'
            printf 'key Right\n%.0s' 1 2 3 4; echo 'key Enter'
            printf 'key Right\n%.0s' $(seq "$resolution"); echo 'key Enter'
        fi
        printf 'key Right\nkey Enter\n'
        printf 'key Right\n%.0s' 1 2 3; echo 'key Enter'
        printf 'key Right\n%.0s' $(seq "$method"); echo 'key Enter'
        printf 'key Right\nkey Enter\n'
        echo "$print_bench_after"
        printf 'key Right\nkey Enter\n'
        printf 'key Right\n%.0s' 1 2 3 4; echo 'key Enter'
        printf 'key Right\nkey Enter\n'
    } >"$file"
}

print_bench_dither_script DITHER_BURKES.txt 1
print_bench_dither_script DITHER_HALFTONE_1.txt 2
print_bench_dither_script DITHER_HALFTONE_2.txt 3
print_bench_dither_script DITHER_HALFTONE_3.txt 4
print_bench_print_script PRINT_EPSON.txt 1 0 2
print_bench_print_script PRINT_HP.txt 2 4 2

whole_run "Burkes dither" \
    "rm -f OUT.PCX; $QUILLORA --headless --script DITHER_BURKES.txt" \
    "convert NOISE.pgm -dither FloydSteinberg -monochrome OUT_IM.pbm" \
    "pamditherbw -fs NOISE.pgm > OUT_NB.pbm"
whole_run "Halftone_1" \
    "rm -f OUT.PCX; $QUILLORA --headless --script DITHER_HALFTONE_1.txt" \
    "convert NOISE.pgm -ordered-dither h6x6a OUT_IM.pbm" \
    "pamditherbw -cluster4 NOISE.pgm > OUT_NB.pbm"
whole_run "Halftone_2" \
    "rm -f OUT.PCX; $QUILLORA --headless --script DITHER_HALFTONE_2.txt" \
    "convert NOISE.pgm -ordered-dither h6x6a OUT_IM.pbm" \
    "pamditherbw -cluster4 NOISE.pgm > OUT_NB.pbm"
whole_run "Halftone_3" \
    "rm -f OUT.PCX; $QUILLORA --headless --script DITHER_HALFTONE_3.txt" \
    "convert NOISE.pgm -ordered-dither h6x6a OUT_IM.pbm" \
    "pamditherbw -cluster4 NOISE.pgm > OUT_NB.pbm"
whole_run "Print Burkes, Epson" \
    "rm -f OUT.PRN; $QUILLORA --headless --script PRINT_EPSON.txt --printer OUT.PRN" \
    "" \
    "pgmtopbm NOISE.pgm | pbmtoepson > OUT_NB.PRN"
whole_run "Print Burkes, LaserJet 300" \
    "rm -f OUT.PRN; $QUILLORA --headless --script PRINT_HP.txt --printer OUT.PRN" \
    "" \
    "pgmtopbm NOISE.pgm | pbmtolj -resolution 300 > OUT_NB.PRN"

in_process "Burkes dither" "BM_BurkesDither"
in_process "Halftone_1" "BM_Halftone1"
in_process "Halftone_2" "BM_Halftone2"
in_process "Halftone_3" "BM_Halftone3"
in_process "Print Burkes, Epson" "BM_PrintEpson"
in_process "Print Burkes, LaserJet" "BM_PrintLaserJet"
