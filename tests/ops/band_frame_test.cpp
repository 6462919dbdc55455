// The filters over the row store: preview mode gives exactly the in-place
// result and leaves the source half alone, also for the deepest image preview
// mode accepts and for areas that reach the end of the half; Esc between rows
// keeps the rows done in their places; the top margin.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "commands/area_command.h"
#include "curves/curves.h"
#include "display/screen_fixture.h"
#include "display/selection.h"
#include "ops/filters.h"
#include "ops/spots.h"
#include "platform/platform_state.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

struct Operation {
    const char* name;
    void (*run)();
    bool fills_top_margin;
};

// The user filter's kernel, set up by the fixture.
UserFilterSettings user_settings() {
    UserFilterSettings s;
    for (int i = 0; i < 9; ++i) s.kernel[i] = user_filter.values[i];
    s.strength = 10;
    return s;
}

const Operation OPERATIONS[] = {
    {"Black_White", [] { black_white_area(work_area_rect(), {}); }, true},
    {"Average", [] { average_area(work_area_rect(), {}); }, true},
    {"Sharpen", [] { sharpen_area(work_area_rect(), {14}); }, true},
    {"Blur", [] { blur_area(work_area_rect(), {3}); }, true},
    {"User_Filter", [] { user_filter_area(work_area_rect(), user_settings()); }, true},
    {"Gradient", [] { gradient_area(work_area_rect(), {GRADIENT_PLAIN, 40}); }, false},
    {"Gradient+Cell", [] { gradient_area(work_area_rect(), {GRADIENT_CELL, 40}); }, false},
    {"Gradient+BW_Threshold",
     [] { gradient_area(work_area_rect(), {GRADIENT_BW_THRESHOLD, 40}); }, false},
    {"SpotRemove 1", [] { spot_remove_area(work_area_rect(), {remove_pattern_1}); }, false},
    {"SpotRemove 2", [] { spot_remove_area(work_area_rect(), {remove_pattern_2}); }, false},
    {"SpotFill 1", [] { spot_fill_area(work_area_rect(), {fill_pattern_1}); }, false},
    {"SpotFill 2", [] { spot_fill_area(work_area_rect(), {fill_pattern_2}); }, false},
};

// Gray noise with black and white blotches, so every filter (the spot
// patterns too) has something to change.
int pixel(int x, int y) {
    const unsigned h = unsigned(x * 7919 + y * 104729) * 2654435761u;
    if ((x / 3 + y / 2) % 5 == 0) return (h >> 9) % 7 == 0 ? 0 : 255;
    if ((x / 4 + y / 3) % 7 == 1) return (h >> 11) % 9 == 0 ? 255 : 0;
    return int(h >> 24);
}

class Frame : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        for (int k = 0; k < 256; ++k) {
            avg_curve[k] = uint8_t(k);
            thr_curve[k] = uint8_t(k < 250 ? k + 5 : 255);
        }
        const int16_t kernel[9] = {20, -7, 20, 33, 99, -45, 20, 20, 20};
        for (int i = 0; i < 9; ++i) user_filter.values[i] = kernel[i];
        // The filters poll the keyboard once per row: keep the input alive.
        input("idle 100000000\n");
    }

    Rows read_rows(uint32_t first, uint32_t count) {
        Rows rows(count, std::vector<uint8_t>(store_layout.row_stride));
        for (uint32_t i = 0; i < count; ++i)
            store_read_row(rows[i].data(), store_layout.row_stride, first + i, 0);
        return rows;
    }

    void fresh_image(int width, int depth) {
        store_layout.preview_mode = 0;
        apply_layout();
        clear_rows_from(0);
        store_image(width, depth, pixel);
        // As an earlier filter leaves them: black rows above the image, which
        // preview mode copies to the top of the result half.
        fill_top_margin(buffers.band_buffer_a);
    }

    // Turns preview mode on; false when the image is too deep for it (the
    // message is dismissed by the key given first).
    bool preview_on() {
        input("key Enter\nidle 100000000\n");
        store_layout.preview_mode = 1;
        apply_layout();
        update_scroll_limits();
        input("idle 100000000\n");
        if (!store_layout.preview_mode) return false;
        prepare_result_half();
        return true;
    }

    // The whole store after the operation ran in place on a fresh image, and
    // the result half and source half after it ran in preview mode.
    void compare_preview_with_in_place(const Operation& op, int width, int depth,
                                       const std::function<void()>& choose_area) {
        fresh_image(width, depth);
        // The image and the two rows below it, as far as a half reaches.
        const uint32_t rows_shown = std::min<uint32_t>(store_layout.top_row + uint32_t(depth) + 2,
                                                       uint32_t(store_layout.store_rows) / 2);
        choose_area();
        op.run();
        const Rows in_place = read_rows(0, rows_shown);

        fresh_image(width, depth);
        const Rows source = read_rows(0, rows_shown);
        ASSERT_TRUE(preview_on()) << depth;
        choose_area();
        op.run();
        const uint32_t half = store_layout.result_offset;
        const Rows result = read_rows(half, rows_shown);
        const Rows source_after = read_rows(0, rows_shown);
        // Rows 0 and 1 are the margin the 3 x 3 and 5 x 5 filters blacken.
        for (uint32_t r = store_layout.top_row; r < rows_shown; ++r) {
            ASSERT_EQ(result[r], in_place[r]) << op.name << ": result row " << r;
            ASSERT_EQ(source_after[r], source[r]) << op.name << ": source row " << r;
        }
    }
};

TEST_F(Frame, PreviewEqualsInPlaceForEveryOperation) {
    for (const Operation& op : OPERATIONS) {
        compare_preview_with_in_place(op, 37, 23, set_area_entire_image);
        // A dragged area inside the image, off its edges.
        compare_preview_with_in_place(op, 37, 23, [] {
            work_area = WorkArea{5, 20, uint16_t(store_layout.top_row + 4), 11, 4};
        });
    }
}

// The deepest image preview mode accepts leaves no spare rows below it in
// the source half but the margin; the windows at its last rows must read
// white rows there, as they do in place, not the result half.
TEST_F(Frame, PreviewEqualsInPlaceForTheDeepestImage) {
    const uint32_t half = uint32_t(store_layout.store_rows) / 2;
    int deepest = 0;
    for (int depth = int(half - store_layout.top_row); depth > 0 && !deepest; --depth) {
        fresh_image(37, depth);
        if (preview_on()) deepest = depth;
    }
    ASSERT_GT(deepest, 0);
    for (const Operation& op : OPERATIONS)
        compare_preview_with_in_place(op, 37, deepest, set_area_entire_image);
}

// A rectangle may reach below the image; in preview mode it is cut at the end
// of the source half, so nothing is read from or written past its half.
TEST_F(Frame, AnAreaPastTheSourceHalfStaysInsideIt) {
    for (const Operation& op : OPERATIONS) {
        fresh_image(37, 23);
        ASSERT_TRUE(preview_on());
        const uint32_t half = store_layout.result_offset;
        const Rows source = read_rows(store_layout.top_row, half - store_layout.top_row);
        work_area = WorkArea{0, 37, store_layout.top_row, uint16_t(half + 40), 0};
        op.run();  // a move past the store would end the run
        EXPECT_EQ(read_rows(store_layout.top_row, half - store_layout.top_row), source) << op.name;
    }
}

// Esc before the fourth row: three rows filtered, in their own rows; the rows
// above and below the area as they were.
TEST_F(Frame, EscapeKeepsTheRowsDoneInPlace) {
    for (const Operation& op : OPERATIONS) {
        for (int preview = 0; preview < 2; ++preview) {
            const uint16_t y = uint16_t(store_layout.top_row + 6);
            auto area = [y] { work_area = WorkArea{3, 30, y, 12, 0}; };
            fresh_image(37, 23);
            area();
            op.run();
            const Rows full = read_rows(0, 40);

            fresh_image(37, 23);
            if (preview) {
                ASSERT_TRUE(preview_on());
            }
            const uint32_t offset = store_layout.result_offset;
            const Rows before = read_rows(offset, 40);
            area();
            input("idle 3\nkey Esc\nidle 100000000\n");
            op.run();
            const Rows after = read_rows(offset, 40);
            for (uint32_t r = store_layout.top_row; r < 40; ++r) {
                const bool done = r >= y && r < y + 3u;
                ASSERT_EQ(after[r], done ? full[r] : before[r])
                    << op.name << (preview ? " preview" : " in place") << " row " << r;
            }
        }
    }
}

TEST_F(Frame, TopMarginIsBlackForTheWindowFiltersOnly) {
    for (const Operation& op : OPERATIONS) {
        // White margin rows, as after loading.
        store_layout.preview_mode = 0;
        apply_layout();
        clear_rows_from(0);
        store_image(37, 23, pixel);
        set_area_entire_image();
        op.run();
        const Rows margin = read_rows(0, 2);
        const uint8_t want = op.fills_top_margin ? 255 : 0;
        for (const auto& row : margin)
            for (uint8_t v : row) ASSERT_EQ(v, want) << op.name;
    }
}

}  // namespace
