// The store's shape: how long a row is, how many rows fit, where the image
// lies and the preview halves.
#include "store/layout.h"

#include "core/state.h"
#include "store/row_store.h"

StoreLayout store_layout;

namespace {

uint32_t half_rows() { return store_layout.store_rows / 2; }

void halves_off() {
    store_layout.result_offset = 0;
    store_layout.usable_rows = store_layout.store_rows;
    store_layout.preview_mode = 0;
}

void halves_on() {
    store_layout.result_offset = half_rows();
    store_layout.usable_rows = half_rows();
}

// Both halves must be deeper than the window, and the image, with the margin
// above it and the margin rows below it that the neighbourhood windows read,
// must lie wholly inside the source half: neither the copy into the result
// half nor an operation's reads and writes then leave their half.
bool preview_fits(int window_depth) {
    const uint64_t half = half_rows();
    const uint64_t image_end = uint64_t(store_layout.top_row) + store_layout.image_depth +
                               store_layout.margin_rows;
    return half > uint64_t(window_depth) && image_end <= half;
}

}  // namespace

void compute_capacity() {
    const uint64_t bytes = uint64_t(row_store.extended_kb) * 1024u;
    const uint64_t stride = store_layout.row_stride ? store_layout.row_stride : 1;
    // The default memory at the narrowest stride gives 56 678 rows; only a
    // store given more memory passes 65535, and row numbers stay 32-bit.
    const uint64_t rows = bytes / stride;
    store_layout.store_rows = uint32_t(rows < UINT32_MAX ? rows : UINT32_MAX);
    store_layout.max_image_depth = int64_t(store_layout.store_rows) - store_layout.top_row -
                                   store_layout.margin_rows;
}

bool lay_out_halves(int window_depth) {
    // The capacity follows the row stride; bring it up to date first so the
    // halves are measured on the current stride.
    compute_capacity();
    bool fits = true;
    if (store_layout.preview_mode == 0) {
        halves_off();
    } else if (preview_fits(window_depth)) {
        halves_on();
    } else {
        halves_off();
        fits = false;
    }
    store_layout.image_present = store_layout.image_width != 0 && store_layout.image_depth != 0;
    return fits;
}

void prepare_result_half() {
    if (store_layout.preview_mode == 0) return;
    const uint32_t half = half_rows();
    const uint64_t image_end = uint64_t(store_layout.top_row) + store_layout.image_depth;
    // An image that no longer fits its half (never after apply_layout) is
    // left alone rather than copied over its own last rows.
    if (image_end > half) return;
    clear_rows_from(half + uint32_t(image_end));
    copy_rows(buffers.row_buffer_a, 0, store_layout.result_offset, uint32_t(image_end));
}

uint32_t source_rows_limit() {
    return store_layout.preview_mode ? store_layout.result_offset : store_layout.store_rows;
}

StoreRect result_rect(const StoreRect& area) {
    const uint32_t limit = source_rows_limit();
    const uint32_t stride = store_layout.row_stride;
    if (area.x >= stride || area.y >= limit) return {};
    StoreRect r;
    r.x = area.x;
    r.width = area.width < stride - area.x ? area.width : stride - area.x;
    r.y = area.y + store_layout.result_offset;
    r.depth = area.depth < limit - area.y ? area.depth : limit - area.y;
    if (r.empty()) return {};
    return r;
}
