// The Display menu: Zoom_Out shows the whole image reduced to the window;
// Zoom_In leads to the magnified view (with painting) and the data view.
#include "display/zoom.h"

#include "core/state.h"
#include "display/render.h"
#include "display/zoom_view.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "ui/dialogs.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/messages.h"
#include "ui/screen.h"

// The views need a store deeper than this.
constexpr uint32_t ZOOM_MIN_STORE_ROWS = 200;

namespace {

// The items of "Zoom_In  Zoom_Out", "Image  Image+Data" and "2X  4X  8X  16X"
// (item n of the last magnifies 2 to the n times).
enum DisplayItem : int { DISPLAY_ZOOM_IN = 1, DISPLAY_ZOOM_OUT = 2 };
enum ZoomInItem : int { ZOOM_IN_IMAGE = 1, ZOOM_IN_DATA = 2 };
enum ZoomFactorItem : int { ZOOM_2X = 1, ZOOM_16X = 4 };

}  // namespace

void display_menu() {
    for (int item; (item = menu_choice(ML_ZOOM)) != MENU_BACK;) {
        if (item == DISPLAY_ZOOM_IN) {
            if (store_layout.store_rows <= ZOOM_MIN_STORE_ROWS)
                report_error(ERR_INSUFFICIENT_MEMORY);
            else
                zoom_in_menu();
        }
        if (item == DISPLAY_ZOOM_OUT) {
            zoom_out();
            return;
        }
    }
}

void zoom_out() {
    const StoreLayout& s = store_layout;
    const int h = s.row_stride / (view.view_width_full + 1) + 1;
    const int v = s.image_depth / (view.view_depth + 1) + 1;
    const uint32_t step = uint32_t((h > v ? h : v) + 1);
    hide_cursor();
    clear_image_window();
    view.pane_width = view.view_width_full;
    capture_row_block();
    // Only the rows of the half on show: in preview mode the result half
    // below them is not part of this picture.
    const uint32_t rows = s.usable_rows > s.top_row ? uint32_t(s.usable_rows - s.top_row) : 0;
    draw_rows(0, rows, step, uint32_t(view.view_width_full), s.row_stride, 0, s.top_row,
              uint32_t(view.view_left));
    show_message(MESSAGE_LINE_4, MESSAGE_COLUMN, "Press any key to continue");
    wait_key_or_button();
    shell.layout_dirty = 1;
    clear_message_area();
    apply_layout();
}

void zoom_factor_menu() {
    for (int item; (item = menu_choice(ML_ZOOM_FACTOR)) != MENU_BACK;)
        if (item >= ZOOM_2X && item <= ZOOM_16X) zoom_view(1 << item);
}

// The views work on the whole window: preview mode is suspended while this
// menu runs, and the views keep to the source half meanwhile.
void zoom_in_menu() {
    StoreLayout& s = store_layout;
    const uint8_t was_on = s.preview_mode;
    const uint32_t half = uint32_t(s.store_rows / 2);
    s.preview_mode = 0;
    apply_layout();
    if (was_on) {
        image_view.scroll_x = 0;
        shell.layout_dirty = 1;
        redraw_view();
    }
    const uint32_t full = uint32_t(view.view_width_full);
    image_view.scroll_limit_x = s.row_stride > full ? uint32_t(s.row_stride - full) : 0;
    zoom_row_limit = was_on ? half : 0;

    for (int item; (item = menu_choice(ML_ZOOM_IN)) != MENU_BACK;) {
        if (item == ZOOM_IN_IMAGE) zoom_factor_menu();
        if (item == ZOOM_IN_DATA) data_view();
    }

    zoom_row_limit = 0;
    s.preview_mode = was_on;
    apply_layout();
    const uint32_t pane = uint32_t(view.pane_width);
    image_view.scroll_limit_x = s.row_stride > pane ? uint32_t(s.row_stride - pane) : 0;
    if (s.preview_mode) {
        shell.layout_dirty = 1;
        redraw_view();
    }
}
