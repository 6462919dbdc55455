# Undo on the 2048 x 16 000 noise image: Sharpen of the entire image inside
# the process with undo off and on (on, the area's bytes are copied out
# first), and the undo of it, each against a plain copy of the image's
# bytes; bench/undo_memory.sh measures the memory. Sourced by
# bench/compare.sh.

section "Undo"

in_process "Sharpen, undo off" BM_SharpenUndoOff
in_process "Sharpen, undo on" BM_SharpenUndoOn
in_process "Undo of that Sharpen" BM_UndoSharpen
