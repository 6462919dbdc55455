// The body shared by the fuzz targets that load a file into a small row
// store: the load under test, then checks that the store's shape and the
// image in it still agree, whatever the load returned.
//
// The first input byte steers the load: bit 0 appends instead of loading a
// new image, bit 1 first empties the store, bit 2 decodes with the portable
// form of the row codec instead of the wide one, and bits 4 to 7 set the
// size of the pieces a load on several threads reads (load_one_compared).
// The rest is the file.
#pragma once

#include <cstring>
#include <vector>

#include "view/view_layout.h"
#include "fuzz_support.h"
#include "pcx/pcx_codec.h"
#include "pcx/pcx_reader.h"
#include "platform/threads.h"
#include "store/row_store.h"
#include "ui/screen.h"
#include "ui/messages.h"

namespace fuzz {

constexpr uint32_t LOAD_MEMORY_KB = 256;

// A loader of the reader's shape: pcx_read, load_image_file.
using Loader = uint16_t (*)(uint8_t* buffer, const char* name, uint32_t first_row, int mode);

inline void check_store() {
    const StoreLayout& s = store_layout;
    FUZZ_CHECK(s.row_stride % 2 == 0);
    FUZZ_CHECK(s.row_stride >= 592 && s.row_stride <= 2048);
    FUZZ_CHECK(s.image_width <= s.row_stride);
    FUZZ_CHECK(s.store_rows == uint32_t(row_store.extended_kb) * 1024 / s.row_stride);
    FUZZ_CHECK(uint32_t(s.top_row) + s.image_depth + s.margin_rows <= s.store_rows);
    FUZZ_CHECK(s.image_present == (s.image_width != 0 && s.image_depth != 0));
}

inline void empty_store() {
    store_layout.image_width = 0;
    store_layout.image_depth = 0;
    store_layout.row_stride = 592;
    compute_capacity();
    clear_rows_from(0);
    apply_layout();
    update_scroll_limits();
}

// Every row of the store as it is laid out now, into all (kept from one
// input to the next, so that no input pays for fresh pages).
inline void store_rows(std::vector<uint8_t>& all) {
    const StoreLayout& s = store_layout;
    all.resize(size_t(s.store_rows) * s.row_stride);
    for (uint32_t r = 0; r < s.store_rows; ++r)
        store_read_row(all.data() + size_t(r) * s.row_stride, s.row_stride, r, 0);
}

inline void put_store_rows(const std::vector<uint8_t>& all) {
    const StoreLayout& s = store_layout;
    for (uint32_t r = 0; r < s.store_rows; ++r)
        store_write_row(all.data() + size_t(r) * s.row_stride, s.row_stride, r, 0);
}

// The load with one thread, then from the same store with several reading
// pieces of 16 to 976 bytes (so that their ends fall inside the file): the
// two must give the same result, layout, view and rows. Leaves the second.
inline uint16_t load_twice(Loader load, const char* path, uint32_t first_row, int mode,
                           uint8_t control) {
    static std::vector<uint8_t> rows, one_rows, many_rows;
    const StoreLayout layout = store_layout;
    const ImageView viewed = image_view;
    store_rows(rows);

    platform::set_thread_count(1);
    const uint16_t one = load(buffers.row_buffer_a, path, first_row, mode);
    const StoreLayout one_layout = store_layout;
    const ImageView one_view = image_view;
    store_rows(one_rows);

    store_layout = layout;
    image_view = viewed;
    put_store_rows(rows);
    platform::set_thread_count(2);
    set_load_piece_bytes(16 + size_t(control >> 4) * 64);
    const uint16_t many = load(buffers.row_buffer_a, path, first_row, mode);
    platform::set_thread_count(0);
    set_load_piece_bytes(0);

    FUZZ_CHECK(many == one);
    FUZZ_CHECK(std::memcmp(&store_layout, &one_layout, sizeof one_layout) == 0);
    FUZZ_CHECK(image_view.scroll_x == one_view.scroll_x && image_view.scroll_y == one_view.scroll_y);
    store_rows(many_rows);
    FUZZ_CHECK(many_rows == one_rows);
    return many;
}

inline int load_one(const uint8_t* data, size_t size, Loader load, bool compare = false) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const std::string& path = fuzz::scratch_path("pcx");
    fuzz::write_scratch(path, data + 1, size - 1);

    if (control & 2) empty_store();
    use_wide_codec(!(control & 4));
    const int mode = control & 1 ? LOAD_APPEND : LOAD_NEW;
    const uint32_t depth_before = store_layout.image_depth;
    const StoreLayout before = store_layout;
    const uint32_t first_row = mode == LOAD_NEW ? 0 : store_layout.image_depth;
    const uint16_t result = compare ? load_twice(load, path.c_str(), first_row, mode, control)
                                    : load(buffers.row_buffer_a, path.c_str(), first_row, mode);

    switch (result) {
        case 0:
        case ERR_MEMORY_FOR_IMAGE:
            // What the load command does after a load that kept rows.
            apply_layout();
            clear_rows_from(store_layout.image_depth + store_layout.top_row);
            update_scroll_limits();
            check_store();
            break;
        case ERR_READING_FILE:
            // Rows read before the error stay; the image is not shown.
            FUZZ_CHECK(store_layout.image_width <= store_layout.row_stride);
            FUZZ_CHECK(uint32_t(store_layout.top_row) + store_layout.image_depth +
                           store_layout.margin_rows <=
                       store_layout.store_rows);
            if (mode == LOAD_APPEND && before.image_present)
                FUZZ_CHECK(store_layout.image_depth >= depth_before);
            // Start the next input from a consistent store.
            empty_store();
            break;
        case ERR_NOT_GRAY_PCX:
        case ERR_SEEKING_PALETTE:
        case ERR_NOT_PCX:
        case ERR_SEEKING_IMAGE:
        case ERR_IMAGE_TOO_WIDE:
        case ERR_IMAGE_TOO_DEEP:
            // Refused before anything changed.
            FUZZ_CHECK(std::memcmp(&before, &store_layout, sizeof before) == 0);
            break;
        default:
            FUZZ_CHECK(false && "an unknown result");
    }
    return 0;
}

}  // namespace fuzz
