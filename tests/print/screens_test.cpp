// Burkes error diffusion and the halftone screens on single rows.
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <random>
#include <vector>

#include "print/screens.h"

namespace {

struct Identity {
    uint8_t curve[256];
    Identity() { std::iota(curve, curve + 256, 0); }
};
const Identity identity;

// Converts a row of width pixels with the row below it; returns the output.
std::vector<uint8_t> burkes(std::vector<uint8_t>& row, std::vector<uint8_t>& below,
                            const uint8_t* curve = identity.curve) {
    std::vector<uint8_t> out(row.size(), 77);
    BurkesLut lut;
    build_burkes_lut(curve, lut);
    burkes_convert_row(row.data(), below.data(), out.data(), uint16_t(row.size()), lut);
    return out;
}

TEST(Burkes, DecidesAbove128WithoutIncomingError) {
    struct Case {
        uint8_t value;
        uint8_t out;
    };
    for (Case c : {Case{0, 0}, Case{128, 0}, Case{129, 255}, Case{255, 255}}) {
        std::vector<uint8_t> row{c.value}, below{0};
        EXPECT_EQ(burkes(row, below)[0], c.out) << int(c.value);
    }
}

TEST(Burkes, UniformWhiteAndBlackPassNoError) {
    for (uint8_t v : {uint8_t(0), uint8_t(255)}) {
        std::vector<uint8_t> row(20, v), below(20, v);
        for (uint8_t o : burkes(row, below)) ASSERT_EQ(o, v);
        for (uint8_t b : below) ASSERT_EQ(b, v);
    }
}

// One pixel of 100 (white, error +100) among pixels that the curve maps to
// 0 (no error of their own): 25 and 12 to the right, 6 12 25 12 6 below.
TEST(Burkes, SharesAreTheWeightsOverThirtyTwoTruncated) {
    uint8_t curve[256] = {};
    curve[100] = 100;
    std::vector<uint8_t> row{0, 0, 100, 0, 0, 0, 0}, below(7, 0);
    std::vector<uint8_t> out = burkes(row, below, curve);
    EXPECT_EQ(below, (std::vector<uint8_t>{6, 12, 25, 12, 6, 0, 0}));
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 100, 25, 12, 0, 0}));
    for (uint8_t o : out) EXPECT_EQ(o, 0);
}

// A black pixel of 200 has error -55: shares -13, -6 / -3, -6, -13, -6, -3,
// truncated toward zero, and sums clamp at 0.
TEST(Burkes, NegativeErrorTruncatesTowardZeroAndClampsAtZero) {
    std::vector<uint8_t> row{0, 0, 200, 10, 3}, below{2, 100, 5, 100, 1};
    burkes(row, below);
    // Column 3 (10 - 13 clamps to 0) then white with no error of its own;
    // column 4 got 3 - 6, clamped to 0.
    EXPECT_EQ(row[3], 0);
    EXPECT_EQ(row[4], 0);
    EXPECT_EQ(below, (std::vector<uint8_t>{0, 94, 0, 94, 0}));
}

TEST(Burkes, SharesPastTheImageColumnsAreDropped) {
    // Width 2 of a longer buffer: column 2 and on never change.
    std::vector<uint8_t> row{0, 100, 50, 50}, below{0, 0, 50, 50}, out(4, 77);
    BurkesLut lut;
    build_burkes_lut(identity.curve, lut);
    burkes_convert_row(row.data(), below.data(), out.data(), 2, lut);
    EXPECT_EQ(row[2], 50);
    EXPECT_EQ(below[2], 50);
    EXPECT_EQ(out[2], 77);
    EXPECT_EQ(below[0], 100 / 8);
    EXPECT_EQ(below[1], 100 / 4);
}

TEST(Burkes, ReadsThroughTheCurveButAddsToStoredValues) {
    // A curve that maps 10 to 200: the pixel prints black and pushes
    // 200 - 255 = -55 into the stored (uncurved) neighbours.
    uint8_t curve[256];
    std::iota(curve, curve + 256, 0);
    curve[10] = 200;
    std::vector<uint8_t> row{10, 40}, below{60, 60};
    std::vector<uint8_t> out = burkes(row, below, curve);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(row[1], 40 - 13);
    // Then column 1 (27, white) sends +3 and +6 below.
    EXPECT_EQ(below, (std::vector<uint8_t>{60 - 13 + 3, 60 - 6 + 6}));
}

// ---- halftone screens ------------------------------------------------------

TEST(HalftoneTables, EachCellHoldsEveryLevelOnceAndTheTopLevelAsTabled) {
    for (int s = 0; s < HALFTONE_SCREENS; ++s) {
        const HalftoneScreen& h = halftone_screens[s];
        const int top = h.size == 6 ? 31 : 15;
        std::array<int, 32> count{};
        for (int r = 0; r < h.size; ++r)
            for (int c = 0; c < h.size; ++c) ++count[h.cell[r][c]];
        for (int v = 0; v < top; ++v) EXPECT_EQ(count[v], 1) << "screen " << s + 1 << " level " << v;
        EXPECT_EQ(count[top], h.size == 6 ? 5 : 1) << "screen " << s + 1;
    }
}

// Black dots of one whole cell of a uniform value.
int cell_dots(int screen, uint8_t value) {
    HalftoneLut lut;
    build_halftone_lut(screen, identity.curve, lut);
    const int n = lut.size;
    std::vector<uint8_t> row(size_t(n) * 3, value), out(row.size());
    int dots = 0;
    for (int r = 0; r < n; ++r) {
        halftone_convert_row(row.data(), out.data(), uint16_t(row.size()), uint32_t(r), lut);
        for (int x = 0; x < n; ++x) dots += out[size_t(x)] == 255;
    }
    return dots;
}

TEST(Halftone, UniformValuesBlackenAsManyDotsAsTheirScaledLevel) {
    struct Case {
        int screen;
        uint8_t value;
        int dots;
    };
    for (Case c : {Case{1, 255, 31}, Case{2, 255, 31}, Case{3, 255, 15}, Case{1, 64, 8},
                   Case{2, 64, 8}, Case{3, 64, 4}, Case{1, 0, 0}, Case{3, 15, 0}})
        EXPECT_EQ(cell_dots(c.screen, c.value), c.dots) << c.screen << " " << int(c.value);
}

TEST(Halftone, PatternFollowsTheStoreRowAndColumn) {
    HalftoneLut lut;
    build_halftone_lut(3, identity.curve, lut);
    // Value 16 * 8 = 128 scales to 8: black where the threshold is below 8.
    std::vector<uint8_t> row(10, 128), out(10);
    for (uint32_t store_row : {0u, 2u, 5u, 1002u}) {
        halftone_convert_row(row.data(), out.data(), 10, store_row, lut);
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(out[size_t(x)],
                      halftone_screens[2].cell[store_row % 4][x % 4] < 8 ? 255 : 0)
                << store_row << "," << x;
    }
}

TEST(Halftone, LeavesColumnsPastTheWidthAlone) {
    HalftoneLut lut;
    build_halftone_lut(1, identity.curve, lut);
    std::vector<uint8_t> row(8, 255), out(8, 77);
    halftone_convert_row(row.data(), out.data(), 7, 0, lut);
    EXPECT_EQ(out[7], 77);
}

// Two rows at once against the two conversions one after the other, on
// random rows and curves, at widths below, at and past the lag between the
// rows: both outputs and all three rows' bytes the same.
TEST(Burkes, TwoRowsAtOnceGiveTheBytesOfOneAfterTheOther) {
    std::mt19937 rng(23);
    for (int width : {1, 2, 3, 5, 8, 9, 10, 13, 16, 17, 100, 641, 2048})
        for (int trial = 0; trial < 4; ++trial) {
            uint8_t curve[256];
            for (auto& c : curve) c = uint8_t(trial == 0 ? &c - curve : rng());
            BurkesLut lut;
            build_burkes_lut(curve, lut);
            std::vector<uint8_t> rows(3 * size_t(width));
            for (auto& b : rows) b = uint8_t(rng());
            std::vector<uint8_t> paired(rows), outs(2 * size_t(width) + 1, 77);
            std::vector<uint8_t> paired_outs(outs);
            uint8_t* r = rows.data();
            burkes_convert_row(r, r + width, outs.data(), uint16_t(width), lut);
            burkes_convert_row(r + width, r + 2 * width, outs.data() + width, uint16_t(width), lut);
            uint8_t* p = paired.data();
            burkes_convert_rows(p, p + width, p + 2 * width, paired_outs.data(),
                                paired_outs.data() + width, uint16_t(width), lut);
            ASSERT_EQ(paired, rows) << "width " << width;
            ASSERT_EQ(paired_outs, outs) << "width " << width;
        }
}

}  // namespace
