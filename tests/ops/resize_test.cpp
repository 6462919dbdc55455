// Resize_Area's integer sampling and Reduce_All's weight tables, row and
// column passes: sizes, cleared leftovers, preview mode and Esc.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ops/geometry.h"
#include "ops/resize.h"
#include "ops/rows_fixture.h"

namespace {

int pattern(int x, int y) { return 1 + (x * 7 + y * 13) % 251; }

// Every weight lies where an output centred on the input falls, at 256 x its
// fraction of the way to the next input, rounded down; the three entries the
// table sets apart are as listed.
TEST(ReducePattern, WeightsFollowCentredOutputs) {
    struct Listed {
        int factor, position, weight;
    };
    const Listed listed[] = {{6, 6, 43}, {11, 14, 209}, {13, 8, 184}};
    for (int f = 6; f <= 15; ++f) {
        const ReducePattern pattern = reduce_pattern(f);
        const int n = pattern.period;
        ASSERT_EQ(16 * n % 16, 0);
        std::vector<int> want(size_t(n), 0);
        for (int i = 0; i < f * n / 16; ++i) {
            const double p = (i + 0.5) * 16.0 / f - 0.5;
            const int k = int(std::floor(p));
            want[size_t(k)] = int(std::floor(256.0 * (p - k)));
        }
        for (const Listed& l : listed)
            if (l.factor == f) want[size_t(l.position)] = l.weight;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(pattern.weights[k], want[size_t(k)]) << "factor " << f << " at " << k;
    }
    const int periods[] = {8, 16, 2, 16, 8, 16, 4, 16, 8, 16, 1};
    for (int f = 6; f <= 16; ++f) {
        EXPECT_EQ(reduce_pattern(f).period, periods[f - 6]) << "factor " << f;
    }
    EXPECT_EQ(reduce_pattern(16).weights[0], 255);
    // Outside 6..16 there is none.
    EXPECT_EQ(reduce_pattern(5).weights, nullptr);
    EXPECT_EQ(reduce_pattern(17).weights, nullptr);
}

TEST(ReducedSize, IsTheTruncatedShareAndNeverZero) {
    struct Case {
        uint32_t size;
        int factor;
        uint32_t want;
    };
    const Case cases[] = {{100, 12, 75}, {333, 6, 124}, {5, 8, 2},      {1, 6, 1},
                          {2, 6, 1},     {0, 8, 0},     {16000, 8, 8000}, {40000, 15, 37500}};
    for (const Case& c : cases)
        EXPECT_EQ(reduced_size(c.size, c.factor), c.want) << c.size << " at " << c.factor;
}

TEST(ReduceRowColumns, HalvesARowByAveragingPairs) {
    const ReducePattern half = reduce_pattern(8);
    const uint8_t src[6] = {10, 20, 30, 40, 0, 0};
    uint8_t dst[6] = {};
    // (20 x 128) / 256 + (10 x 128) / 256 = 15; likewise 35.
    EXPECT_EQ(reduce_row_columns(src, dst, half.weights, half.period, 0, 4, 6),
              2);
    EXPECT_EQ(dst[0], 15);
    EXPECT_EQ(dst[1], 35);
}

// Every factor, on rows whose widths end at each phase of the period: each
// output blends input k and k + 1 by the weight of k.
TEST(ReduceRowColumns, EveryFactorMakesItsOutputsInOrder) {
    std::vector<uint8_t> src(300);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t((i * 151 + 7) % 256);
    for (int f = 6; f <= 15; ++f) {
        const uint8_t* p = reduce_pattern(f).weights;
        const int n = reduce_pattern(f).period;
        for (int width = 250; width < 250 + 16; ++width) {
            std::vector<int> want;
            for (int k = 0; k < width; ++k)
                if (p[k % n]) want.push_back(src[size_t(k) + 4] * p[k % n] / 256 +
                                             src[size_t(k) + 3] * (256 - p[k % n]) / 256);
            std::vector<uint8_t> dst(300, 0xEE);
            const uint32_t made = reduce_row_columns(src.data() + 3, dst.data() + 3, p, uint16_t(n),
                                                     0, uint16_t(width), 297);
            ASSERT_EQ(made, want.size()) << "factor " << f << " width " << width;
            for (size_t j = 0; j < want.size(); ++j)
                ASSERT_EQ(dst[3 + j], want[j]) << "factor " << f << " width " << width << " at " << j;
            EXPECT_EQ(dst[3 + want.size()], 0xEE);
        }
    }
}

TEST(ReduceRowColumns, ThePixelPastTheStoredRowCountsAsZero) {
    const ReducePattern half = reduce_pattern(8);
    // Three columns fill a stride of 3: the output at column 2 blends with 0.
    const uint8_t src[3] = {100, 50, 200};
    uint8_t dst[3] = {};
    EXPECT_EQ(reduce_row_columns(src, dst, half.weights, half.period, 0, 3, 3),
              2);
    EXPECT_EQ(dst[0], 50 / 2 + 100 / 2);
    EXPECT_EQ(dst[1], 200 / 2);
}

TEST(InterpolateRows, WeighsTheLowerRowByTheWeight) {
    const uint8_t upper[3] = {255, 0, 100}, lower[3] = {0, 255, 200};
    uint8_t out[3] = {};
    interpolate_rows(upper, lower, out, 0, 3, 213);
    EXPECT_EQ(out[0], 255 * 43 / 256);
    EXPECT_EQ(out[1], 255 * 213 / 256);
    EXPECT_EQ(out[2], 200 * 213 / 256 + 100 * 43 / 256);
}

class Resize : public RowsFixture {
protected:
    void resize(int x, int width, int y, int depth, int new_width, int new_depth) {
        resize_area(buffers.row_buffer_a, buffers.row_buffer_b, uint16_t(x), uint16_t(width),
                    store_layout.top_row + uint32_t(y), uint32_t(depth), uint16_t(new_width),
                    uint32_t(new_depth));
    }
};

// The scaled copy, worked out from the image before: nearest source pixel
// in whole pixels; outside the copy nothing changes.
TEST_F(Resize, WritesTheScaledCopyAtTheAreaCorner) {
    struct Case {
        int x, width, y, depth, new_width, new_depth;
    };
    const Case cases[] = {
        {4, 3, 2, 3, 5, 5},    // 3 to 5 is 5 wide
        {4, 6, 2, 4, 12, 8},   // doubling
        {4, 6, 2, 4, 3, 2},    // halving: the rest of the old area stays
        {4, 6, 2, 4, 6, 4},    // the same size changes nothing
        {4, 6, 2, 7, 6, 1},    // down to one row
        {0, 1, 0, 1, 9, 9},    // one pixel grown
        {10, 9, 3, 5, 1, 1},   // down to one pixel
        {0, 296, 1, 9, 592, 18},  // doubled to whole stored rows
        {0, 592, 0, 20, 296, 10}, // whole stored rows halved
    };
    for (const Case& c : cases) {
        put_image(592, 30, pattern);
        const Rows before = source_half();
        resize(c.x, c.width, c.y, c.depth, c.new_width, c.new_depth);
        Rows want = before;
        const uint32_t top = store_layout.top_row;
        for (int t = 0; t < c.new_depth; ++t)
            for (int col = 0; col < c.new_width; ++col)
                want.at(uint32_t(c.x + col), top + uint32_t(c.y + t)) =
                    before.at(uint32_t(c.x + col * c.width / c.new_width),
                              top + uint32_t(c.y + t * c.depth / c.new_depth));
        EXPECT_TRUE(source_half() == want) << c.width << "x" << c.depth << " to " << c.new_width
                                           << "x" << c.new_depth;
    }
}

class Reduce : public RowsFixture {
protected:
    // Reduce_All with its factors chosen.
    static void reduce(int width_factor, int depth_factor) {
        reduce_all({uint16_t(width_factor), uint16_t(depth_factor)});
    }
};

struct SizeCase {
    int width, depth, width_factor, depth_factor, new_width, new_depth;
};

// The image's new size, and nothing of the old one left beyond it.
TEST_F(Reduce, TheImageTakesItsNewSizeAndTheRestIsCleared) {
    const SizeCase cases[] = {
        {20, 100, 16, 12, 20, 75},  // depth 100 at 12/16
        {333, 4, 6, 16, 124, 4},    // width 333 at 6/16 makes 125 columns, keeps 124
        {6, 5, 16, 8, 6, 2},        // depth 5 at 8/16 makes 3 rows, keeps 2
        {1, 1, 6, 6, 1, 1},         // never below one pixel
        {37, 23, 16, 16, 37, 23},   // both 16: nothing changes
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.depth));
        put_image(c.width, c.depth, pattern);
        reduce(c.width_factor, c.depth_factor);
        EXPECT_EQ(store_layout.image_width, c.new_width);
        EXPECT_EQ(store_layout.image_depth, c.new_depth);
        EXPECT_EQ(store_layout.image_present, 1);
        const Rows r = rows(store_layout.top_row, uint32_t(c.depth) + 2);
        for (uint32_t y = 0; y < uint32_t(c.depth) + 2; ++y)
            for (uint32_t x = 0; x < uint32_t(c.width); ++x) {
                const bool inside = x < uint32_t(c.new_width) && y < uint32_t(c.new_depth);
                if (!inside) {
                    ASSERT_EQ(r.at(x, y), 0) << x << "," << y;
                } else if (c.width_factor == 16 && c.depth_factor == 16) {
                    ASSERT_EQ(r.at(x, y), pattern(int(x), int(y)));
                }
            }
    }
}

// Depth 5 at 8/16 makes outputs from rows 0, 2 and 4; rows below are cleared.
TEST_F(Reduce, RowsInterpolateDownwardsAndTheRestIsCleared) {
    put_image(6, 5, [](int x, int y) { return 10 * (y + 1) + x; });
    bool stopped = true;
    const uint32_t y = store_layout.top_row;
    EXPECT_EQ(reduce_rows(buffers.band_buffer_a, buffers.row_buffer_a, reduce_pattern(8), false, 0,
                          6, y, 5, stopped),
              y + 3);
    EXPECT_FALSE(stopped);
    const Rows r = rows(y, 6);
    for (int x = 0; x < 6; ++x) {
        const int v[5] = {10 + x, 20 + x, 30 + x, 40 + x, 50 + x};
        EXPECT_EQ(r.at(uint32_t(x), 0), v[1] / 2 + v[0] / 2);
        EXPECT_EQ(r.at(uint32_t(x), 1), v[3] / 2 + v[2] / 2);
        EXPECT_EQ(r.at(uint32_t(x), 2), 0 / 2 + v[4] / 2);  // with the empty row below
        for (uint32_t k = 3; k < 6; ++k) EXPECT_EQ(r.at(uint32_t(x), k), 0);
    }
}

// Width 333 at 6/16 makes 125 outputs but keeps 124; the 125th is cleared.
TEST_F(Reduce, ColumnsPastTheNewWidthAreCleared) {
    put_image(333, 3, pattern);
    reduce(6, 16);
    const Rows r = rows(store_layout.top_row, 3);
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_NE(r.at(123, row), 0);
        for (uint32_t x = 124; x < 333; ++x) ASSERT_EQ(r.at(x, row), 0) << x;
        // Output 0 from input 0 at 213/256, output 1 from input 3 at 128/256.
        const int p0 = pattern(0, int(row)), p1 = pattern(1, int(row));
        EXPECT_EQ(r.at(0, row), p1 * 213 / 256 + p0 * 43 / 256);
        const int p3 = pattern(3, int(row)), p4 = pattern(4, int(row));
        EXPECT_EQ(r.at(1, row), p4 * 128 / 256 + p3 * 128 / 256);
    }
}

// A full-width image (stride 2048) halves into the left half of its rows.
TEST_F(Reduce, AFullWidthImageHalvesBothWays) {
    put_image(2048, 4, [](int x, int) { return x & 255; });
    reduce(8, 8);
    const Rows r = rows(store_layout.top_row, 4);
    // Rows alike: each pixel v becomes v / 2 + v / 2, then pairs of columns blend.
    auto rowed = [](int v) { return v / 2 + v / 2; };
    for (uint32_t j : {0u, 100u, 1023u}) {
        const int a = rowed(int(2 * j) & 255), b = rowed(int(2 * j + 1) & 255);
        EXPECT_EQ(r.at(j, 0), b / 2 + a / 2) << j;
    }
    EXPECT_EQ(r.at(1024, 0), 0);
    EXPECT_EQ(r.at(2047, 1), 0);
    for (uint32_t x = 0; x < 2048; ++x) ASSERT_EQ(r.at(x, 2), 0);
}

TEST_F(Reduce, PreviewResultEqualsTheInPlaceResult) {
    struct Case {
        int width, depth, width_factor, depth_factor;
    };
    // The last case reaches the end of the source half: the row below the
    // image lies in the result half and must read as the empty row it is in
    // place.
    const Case cases[] = {{37, 23, 8, 8}, {101, 40, 6, 13}, {45, 30, 16, 9}, {60, 881, 11, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.depth));
        expect_preview_matches_in_place(c.width, c.depth, pattern,
                                        [&] { reduce(c.width_factor, c.depth_factor); });
    }
}

// An area given to the passes that reaches past the source half stops at it.
TEST_F(Reduce, RowsPastTheSourceHalfAreNeitherReadNorWritten) {
    put_image(20, 100, pattern);
    preview_on();
    const Rows result_before = result_half();
    const uint32_t half = store_layout.result_offset;
    bool stopped = false;
    // From 4 rows above the half's end, 10 rows: only 4 lie in the half.
    const uint32_t out = reduce_rows(buffers.band_buffer_a, buffers.row_buffer_a,
                                     reduce_pattern(8), false, 0, 20, half - 4, 10, stopped);
    EXPECT_EQ(out, half - 4 + 2);
    const Rows after = result_half();
    // Only rows half - 4 .. half - 1 of the source (their result rows) changed.
    for (uint32_t r = 0; r + 4 < half; ++r)
        for (uint32_t x = 0; x < after.stride; ++x)
            ASSERT_EQ(after.at(x, r), result_before.at(x, r)) << r;
}

// Esc in the depth pass, after any number of rows: the pass still makes the
// whole image at its new depth, every row below it cleared, and the width
// pass is not started. The result is the same with undo on or off: it is
// not kept there.
TEST_F(Reduce, EscInTheDepthPassStillMakesTheWholeDepth) {
    for (const int polls : {0, 1, 50, 250, 500}) {
        SCOPED_TRACE(polls);
        put_image(10, 600, pattern);
        script((polls ? "idle " + std::to_string(polls) + "\n" : std::string()) + "key Esc\n");
        const OperationResult result = reduce_all({8, 8});
        EXPECT_TRUE(result.stopped);
        EXPECT_EQ(store_layout.image_depth, 300);
        EXPECT_EQ(store_layout.image_width, 10) << "no width pass after the Esc";
        EXPECT_TRUE(store_layout.image_present);
        const Rows r = rows(store_layout.top_row, 601);
        for (uint32_t y = 0; y < 601; ++y)
            for (uint32_t x = 0; x < 10; ++x) {
                const int want =
                    y < 300 ? pattern(int(x), int(2 * y + 1)) / 2 + pattern(int(x), int(2 * y)) / 2 : 0;
                ASSERT_EQ(r.at(x, y), want) << x << "," << y;
            }
    }
}

// The row pass alone notes the Esc and runs to the end, clearing the rows
// given up.
TEST_F(Reduce, EscInTheRowPassIsNotedAndThePassEnds) {
    put_image(10, 600, pattern);
    script("idle 1\nkey Esc\n");
    bool stopped = false;
    const uint32_t y = store_layout.top_row;
    const uint32_t out = reduce_rows(buffers.band_buffer_a, buffers.row_buffer_a,
                                     reduce_pattern(8), false, 0, 10, y, 600, stopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(out, y + 300);
    EXPECT_EQ(rows(out, 1).at(3, 0), 0);
}

}  // namespace
