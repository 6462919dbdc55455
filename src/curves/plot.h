// The 256-column plot shared by the curve editor and the histogram views:
// frame, ticks, the four axis labels and the columns.
#pragma once

#include <cstdint>

struct CurveFormats {
    // FORMAT_DECIMAL or FORMAT_HEX: the axis labels and the editor's point
    // readout.
    uint8_t number = 2;
    // The editor's value readout: FORMAT_BRACKET_DECIMAL with decimal,
    // FORMAT_BRACKET_HEX with hex.
    uint8_t value = 7;
    void reset() { *this = CurveFormats{}; }
};
extern CurveFormats curve_formats;

constexpr int plot_column_color = 12;
constexpr int plot_erase_color = 0;
constexpr int plot_axis_color = 15;
constexpr int PLOT_COLUMNS = 256;
constexpr int PLOT_HEIGHT = 255;

// Outline and ticks of a plot whose origin is (x0, y0); coordinates of the
// outline are relative to it, values growing upward.
void draw_plot_frame(int x0, int y0, int width, int height, int first_tick);
// Repaints columns first_column .. first_column + column_count - 1 in full
// (value in the column colour, the rest of the 255 rows erased); column c
// shows table[c]. Columns past 255 are never drawn.
void draw_plot_columns(const uint8_t* table, int first_column, int column_count);
// The frame and the labels: first value and last value under the x axis,
// 0 at the bottom of the y axis and top_label at its top.
void draw_plot_axes(int first_value, int value_count, uint32_t top_label);
