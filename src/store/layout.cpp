// The store's shape: how long a row is, how many rows fit, where the image
// lies, the preview halves, the scroll limits and the selection edges.
#include "store/layout.h"

#include "core/state.h"
#include "store/row_store.h"
#include "ui/messages.h"
#include "ui/screen.h"

StoreLayout store_layout;

namespace {

constexpr int HALF_PANE_WIDTH = 294;

uint16_t half_rows() { return store_layout.store_rows / 2; }

void preview_off_layout() {
    view.pane_width = view.view_width_full;
    view.result_pane_left = view.view_left;
    store_layout.select_right = view.view_right;
    capture_row_block();
    store_layout.result_offset = 0;
    store_layout.usable_rows = store_layout.store_rows;
    store_layout.preview_mode = 0;
}

void preview_on_layout() {
    view.pane_width = HALF_PANE_WIDTH;
    view.result_pane_left = view.view_left + view.second_pane_offset;
    store_layout.select_right = view.view_left + view.pane_width - 1;
    capture_row_block();
    store_layout.result_offset = half_rows();
    store_layout.usable_rows = half_rows();
}

// Both halves must be deeper than the window, and the image, with the margin
// above it and the margin rows below it that the neighbourhood windows read,
// must lie wholly inside the source half: neither the copy into the result
// half nor an operation's reads and writes then leave their half.
bool preview_fits() {
    uint16_t half = half_rows();
    uint32_t image_end = uint32_t(store_layout.top_row) + store_layout.image_depth +
                         store_layout.margin_rows;
    return half > uint16_t(view.view_depth) && image_end <= half;
}

}  // namespace

void compute_capacity() {
    uint32_t bytes = uint32_t(row_store.extended_kb) * 1024u;
    uint16_t stride = store_layout.row_stride ? store_layout.row_stride : 1;
    store_layout.store_rows = uint16_t(bytes / stride);
    store_layout.max_image_depth = int32_t(store_layout.store_rows) - store_layout.top_row -
                                   store_layout.margin_rows;
}

void apply_layout() {
    // The capacity follows the row stride; bring it up to date first so the
    // halves are measured on the current stride.
    compute_capacity();
    if (store_layout.preview_mode == 0) {
        preview_off_layout();
    } else if (preview_fits()) {
        preview_on_layout();
    } else {
        preview_off_layout();
        store_layout.scroll_x = 0;
        report_error(ERR_MEMORY_FOR_PREVIEW);
    }
    store_layout.image_present = store_layout.image_width != 0 && store_layout.image_depth != 0;
}

void update_scroll_limits() {
    StoreLayout& s = store_layout;
    uint16_t pane = uint16_t(view.pane_width);
    s.scroll_limit_x = s.row_stride > pane ? uint16_t(s.row_stride - pane) : 0;
    if (s.max_image_depth > view.view_depth || s.max_image_depth <= 0) {
        s.select_bottom = view.view_bottom;
        s.scroll_limit_y = s.image_depth > view.view_depth
                               ? uint16_t(s.top_row + s.image_depth - view.view_depth)
                               : s.top_row;
    } else {
        s.select_bottom = view.view_top + s.max_image_depth - 1;
        s.scroll_limit_y = s.top_row;
    }
}

void prepare_result_half() {
    if (store_layout.preview_mode == 0) return;
    uint16_t half = half_rows();
    uint32_t image_end = uint32_t(store_layout.top_row) + store_layout.image_depth;
    // An image that no longer fits its half (never after apply_layout) is
    // left alone rather than copied over its own last rows.
    if (image_end > half) return;
    clear_rows_from(uint16_t(half + image_end));
    copy_rows(buffers.row_buffer_a, 0, store_layout.result_offset, uint16_t(image_end));
}

uint16_t source_rows_limit() {
    return store_layout.preview_mode ? store_layout.result_offset : store_layout.store_rows;
}

StoreRect result_rect(const StoreRect& area) {
    const uint32_t limit = source_rows_limit();
    const uint32_t stride = store_layout.row_stride;
    if (area.x >= stride || area.y >= limit) return {};
    StoreRect r;
    r.x = area.x;
    r.width = uint16_t(area.width < stride - area.x ? area.width : stride - area.x);
    r.y = area.y + store_layout.result_offset;
    r.depth = area.depth < limit - area.y ? area.depth : limit - area.y;
    if (r.empty()) return {};
    return r;
}
