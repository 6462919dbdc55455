// The curve editor's tools: freehand drawing, a straight line between two
// picked points, and the number base of its readouts; with the line
// arithmetic they share.
#pragma once

#include <cstdint>

// A plot point: column 0..255 and value 0..255.
struct PlotPoint {
    int x = 0;
    int v = 0;
};

// The plot point under a screen position, held to the plot's 256 x 256
// points so that no index outside the curve and no value outside a byte can
// come from it.
PlotPoint plot_point_at(int screen_x, int screen_y);

// Entries first .. last (inclusive, either order, held to 0..255) become the
// integer part of c x slope + intercept, held to 0..255.
void set_curve_run(uint8_t* curve, int first, int last, float slope, float intercept);

// One pass of a freehand stroke from the previous point p to the current
// point q: entries p.x up to, but not including, q.x lie on the line between
// them. Returns the number of entries written (0 when the columns agree).
int freehand_stroke(uint8_t* curve, PlotPoint p, PlotPoint q);

// The line through two picked points, entries between their columns
// inclusive; both picked points land exactly on the curve. Returns false
// (nothing changed) when the columns agree.
bool apply_slope_line(uint8_t* curve, PlotPoint p, PlotPoint q);

void edit_curve_freehand(uint8_t* curve);
void edit_curve_slope(uint8_t* curve);
void choose_curve_number_base();
