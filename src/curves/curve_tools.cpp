// The curve editor's tools. The pointer is confined to the plot while a tool
// runs, and every point taken from it is held to the plot again, so each
// entry written is a byte and each index a column of the curve.
#include "curves/curve_tools.h"

#include "curves/plot.h"
#include "display/selection.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/shown.h"

namespace {

constexpr int READOUT_ROW = 9, READOUT_COLUMN = 37;
constexpr int VALUE_ROW = 10, VALUE_COLUMN = 41;

int to_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Truncation toward zero of a float that may lie a little outside 0..255.
uint8_t curve_value(float f) {
    if (!(f > 0.0f)) return 0;  // also NaN
    if (f >= 255.0f) return 255;
    return static_cast<uint8_t>(f);
}

void confine_to_plot() {
    set_mouse_limits(view.plot_origin_x, view.plot_origin_y - 255, view.plot_origin_x + 255,
                     view.plot_origin_y);
}

PlotPoint pointer_point() { return plot_point_at(mouse.mouse_x, mouse.mouse_y); }

void show_point(PlotPoint p) {
    show_image_position(READOUT_ROW, READOUT_COLUMN, curve_formats.number, p.x, p.v);
}

void show_entry(const uint8_t* curve, int x) {
    hide_cursor();
    format_number(curve[x]);
    show_message_buffer(VALUE_ROW, VALUE_COLUMN);
}

// Both buttons up, so that the menu shown next does not take a button still
// held as its own choice.
void wait_buttons_released() {
    while (mouse.mouse_present && mouse.mouse_buttons != 0) read_mouse_buttons();
}

}  // namespace

PlotPoint plot_point_at(int screen_x, int screen_y) {
    return {to_byte(screen_x - view.plot_origin_x), to_byte(view.plot_origin_y - screen_y)};
}

void set_curve_run(uint8_t* curve, int first, int last, float slope, float intercept) {
    if (first > last) {
        const int t = first;
        first = last;
        last = t;
    }
    first = to_byte(first);
    last = to_byte(last);
    for (int c = first; c <= last; ++c) curve[c] = curve_value(float(c) * slope + intercept);
}

int freehand_stroke(uint8_t* curve, PlotPoint p, PlotPoint q) {
    const int step = q.x - p.x;
    if (step == 0) return 0;
    const float slope = float(q.v - p.v) / float(step);
    const float intercept = float(p.v) - slope * float(p.x);
    // The run ends one column short of the current point, whose own column
    // is set once the pointer rests there.
    set_curve_run(curve, p.x, step > 0 ? q.x - 1 : q.x + 1, slope, intercept);
    return step > 0 ? step : -step;
}

bool apply_slope_line(uint8_t* curve, PlotPoint p, PlotPoint q) {
    if (p.x == q.x) return false;
    const float slope = float(q.v - p.v) / float(q.x - p.x);
    const float intercept = float(p.v) - slope * float(p.x);
    set_curve_run(curve, p.x, q.x, slope, intercept);
    // Float rounding can leave an end one below the value picked there.
    curve[p.x] = uint8_t(p.v);
    curve[q.x] = uint8_t(q.v);
    return true;
}

void edit_curve_freehand(uint8_t* curve) {
    const WaitingFor waiting(platform::UiWait::CURVE_EDITOR);
    show_caption(ML_EDITING);
    confine_to_plot();
    // The pointer was on the menu line when Edit was chosen: the first
    // previous position comes from a read made after confining it.
    read_mouse();
    PlotPoint previous = pointer_point();
    int previous_x = mouse.mouse_x, previous_y = mouse.mouse_y;
    bool placed = false, shown = false;
    do {
        show_cursor();
        read_mouse();
        const PlotPoint point = pointer_point();
        if (key_char(poll_key()) == CHAR_ESC) {
            limit_mouse_to_screen();
            return;
        }
        if (mouse.mouse_buttons == 1) {
            if (point.x == previous.x) {
                if (!placed) {
                    curve[point.x] = uint8_t(point.v);
                    draw_plot_columns(curve, point.x, 1);
                    placed = true;
                    shown = false;
                }
            } else {
                freehand_stroke(curve, previous, point);
                const int first = point.x > previous.x ? previous.x : point.x + 1;
                const int count = point.x > previous.x ? point.x - previous.x
                                                       : previous.x - point.x;
                draw_plot_columns(curve, first, count);
                shown = false;
            }
        }
        if (mouse.mouse_x != previous_x || mouse.mouse_y != previous_y) {
            show_point(point);
            placed = false;
            shown = false;
        }
        if (!shown) {
            show_entry(curve, point.x);
            shown = true;
        }
        previous = point;
        previous_x = mouse.mouse_x;
        previous_y = mouse.mouse_y;
    } while (mouse.mouse_present && (mouse.mouse_buttons & 2) == 0);
    wait_right_release();
    wait_buttons_released();
    limit_mouse_to_screen();
}

void edit_curve_slope(uint8_t* curve) {
    const WaitingFor waiting(platform::UiWait::CURVE_EDITOR);
    confine_to_plot();
    PlotPoint picked[2];
    for (int k = 0; k < 2; ++k) {
        hide_cursor();
        show_caption(k == 0 ? ML_SELECT_POINT_1 : ML_SELECT_POINT_2);
        bool kept = false;
        bool any_shown = false;
        int shown_x = 0, shown_y = 0;
        // A press of both buttons keeps nothing: the same point is asked
        // again once they are let go.
        while (!kept) {
            do {
                show_cursor();
                read_mouse();
                const KeyCode key = poll_key();
                if (mouse.mouse_buttons == 2 || key == KEY_ESC || !mouse.mouse_present) {
                    wait_right_release();
                    limit_mouse_to_screen();
                    return;
                }
                if (!any_shown || mouse.mouse_x != shown_x || mouse.mouse_y != shown_y) {
                    any_shown = true;
                    shown_x = mouse.mouse_x;
                    shown_y = mouse.mouse_y;
                    show_point(pointer_point());
                }
                if (mouse.mouse_buttons == 1) {
                    picked[k] = pointer_point();
                    kept = true;
                }
            } while (mouse.mouse_buttons == 0);
            while (mouse.mouse_present && (mouse.mouse_buttons & 1)) read_mouse_buttons();
        }
    }
    if (apply_slope_line(curve, picked[0], picked[1])) draw_plot_columns(curve, 0, PLOT_COLUMNS);
    limit_mouse_to_screen();
}

void choose_curve_number_base() {
    const int item = menu_choice(ML_NUMBER_BASE);
    // The items of "Decimal  Hex" are the label formats themselves.
    if (item != FORMAT_DECIMAL && item != FORMAT_HEX) return;
    curve_formats.number = uint8_t(item);
    curve_formats.value = item == FORMAT_DECIMAL ? FORMAT_BRACKET_DECIMAL : FORMAT_BRACKET_HEX;
    number_format = curve_formats.value;
    set_number_format();
}
