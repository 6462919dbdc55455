// The window's side of the layout: the panes and the scroll limits that
// follow from the store's shape.
#include "view/view_layout.h"

#include "core/errors.h"
#include "core/state.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/messages.h"
#include "ui/screen.h"

ImageView image_view;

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
    const bool fits = lay_out_halves(view.view_depth);
    if (store_layout.preview_mode)
        two_panes();
    else
        one_pane();
    if (!fits) {
        image_view.scroll_x = 0;
        report_error(ERR_MEMORY_FOR_PREVIEW);
    }
}

void update_scroll_limits() {
    const StoreLayout& s = store_layout;
    ViewLayout& v = view;
    const uint32_t pane = uint32_t(view.pane_width);
    const uint32_t depth = uint32_t(view.view_depth);
    image_view.scroll_limit_x = s.row_stride > pane ? s.row_stride - pane : 0;
    if (s.max_image_depth > view.view_depth || s.max_image_depth <= 0) {
        v.select_bottom = view.view_bottom;
        image_view.scroll_limit_y =
            s.image_depth > depth ? s.top_row + s.image_depth - depth : s.top_row;
    } else {
        v.select_bottom = view.view_top + int(s.max_image_depth) - 1;
        image_view.scroll_limit_y = s.top_row;
    }
}

namespace {

// Whether a read changed the store's shape or the image's size.
bool store_reshaped(const StoreLayout& before) {
    const StoreLayout& now = store_layout;
    return now.row_stride != before.row_stride || now.store_rows != before.store_rows ||
           now.image_width != before.image_width || now.image_depth != before.image_depth;
}

}  // namespace

bool lay_out_after_read(uint16_t result, const StoreLayout& before, int mode) {
    // A New load that got as far as the rows starts at the top left of the
    // window, whatever became of its rows.
    if (store_layout.images_begun != before.images_begun) {
        image_view.scroll_x = 0;
        image_view.scroll_y = store_layout.top_row;
    }
    if (result == 0 || result == ERR_MEMORY_FOR_IMAGE) {
        apply_layout();
        // A new image was read into a store the reader had just cleared, so
        // the rows below it are zero already; after an append they may not
        // be.
        if (mode == LOAD_APPEND) clear_rows_from(store_layout.image_depth + store_layout.top_row);
        update_scroll_limits();
        shell.layout_dirty = 1;
        return true;
    }
    if (result == ERR_READING_FILE && store_reshaped(before)) {
        // A read that failed after the store took a new shape leaves the
        // scroll limits and preview halves measured for the old one: the
        // view could scroll, and the result half be copied, past the end of
        // the store. Lay them out again, keeping the partly read image
        // hidden as before.
        const uint8_t present = store_layout.image_present;
        apply_layout();
        store_layout.image_present = present;
        update_scroll_limits();
        shell.layout_dirty = 1;
    }
    return false;
}
