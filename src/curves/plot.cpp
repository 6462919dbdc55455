// The 256-column plot: column c shows a table entry e as e pixels in the
// column colour from the plot's bottom row upward, and erases the rest of its
// 255 rows, so a redraw needs no clearing first.
#include "curves/plot.h"

#include <cstdio>

#include "platform/platform.h"
#include "ui/messages.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/screen.h"

CurveFormats curve_formats;

namespace {

// Lines of the plot are drawn relative to its origin; every other drawing
// uses absolute coordinates, so the origin is put back afterwards.
struct PlotOrigin {
    PlotOrigin(int x, int y) { platform::set_origin(x, y); }
    ~PlotOrigin() { platform::set_origin(0, 0); }
};

void plot_label(int row, int column, int value) {
    format_number(value);
    show_message_buffer(row, column);
}

}  // namespace

void draw_plot_frame(int x0, int y0, int width, int height, int first_tick) {
    hide_cursor();
    platform::rectangle(x0 - 1, y0 + 1 - height, x0 + width, y0 + 1, plot_axis_color);
    PlotOrigin origin(x0, y0);
    for (int t = 16; t < width; t += 16) platform::line(t, 1, t, 3, plot_axis_color);
    for (int t = first_tick + 16; t < height; t += 16)
        platform::line(-1, 1 - t, -3, 1 - t, plot_axis_color);
}

void draw_plot_columns(const uint8_t* table, int first_column, int column_count) {
    hide_cursor();
    PlotOrigin origin(view.plot_origin_x, view.plot_origin_y);
    const int first = first_column < 0 ? 0 : first_column;
    const int end = first_column + column_count > PLOT_COLUMNS ? PLOT_COLUMNS
                                                               : first_column + column_count;
    for (int c = first; c < end; ++c) {
        const int e = table[c];
        if (e > 0) platform::line(c, 0, c, 1 - e, plot_column_color);
        if (e < 255) platform::line(c, e == 0 ? 0 : -e, c, -254, plot_erase_color);
    }
}

void draw_plot_axes(int first_value, int value_count, uint32_t top_label) {
    const uint8_t saved_format = number_format;
    number_format = curve_formats.number;
    set_number_format();
    const int x0 = view.plot_origin_x, y0 = view.plot_origin_y;
    draw_plot_frame(x0, y0, value_count, 256, 0);
    plot_label(y0 / 16 + 2, x0 / 8 - 6, first_value);
    plot_label(y0 / 16 + 2, (x0 + value_count) / 8 - 6, first_value + value_count - 1);
    plot_label(y0 / 16 + 1, x0 / 8 - 8, 0);
    std::snprintf(message_buffer, MESSAGE_BUFFER_SIZE, curve_formats.number == 1 ? "%8lu" : "%8lX",
                  static_cast<unsigned long>(top_label));
    show_message_buffer(y0 / 16 - 15, x0 / 8 - 8);
    number_format = saved_format;
    set_number_format();
}
