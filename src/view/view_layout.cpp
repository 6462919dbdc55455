// The window's side of the layout: the panes and the scroll limits that
// follow from the store's shape.
#include "view/view_layout.h"

#include "store/layout.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr int HALF_PANE_WIDTH = 294;

void one_pane() {
    view.pane_width = view.view_width_full;
    view.result_pane_left = view.view_left;
    view.select_right = view.view_right;
    capture_row_block();
}

void two_panes() {
    view.pane_width = HALF_PANE_WIDTH;
    view.result_pane_left = view.view_left + view.second_pane_offset;
    // The pane is inclusive of this column: with view_left 0 and a pane width of 294 the last
    // selectable column is 293.
    view.select_right = view.view_left + view.pane_width - 1;
    capture_row_block();
}

}  // namespace

void apply_layout() {
    // The halves go first, so that the panes follow preview_mode as it stands after that call.
    const bool fits = lay_out_halves(view.view_depth);
    if (store_layout.preview_mode)
        two_panes();
    else
        one_pane();
    if (!fits) {
        view.scroll_x = 0;
        report_error(ERR_MEMORY_FOR_PREVIEW);
    }
}

void update_scroll_limits() {
    const StoreLayout& s = store_layout;
    ViewLayout& v = view;
    uint16_t pane = uint16_t(view.pane_width);
    // Held at zero, since the unsigned difference would wrap: stride 600 with pane 294 gives 306,
    // stride 200 gives 0.
    v.scroll_limit_x = s.row_stride > pane ? uint16_t(s.row_stride - pane) : 0;
    if (s.max_image_depth > view.view_depth || s.max_image_depth <= 0) {
        v.select_bottom = view.view_bottom;
        // With top_row 2, image depth 700 and view depth 400 the limit is 302, which puts the
        // image's last row, 701, at the view's bottom.
        v.scroll_limit_y = s.image_depth > view.view_depth
                               ? uint16_t(s.top_row + s.image_depth - view.view_depth)
                               : s.top_row;
    } else {
        v.select_bottom = view.view_top + s.max_image_depth - 1;
        v.scroll_limit_y = s.top_row;
    }
}
