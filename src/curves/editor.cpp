// The curve editor. Edits change the curve in memory at once; saving it is
// File > Save > Curve. The plot area is saved on entry and put back on exit,
// so the image window looks as before.
#include "curves/editor.h"

#include "curves/curve_tools.h"
#include "curves/curves.h"
#include "curves/plot.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// The items of "Edit  Slope  Text".
enum CurveEditorItem : int { CURVE_EDIT = 1, CURVE_SLOPE = 2, CURVE_TEXT = 3 };

uint8_t* curve_of(int which) {
    switch (which) {
    case CURVE_REMAP: return remap_curve;
    case CURVE_AVG: return avg_curve;
    case CURVE_THR: return thr_curve;
    case CURVE_PRINT: return print_curve;
    default: return nullptr;
    }
}

// Text rows 9 and 10, columns 27 to 45: the point and value readouts.
void blank_readouts() {
    hide_cursor();
    show_message(9, 27, "                   ");
    show_message(10, 27, "                   ");
}

}  // namespace

void curve_editor_menu(uint8_t* curve) {
    draw_plot_columns(curve, 0, PLOT_COLUMNS);
    const uint8_t saved_format = number_format;
    number_format = curve_formats.value;
    set_number_format();
    for (;;) {
        show_caption(ML_CURVE_EDITOR);
        blank_readouts();
        draw_plot_axes(0, PLOT_COLUMNS, 255);
        const int item = select_menu(menu_descriptor(ML_CURVE_EDITOR));
        if (!mouse.mouse_present) {
            report_error(ERR_MOUSE_REQUIRED);
            break;
        }
        if (item == MENU_BACK) break;
        if (item == CURVE_EDIT) edit_curve_freehand(curve);
        if (item == CURVE_SLOPE) edit_curve_slope(curve);
        if (item == CURVE_TEXT) choose_curve_number_base();
    }
    number_format = saved_format;
    set_number_format();
}

void edit_curve(int which) {
    uint8_t* curve = curve_of(which);
    if (!curve) return;
    save_plot_area();
    menu_state.scroll_keys_enabled = 0;
    clear_plot_area();
    frame_plot_area();
    draw_plot_axes(0, PLOT_COLUMNS, 255);
    curve_editor_menu(curve);
    menu_state.scroll_keys_enabled = 1;
    restore_plot_area();
}
