// Converting one stored row into the four bit planes of the row block.
#include <gtest/gtest.h>

#include <vector>

#include "display/render.h"

namespace {

// Palette index of output pixel k from the planar layout.
int index_at(const std::vector<uint8_t>& planes, int out_width, int k) {
    const int plane_bytes = (out_width + 7) / 8;
    int index = 0;
    for (int p = 0; p < 4; ++p)
        if (planes[p * plane_bytes + k / 8] & (0x80 >> (k % 8))) index |= 1 << p;
    return index;
}

struct PackCase {
    const char* name;
    int step, out_width, in_width, source_length;
};

// The source row: a pattern that makes every pixel's expected index differ
// from its neighbours' often, and covers every value.
uint8_t source_value(int column) { return uint8_t(column * 37 + (column >> 3)); }

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class PackRows : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackRows, EachOutputPixelShowsTheTopBitsOfEveryStepthSourceByte) {
    const PackCase& c = GetParam();
    std::vector<uint8_t> source(c.source_length);
    for (int i = 0; i < c.source_length; ++i) source[i] = source_value(i);
    const int plane_bytes = (c.out_width + 7) / 8;
    // Stale contents of the block must not show through; the guard bytes
    // after the planes must stay untouched.
    std::vector<uint8_t> planes(4 * plane_bytes + 16, 0xA5);
    pack_row_planes(source.data(), planes.data(), uint16_t(c.out_width), uint16_t(c.step),
                    uint16_t(c.in_width));
    const int n = c.step == 1 ? c.in_width : c.in_width / c.step;
    for (int k = 0; k < c.out_width; ++k) {
        int expected = k < n ? source[size_t(k) * c.step] >> 4 : 0;
        ASSERT_EQ(index_at(planes, c.out_width, k), expected) << c.name << " pixel " << k;
    }
    for (int i = 4 * plane_bytes; i < int(planes.size()); ++i) ASSERT_EQ(planes[i], 0xA5);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PackRows,
    ::testing::Values(PackCase{"full_window", 1, 592, 592, 592},
                      PackCase{"half_pane", 1, 294, 294, 294},  // not a multiple of 8
                      PackCase{"narrow_tail", 1, 13, 13, 13},
                      PackCase{"short_input", 1, 592, 300, 300},
                      PackCase{"reduced_by_5", 5, 592, 2048, 2048},  // 409 pixels
                      PackCase{"reduced_by_3", 3, 592, 1000, 1000},
                      PackCase{"reduced_by_16", 16, 592, 2048, 2048}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PackRowPlanes, PixelValuesMapToTheirTopFourBits) {
    const struct {
        uint8_t value;
        int index;
    } cases[] = {{0, 0}, {15, 0}, {16, 1}, {127, 7}, {128, 8}, {240, 15}, {255, 15}};
    for (const auto& c : cases) {
        std::vector<uint8_t> source(8, c.value);
        std::vector<uint8_t> planes(4, 0);
        pack_row_planes(source.data(), planes.data(), 8, 1, 8);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(index_at(planes, 8, k), c.index) << int(c.value);
    }
}

TEST(PackRowPlanes, StepFiveOverAWideRowFillsExactly409Columns) {
    std::vector<uint8_t> source(2048, 0xFF);
    std::vector<uint8_t> planes(4 * 74, 0);
    pack_row_planes(source.data(), planes.data(), 592, 5, 2048);
    for (int k = 0; k < 592; ++k) ASSERT_EQ(index_at(planes, 592, k), k < 409 ? 15 : 0) << k;
}

}  // namespace
