// The point operations: each code on a row, and over an area of the store in
// place and into the result half, with Esc between rows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "view/view_layout.h"
#include "analysis/histogram_tables.h"
#include "curves/curves.h"
#include "display/screen_fixture.h"
#include "ops/point_ops.h"
#include "core/state.h"

namespace {

// Checks the point operations at two levels. The row tests call map_point_row on local arrays and
// compare every byte with a small model function. The area tests store a 37 by 23 image made from
// this formula, run apply_point_operation through the fixture, then read stored rows back and
// compare them with the formula again, so a pixel's old value is known without saving it. Key
// scripts must be set before the run, because the keys are polled while it works.
int fixture_pixel(int x, int y) { return (x * 7 + y * 13) & 255; }

TEST(PointRows, EachCodeMapsEveryPixelByItself) {
    for (int i = 0; i < 256; ++i) remap_curve[i] = uint8_t((i * 3) & 255);
    for (int i = 0; i < 256; ++i) histogram.equalize_table[i] = uint8_t(255 - i / 2);
    struct Case {
        uint16_t operation;
        uint8_t value;
        // Gets the pixel's old value and the case's value, and returns the byte expected in its
        // place.
        int (*want)(int p, int value);
        const uint8_t* table = nullptr;
    };
    const Case cases[] = {
        {POINT_NEGATIVE, 0, [](int p, int) { return 255 - p; }},
        {POINT_BIT_AND, 0xF0, [](int p, int) { return p & 0xF0; }},
        {POINT_BIT_OR, 0x0C, [](int p, int) { return p | 0x0C; }},
        {POINT_REMAP_GRAY, 0, [](int p, int) { return (p * 3) & 255; }, remap_curve},
        {POINT_REMAP_GRAY, 0, [](int p, int) { return p; }},  // no table: unchanged
        {POINT_INSERT, 0, [](int, int) { return 0; }},
        {POINT_INSERT, 201, [](int, int v) { return v; }},
        {POINT_EQUALIZE, 0, [](int p, int) { return 255 - p / 2; }, histogram.equalize_table},
        {5, 9, [](int p, int) { return p; }},    // not an operation: unchanged
        {0, 9, [](int p, int) { return p; }},
    };
    for (const Case& c : cases) {
        // Bytes wrap, so columns 256..299 hold 0..43. The 256 columns from 10 to 265 thus meet
        // each byte value once, and the columns on either side show a write outside the span.
        uint8_t row[300];
        for (int i = 0; i < 300; ++i) row[i] = uint8_t(i);
        map_point_row(row, 10, 256, {c.operation, c.value, c.table});
        for (int i = 0; i < 300; ++i) {
            const int want = i >= 10 && i < 266 ? c.want(i & 255, c.value) : i & 255;
            ASSERT_EQ(row[i], want) << c.operation << " at " << i;
        }
    }
}

TEST(PointRows, MasksThatChangeNothingAndNegativeTwice) {
    uint8_t row[256], copy[256];
    for (int i = 0; i < 256; ++i) row[i] = copy[i] = uint8_t(i);
    // Both masks keep all bits, and 255 - (255 - p) is p again, so the row must end equal to its
    // copy.
    map_point_row(row, 0, 256, {POINT_BIT_AND, 255});
    map_point_row(row, 0, 256, {POINT_BIT_OR, 0});
    map_point_row(row, 0, 256, {POINT_NEGATIVE, 0});
    map_point_row(row, 0, 256, {POINT_NEGATIVE, 0});
    EXPECT_EQ(std::memcmp(row, copy, 256), 0);
}

class PointArea : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        store_image(37, 23, fixture_pixel);
    }
    // Takes a store row, not an image row, and returns the full stride, so columns right of the
    // image can be checked too.
    std::vector<uint8_t> row(uint32_t r) {
        std::vector<uint8_t> v(store_layout.row_stride);
        store_read_row(v.data(), uint32_t(v.size()), uint16_t(r), 0);
        return v;
    }
    // Here too y counts store rows, so callers add top_row. No table is passed.
    void run(uint16_t operation, uint32_t x, uint32_t w, uint32_t y, uint32_t d, uint8_t value = 0) {
        apply_point_operation(buffers.row_buffer_a, x, w, y, d, {operation, value});
    }
};

TEST_F(PointArea, OnlyTheAreaChangesAndRowsBelowTheImageToo) {
    const uint32_t top = store_layout.top_row;
    // Columns 30..39 (past the image's 37) of image rows 20..24 (two below it).
    run(POINT_NEGATIVE, 30, 10, uint16_t(top + 20), 5);
    for (int y = -2; y < 30; ++y) {
        const auto v = row(uint32_t(top + y));
        for (int x = 0; x < 45; ++x) {
            // Store cells outside the image start at 0, so inside the area they turn to 255. Image
            // pixel (30, 20) holds 470 & 255 = 214 and becomes 41.
            const int before = y >= 0 && y < 23 && x < 37 ? fixture_pixel(x, y) : 0;
            const bool inside = x >= 30 && x < 40 && y >= 20 && y < 25;
            ASSERT_EQ(v[size_t(x)], inside ? 255 - before : before) << x << "," << y;
        }
    }
}

TEST_F(PointArea, EmptyAreasChangeNothing) {
    // Zero width, then zero depth. Column 0 holds 13 * y & 255, which is never 99 in these 23
    // rows, so a stray insert would show.
    for (auto [w, d] : {std::pair<uint16_t, uint16_t>{0, 23}, {37, 0}}) {
        run(POINT_INSERT, 0, w, store_layout.top_row, d, 99);
        for (int y = 0; y < 23; ++y)
            ASSERT_EQ(row(uint32_t(store_layout.top_row + y))[0], fixture_pixel(0, y));
    }
}

TEST_F(PointArea, EscStopsBetweenRowsAndKeepsTheRowsDone) {
    // The key arrives at the fourth row's poll.
    script("idle 3\nkey Esc\n");
    // Three empty polls let rows 0..2 through; the fourth finds Esc before row 3 is written.
    run(POINT_INSERT, 0, 37, store_layout.top_row, 23, 200);
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(row(uint32_t(store_layout.top_row + y))[5], y < 3 ? 200 : fixture_pixel(5, y)) << y;
}

TEST_F(PointArea, OtherKeysAreIgnored) {
    script("key a\nkey Enter\n");
    run(POINT_INSERT, 0, 37, store_layout.top_row, 23, 1);
    for (int y = 0; y < 23; ++y) ASSERT_EQ(row(uint32_t(store_layout.top_row + y))[36], 1) << y;
}

// In preview mode the result goes to the result half; the source half stays
// as it was, and an area reaching past the source half is held to it.
TEST_F(PointArea, PreviewWritesOnlyTheResultHalf) {
    store_layout.preview_mode = 1;
    apply_layout();
    // The rows below are addressed by halves, so the test ends here if apply_layout did not keep
    // the mode.
    ASSERT_EQ(store_layout.preview_mode, 1);
    prepare_result_half();
    const uint32_t half = store_layout.result_offset;
    std::vector<std::vector<uint8_t>> source;
    // Taken after prepare_result_half, so that a difference can only come from the operation.
    for (uint32_t r = 0; r < half; ++r) source.push_back(row(r));
    run(POINT_NEGATIVE, 0, 37, store_layout.top_row, 23);
    for (uint32_t r = 0; r < half; ++r) ASSERT_EQ(row(r), source[r]) << r;
    for (int y = 0; y < 23; ++y)
        ASSERT_EQ(row(half + store_layout.top_row + uint32_t(y))[3], 255 - fixture_pixel(3, y));
    // The last source rows and beyond: nothing past the store is written.
    run(POINT_INSERT, 0, 37, uint16_t(half - 2), 10, 77);
    // Of the ten rows asked for, only half - 2 and half - 1 lie in the source half; their results
    // land in the last two rows of the result half.
    EXPECT_EQ(row(2 * half - 1)[0], 77);
    EXPECT_EQ(row(half - 1)[0], 0);
    // An odd row count leaves one row in neither half: 1771 rows make halves of 885, and row 1770
    // must stay empty.
    if (store_layout.store_rows > 2 * half) {
        EXPECT_EQ(row(2 * half)[0], 0);
    }
}

}  // namespace
