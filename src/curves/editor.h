// The curve editor.
#pragma once

// which: 1 remap_curve, 2 avg_curve, 3 thr_curve, 4 print_curve.
void edit_curve(int which);
