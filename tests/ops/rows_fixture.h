// A small image in the row store for the operations that move whole rows,
// with snapshots of store rows to compare against results worked out in the
// test, and the switch into preview mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "display/screen_fixture.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"

// Store rows as one block of bytes, row_stride bytes per row.
struct Rows {
    uint32_t stride = 0;
    std::vector<uint8_t> bytes;
    uint8_t at(uint32_t x, uint32_t row) const { return bytes[size_t(row) * stride + x]; }
    uint8_t& at(uint32_t x, uint32_t row) { return bytes[size_t(row) * stride + x]; }
    bool operator==(const Rows&) const = default;
};

class RowsFixture : public ScreenFixture {
protected:
    using Pixel = std::function<int(int, int)>;

    // A fresh store holding only the image (every other row zero).
    void put_image(int width, int depth, const Pixel& pixel) {
        store_layout.preview_mode = 0;
        apply_layout();
        clear_rows_from(0);
        store_image(width, depth, pixel);
    }

    // Rows first .. first + count - 1 as they are in the store.
    static Rows rows(uint32_t first, uint32_t count) {
        Rows r;
        r.stride = store_layout.row_stride;
        r.bytes.resize(size_t(count) * r.stride);
        for (uint32_t i = 0; i < count; ++i)
            store_read_row(r.bytes.data() + size_t(i) * r.stride, r.stride, first + i, 0);
        return r;
    }

    // The source half (or the whole store outside preview mode).
    static Rows source_half() {
        return rows(0, store_layout.preview_mode ? store_layout.result_offset
                                                 : store_layout.store_rows);
    }
    static Rows result_half() {
        return rows(store_layout.result_offset, store_layout.store_rows - store_layout.result_offset);
    }

    // Preview mode on, the result half a copy of the source half.
    static void preview_on() {
        store_layout.preview_mode = 1;
        apply_layout();
        ASSERT_EQ(store_layout.preview_mode, 1);
        update_scroll_limits();
        prepare_result_half();
    }

    // Runs op in place on the image, then again in preview mode on the same
    // image: the result half must equal the in-place store (row for row,
    // within the half) and the source half must not change.
    void expect_preview_matches_in_place(int width, int depth, const Pixel& pixel,
                                         const std::function<void()>& op) {
        // Operations poll the keyboard once per row; a headless run without
        // input left ends after 1000 empty polls, so give them idle input.
        script("idle 100000\n");
        put_image(width, depth, pixel);
        op();
        const uint32_t half = store_layout.store_rows / 2;
        const Rows in_place = rows(0, half);
        put_image(width, depth, pixel);
        preview_on();
        const Rows source_before = source_half();
        op();
        EXPECT_TRUE(source_half() == source_before) << "the source half changed";
        Rows result = rows(store_layout.result_offset, half);
        for (uint32_t r = 0; r < half; ++r)
            for (uint32_t x = 0; x < result.stride; ++x)
                ASSERT_EQ(result.at(x, r), in_place.at(x, r)) << "column " << x << ", row " << r;
    }
};
