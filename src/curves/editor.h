// The curve editor: the chosen curve as a 256-column plot, reshaped with the
// mouse freehand or by a line between two points.
#pragma once

#include <cstdint>

enum CurveKind : int {
    CURVE_REMAP = 1,  // remap_curve
    CURVE_AVG = 2,    // avg_curve
    CURVE_THR = 3,    // thr_curve
    CURVE_PRINT = 4,  // print_curve
};
// which: a CurveKind; any other value opens nothing.
void edit_curve(int which);
// The editor's menu loop "Edit  Slope  Text" on a curve already plotted.
void curve_editor_menu(uint8_t* curve);
