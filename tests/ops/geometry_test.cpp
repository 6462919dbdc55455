// Rotate, Mirror and the copies on store rows: exact extents, overlapping
// copies in both directions, the combine modes, preview mode and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "display/screen_probe.h"
#include "ops/geometry.h"
#include "ops/resize.h"
#include "ops/rows_fixture.h"
#include "shell/shell.h"
#include "store/row_store.h"

namespace {

// Distinct values in every column and row, never 0.
int pattern(int x, int y) { return 1 + (x * 7 + y * 13) % 251; }

TEST(ReverseSpan, ReversesExactlyTheSpan) {
    for (int w : {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 33, 100}) {
        const uint16_t width = uint16_t(w);
        std::vector<uint8_t> row(140), want;
        std::iota(row.begin(), row.end(), uint8_t(1));
        want = row;
        std::reverse(want.begin() + 5, want.begin() + 5 + width);
        reverse_span(row.data(), 5, width);
        EXPECT_EQ(row, want) << "width " << width;
    }
}

TEST(RotateRowPair, ExchangesTheRowsReversed) {
    for (int w : {1, 2, 9, 16, 40}) {
        const uint16_t width = uint16_t(w);
        std::vector<uint8_t> a(60), b(60);
        std::iota(a.begin(), a.end(), uint8_t(1));
        std::iota(b.begin(), b.end(), uint8_t(100));
        std::vector<uint8_t> want_a = a, want_b = b;
        for (int k = 0; k < width; ++k) {
            want_a[3 + k] = b[3 + width - 1 - k];
            want_b[3 + k] = a[3 + width - 1 - k];
        }
        rotate_row_pair(a.data(), b.data(), 3, width);
        EXPECT_EQ(a, want_a) << "width " << width;
        EXPECT_EQ(b, want_b) << "width " << width;
    }
}

class Geometry : public RowsFixture {};

struct Extent {
    int x, width, y, depth;
};

// The area turned by 180 degrees or mirrored; nothing outside it changes,
// whatever the parity of its extent.
TEST_F(Geometry, RotateAndMirrorMoveExactlyTheArea) {
    const Extent cases[] = {
        {10, 3, 4, 1},   // odd width: the middle column stays
        {10, 4, 4, 2},   // even extents
        {0, 1, 0, 1},    // one pixel: nothing moves
        {5, 5, 3, 3},    // odd both ways: the middle pixel stays
        {0, 301, 0, 7},  // the whole image, odd width and depth
        {590, 2, 0, 7},  // up to the last stored column
        {591, 1, 0, 7},  // the last stored column alone
    };
    for (const Extent& c : cases) {
        for (bool rotate : {false, true}) {
            put_image(301, 7, pattern);
            const Rows before = source_half();
            const uint32_t y = store_layout.top_row + uint32_t(c.y);
            if (rotate)
                rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, uint16_t(c.x),
                            uint16_t(c.width), y, uint32_t(c.depth));
            else
                mirror_area(buffers.row_buffer_a, uint16_t(c.x), uint16_t(c.width), y,
                            uint32_t(c.depth));
            Rows want = before;
            for (int j = 0; j < c.depth; ++j)
                for (int i = 0; i < c.width; ++i) {
                    const int from_x = c.x + c.width - 1 - i;
                    const int from_y = rotate ? c.y + c.depth - 1 - j : c.y + j;
                    want.at(uint32_t(c.x + i), y + uint32_t(j)) =
                        before.at(uint32_t(from_x), store_layout.top_row + uint32_t(from_y));
                }
            EXPECT_TRUE(source_half() == want)
                << (rotate ? "rotate " : "mirror ") << c.x << "," << c.width << "," << c.y << ","
                << c.depth;
        }
    }
}

TEST_F(Geometry, RotateTwiceAndMirrorTwiceGiveBackTheImage) {
    put_image(37, 23, pattern);
    const Rows before = source_half();
    for (int k = 0; k < 2; ++k) rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, 3, 17, 5, 11);
    EXPECT_TRUE(source_half() == before);
    for (int k = 0; k < 2; ++k) mirror_area(buffers.row_buffer_a, 0, 37, 2, 23);
    EXPECT_TRUE(source_half() == before);
}

// An area that reaches below the store is cut at its end, never written past it.
TEST_F(Geometry, AnAreaPastTheLastStoredRowIsCut) {
    put_image(20, 10, pattern);
    const uint32_t last = store_layout.store_rows - 1;
    rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, 0, 20, last - 1, 10);
    mirror_area(buffers.row_buffer_a, 0, 20, last, 10);
    copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 0, 20, 2, 10, 0, last - 2, 1);
    EXPECT_EQ(shell.fatal_error_seen, 0);
    EXPECT_EQ(rows(last - 2, 1).at(5, 0), pattern(5, 0));
}

// Copying the image area with the destination's corner at (dest_x, dest_y):
// every destination byte combines the source byte as it was before the copy.
struct CopyCase {
    int mode, x, width, y, depth, dest_x, dest_y;
};

int combined(int mode, int dst, int src) {
    switch (mode) {
        case 1: return src;
        case 2: return dst & src;
        case 3: return dst ^ src;
        case 4: return dst | src;
    }
    return dst;
}

TEST_F(Geometry, CopiesCombineWithTheDestinationAsItWas) {
    const CopyCase cases[] = {
        {1, 2, 10, 3, 8, 2, 4},   // one row down, overlapping: descending order
        {1, 2, 10, 3, 8, 2, 2},   // one row up: ascending order
        {1, 2, 10, 3, 8, 5, 3},   // sideways over itself
        {1, 4, 10, 3, 8, 1, 9},   // up, left and down-right overlaps
        {2, 0, 12, 0, 5, 9, 6},   // AND
        {3, 0, 12, 0, 5, 9, 6},   // XOR
        {4, 0, 12, 0, 5, 9, 6},   // OR
        {3, 3, 6, 2, 6, 4, 3},    // XOR overlapping one row and column down
    };
    for (const CopyCase& c : cases) {
        put_image(30, 20, pattern);
        const Rows before = source_half();
        const uint32_t top = store_layout.top_row;
        copy_area(buffers.row_buffer_a, buffers.row_buffer_b, uint16_t(c.x), uint16_t(c.width),
                  top + uint32_t(c.y), uint32_t(c.depth), uint16_t(c.dest_x),
                  top + uint32_t(c.dest_y), c.mode);
        Rows want = before;
        for (int j = 0; j < c.depth; ++j)
            for (int i = 0; i < c.width; ++i) {
                uint8_t& d = want.at(uint32_t(c.dest_x + i), top + uint32_t(c.dest_y + j));
                d = uint8_t(combined(c.mode, before.at(uint32_t(c.dest_x + i),
                                                       top + uint32_t(c.dest_y + j)),
                                     before.at(uint32_t(c.x + i), top + uint32_t(c.y + j))));
            }
        EXPECT_TRUE(source_half() == want) << "mode " << c.mode << " to " << c.dest_x << ","
                                           << c.dest_y;
    }
}

TEST_F(Geometry, CopyOntoItselfChangesNothingExceptXorWhichClears) {
    for (int mode : {1, 2, 3, 4}) {
        put_image(30, 20, pattern);
        const Rows before = source_half();
        copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 4, 9, 5, 7, 4, 5, mode);
        Rows want = before;
        if (mode == 3)
            for (uint32_t r = 5; r < 12; ++r)
                for (uint32_t x = 4; x < 13; ++x) want.at(x, r) = 0;
        EXPECT_TRUE(source_half() == want) << "mode " << mode;
    }
}

TEST_F(Geometry, WhiteAreasClearUnderAndAndChangeNothingUnderOr) {
    for (int mode : {2, 4}) {
        // Columns 0..9 white (0), the rest patterned.
        put_image(40, 10, [](int x, int y) { return x < 10 ? 0 : pattern(x, y); });
        const Rows before = source_half();
        copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 0, 10, 2, 10, 20, 2, mode);
        Rows want = before;
        if (mode == 2)
            for (uint32_t r = 2; r < 12; ++r)
                for (uint32_t x = 20; x < 30; ++x) want.at(x, r) = 0;
        EXPECT_TRUE(source_half() == want) << "mode " << mode;
    }
}

// In preview mode every operation reads the source half and writes the
// result half, which ends up as the in-place result would be; this holds
// for an area at the very bottom of an image that nearly fills the half.
TEST_F(Geometry, PreviewResultEqualsTheInPlaceResult) {
    struct Op {
        const char* name;
        int depth;
        std::function<void()> run;
    };
    auto rotate = [](uint32_t y, uint32_t d) {
        return [=] { rotate_area(buffers.row_buffer_b, buffers.row_buffer_a, 3, 21, y, d); };
    };
    // The deepest image that leaves the two margin rows inside the source half.
    const uint32_t deep = 1771 / 2 - 2 - 2;
    const Op ops[] = {
        {"rotate", 30, rotate(4, 17)},
        {"rotate at the bottom", int(deep), rotate(2 + deep - 9, 9)},
        {"mirror", 30, [] { mirror_area(buffers.row_buffer_a, 1, 40, 2, 30); }},
        {"copy down", 30,
         [] { copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 2, 20, 4, 12, 3, 5, 1); }},
        {"copy up xor", 30,
         [] { copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 2, 20, 8, 12, 6, 7, 3); }},
        {"copy to the bottom or", int(deep),
         [=] {
             copy_area(buffers.row_buffer_a, buffers.row_buffer_b, 0, 20, 2, 12, 9, 2 + deep - 12,
                       4);
         }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        expect_preview_matches_in_place(45, op.depth, pattern, op.run);
    }
}

TEST_F(Geometry, EscBetweenRowsKeepsTheRowsDone) {
    put_image(30, 600, pattern);
    const Rows before = source_half();
    // The keyboard is polled between every two rows: the first poll finds
    // nothing, the second an Esc.
    script("idle 1\nkey Esc\n");
    mirror_area(buffers.row_buffer_a, 0, 30, 2, 600);
    const Rows after = source_half();
    uint32_t changed = 0;
    for (uint32_t r = 2; r < 602; ++r) {
        if (after.at(0, r) == before.at(0, r)) break;
        EXPECT_EQ(after.at(0, r), before.at(29, r));
        ++changed;
    }
    EXPECT_EQ(changed, 1u);
    for (uint32_t r = 2 + changed; r < 602; ++r) ASSERT_EQ(after.at(0, r), before.at(0, r)) << r;
}

// Every moving operation polls Esc before each row (Rotate before each pair
// of rows) however narrow the rows: an Esc at the fourth poll leaves three
// steps done, and the result says it was stopped.
TEST_F(Geometry, EscIsPolledBeforeEveryRow) {
    struct Case {
        const char* name;
        std::function<OperationResult()> run;
        uint32_t rows_done;
    };
    const uint32_t top = 2;
    const Case cases[] = {
        {"rotate", [=] { return rotate_area(StoreRect{0, 30, top, 600}, {}); }, 6},
        {"mirror", [=] { return mirror_area(StoreRect{0, 30, top, 600}, {}); }, 3},
        {"copy", [=] { return copy_area(StoreRect{0, 10, top, 300}, {12, top + 5, COMBINE_OR}); },
         3},
        {"resize", [=] { return resize_area(StoreRect{0, 10, top, 300}, {20, 600}); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_image(30, 600, pattern);
        script("idle 3\nkey Esc\n");
        const OperationResult result = c.run();
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(result.rows_done, c.rows_done);
    }
}

// Row counts past 65535 (two passes over a deep image) still show the
// right share done.
TEST_F(Geometry, ProgressOfDeepPassesShowsTheShareDone) {
    struct Case {
        uint32_t done, total;
        const char* shown;
    };
    // The figure changes at steps of a power of two near an eighth of the total.
    const Case cases[] = {{0, 80000, "  0%"}, {40960, 80000, " 51%"}, {65536, 80000, " 81%"},
                          {16384, 32000, " 51%"}};
    for (const Case& c : cases) {
        show_row_progress(c.done, c.total);
        EXPECT_TRUE(probe::text_at(4, 15, c.shown)) << c.done << " of " << c.total;
    }
}

}  // namespace
