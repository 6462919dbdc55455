// The curve editor: the chosen curve as a 256-column plot, reshaped with the
// mouse freehand or by a line between two points.
#pragma once

#include <cstdint>

// which: 1 remap_curve, 2 avg_curve, 3 thr_curve, 4 print_curve; any other
// value opens nothing.
void edit_curve(int which);
// The editor's menu loop "Edit  Slope  Text" on a curve already plotted.
void curve_editor_menu(uint8_t* curve);
