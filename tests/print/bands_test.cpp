// The band loop over the row store: which rows it reads and writes back.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "view/view_layout.h"
#include "curves/curves.h"
#include "display/screen_fixture.h"
#include "print/bands.h"
#include "print/screens.h"

namespace {

class BandLoop : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        std::iota(print_curve, print_curve + 256, 0);
    }
    std::vector<uint8_t> row(uint32_t r) {
        std::vector<uint8_t> v(store_layout.row_stride);
        store_read_row(v.data(), uint32_t(v.size()), r, 0);
        return v;
    }
    void fill_row(uint32_t r, uint8_t value) {
        std::vector<uint8_t> v(store_layout.row_stride, value);
        store_write_row(v.data(), uint32_t(v.size()), r, 0);
    }
    // Halftone_3 of a uniform 255 at store row r: black but where the cell
    // holds 15.
    static uint8_t halftone_3_of_black(uint32_t r, int x) {
        return halftone_screens[2].cell[r % 4][x % 4] < 15 ? 255 : 0;
    }
};

TEST_F(BandLoop, ALastPartialBandWritesBackOnlyImageRows) {
    store_image(20, 13, [](int, int) { return 255; });
    for (uint32_t r = 15; r < 18; ++r) fill_row(r, 77);
    EXPECT_EQ(run_bands(METHOD_HALFTONE_3, BAND_TO_STORE), BANDS_DONE);
    for (uint32_t r = 2; r < 15; ++r) {
        const std::vector<uint8_t> v = row(r);
        for (int x = 0; x < 20; ++x) ASSERT_EQ(v[size_t(x)], halftone_3_of_black(r, x)) << r << "," << x;
        ASSERT_EQ(v[20], 0) << "columns past the image keep what the store held";
    }
    for (uint32_t r = 15; r < 18; ++r) EXPECT_EQ(row(r)[0], 77) << r;
}

// A stride of 594 gives 1765 rows: the deepest image ends at row 1763 and
// its last band (rows 1762..1770) reaches past the store's last row.
TEST_F(BandLoop, AnImageAsDeepAsTheStoreAllowsIsConvertedToItsLastRow) {
    store_image(594, 1, [](int, int) { return 255; });
    ASSERT_EQ(store_layout.store_rows, 1765);
    const uint16_t depth = uint16_t(store_layout.max_image_depth);
    for (uint32_t r = 2; r < 2u + depth; ++r) fill_row(r, 255);
    store_layout.image_depth = depth;
    apply_layout();
    EXPECT_EQ(run_bands(METHOD_HALFTONE_3, BAND_TO_STORE), BANDS_DONE);
    const uint32_t last = 2u + depth - 1;
    ASSERT_EQ(last, 1762u);
    const std::vector<uint8_t> v = row(last);
    for (int x = 0; x < 594; ++x) ASSERT_EQ(v[size_t(x)], halftone_3_of_black(last, x)) << x;
    EXPECT_EQ(row(last + 1)[0], 0);
}

// In preview mode the last band of an image that fills the source half
// would read the result half and write past the store's end; it reads only
// source rows and writes only the result rows of the image.
TEST_F(BandLoop, PreviewKeepsToItsHalves) {
    store_image(592, 1, [](int, int) { return 0; });
    ASSERT_EQ(store_layout.store_rows, 1771);
    store_layout.preview_mode = 1;
    // Rows 2..882 and the two margin rows below fill the source half 0..884;
    // the last band starts at row 882.
    store_layout.image_depth = 881;
    apply_layout();
    ASSERT_EQ(store_layout.result_offset, 885);
    for (uint32_t r = 2; r < 883; ++r) fill_row(r, 255);
    prepare_result_half();
    EXPECT_EQ(run_bands(METHOD_HALFTONE_3, BAND_TO_STORE), BANDS_DONE);
    for (uint32_t r : {2u, 500u, 882u}) {
        EXPECT_EQ(row(r)[3], 255) << "source row " << r << " untouched";
        const std::vector<uint8_t> v = row(r + 885);
        for (int x = 0; x < 592; ++x) ASSERT_EQ(v[size_t(x)], halftone_3_of_black(r, x)) << r << "," << x;
    }
    EXPECT_EQ(row(883 + 885)[0], 0) << "only image rows are written back";
}

TEST_F(BandLoop, EscBetweenBandsLeavesTheRestUnconverted) {
    store_image(20, 24, [](int, int) { return 255; });
    script("idle 1\nkey Esc\n");
    EXPECT_EQ(run_bands(METHOD_HALFTONE_3, BAND_TO_STORE), BANDS_STOPPED);
    // The poll of the first band brought nothing, the second one the Esc.
    for (uint32_t r = 2; r < 10; ++r)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(row(r)[size_t(x)], halftone_3_of_black(r, x)) << r;
    for (uint32_t r = 10; r < 26; ++r) EXPECT_EQ(row(r)[3], 255) << "row " << r << " stays gray";
}

}  // namespace
