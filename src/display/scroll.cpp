// Scrolling the image window: the scroll keys, dragging the two bars, and
// drawing the bars at the scroll position. select_menu reaches these through
// its scroll hooks, set once at start-up.
#include "display/scroll.h"

#include "core/state.h"
#include "display/render.h"
#include "store/layout.h"
#include "ui/input.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "view/view_layout.h"

void draw_image_hbar() {
    horizontal_scroll_bar(image_view.scroll_x, 0, image_view.scroll_limit_x, false);
}

void draw_image_vbar() {
    vertical_scroll_bar(image_view.scroll_y, store_layout.top_row, image_view.scroll_limit_y,
                        view.view_right + 4, view.view_top - 2, view.view_depth - 11, false);
}

namespace {

// Home, End, PgUp, PgDn, Tab and Shift-Tab move the image window.
void scroll_on_key(KeyCode key) {
    StoreLayout& s = store_layout;
    const uint32_t old_x = image_view.scroll_x, old_y = image_view.scroll_y;
    switch (key) {
    case KEY_HOME:
        image_view.scroll_x = 0;
        image_view.scroll_y = s.top_row;
        view_scrolled(old_x, old_y, image_view.scroll_x, image_view.scroll_y);
        break;
    case KEY_END:
        image_view.scroll_x = image_view.scroll_limit_x;
        image_view.scroll_y = image_view.scroll_limit_y;
        view_scrolled(old_x, old_y, image_view.scroll_x, image_view.scroll_y);
        break;
    case KEY_PGUP: {
        // Wider than 16 bits: a store can hold more than 32767 rows, and a
        // signed 16-bit difference would then jump to the top.
        const int64_t y = int64_t(image_view.scroll_y) - 128;
        image_view.scroll_y = y < int64_t(s.top_row) ? s.top_row : static_cast<uint32_t>(y);
        view_scrolled(0, old_y, 0, image_view.scroll_y);
        break;
    }
    case KEY_PGDN: {
        const uint32_t y = static_cast<uint32_t>(image_view.scroll_y + 128);
        image_view.scroll_y = y > image_view.scroll_limit_y ? image_view.scroll_limit_y : y;
        view_scrolled(0, old_y, 0, image_view.scroll_y);
        break;
    }
    case KEY_TAB: {
        const uint32_t x = static_cast<uint32_t>(image_view.scroll_x + 128);
        image_view.scroll_x = x > image_view.scroll_limit_x ? image_view.scroll_limit_x : x;
        view_scrolled(old_x, 0, image_view.scroll_x, 0);
        break;
    }
    case KEY_SHIFT_TAB: {
        // Signed and wide: a row wider than 32767 pixels scrolls back in
        // steps too, rather than jumping to the left edge.
        const int64_t x = int64_t(image_view.scroll_x) - 128;
        image_view.scroll_x = x < 0 ? 0 : static_cast<uint32_t>(x);
        view_scrolled(old_x, 0, image_view.scroll_x, 0);
        break;
    }
    default:
        break;
    }
}


void drag_hbar() {
    const uint32_t old_x = image_view.scroll_x;
    image_view.scroll_x =
        static_cast<uint32_t>(horizontal_scroll_bar(image_view.scroll_x, 0, image_view.scroll_limit_x, true));
    view_scrolled(old_x, 0, image_view.scroll_x, 0);
    draw_image_hbar();
}

void drag_vbar() {
    const uint32_t old_y = image_view.scroll_y;
    image_view.scroll_y = static_cast<uint32_t>(
        vertical_scroll_bar(image_view.scroll_y, store_layout.top_row, image_view.scroll_limit_y,
                            view.view_right + 4, view.view_top - 2, view.view_depth - 11, true));
    view_scrolled(0, old_y, 0, image_view.scroll_y);
    draw_image_vbar();
}

}  // namespace

void view_scrolled(int old_x, int old_y, int new_x, int new_y) {
    if (old_x == new_x && old_y == new_y) return;
    draw_image_vbar();
    draw_image_hbar();
    shell.image_dirty = 1;
    hide_cursor();
    redraw_view();
}

void install_scroll_hooks() {
    menu_state.scroll_hooks.scroll_key = scroll_on_key;
    menu_state.scroll_hooks.drag_hbar = drag_hbar;
    menu_state.scroll_hooks.drag_vbar = drag_vbar;
}
