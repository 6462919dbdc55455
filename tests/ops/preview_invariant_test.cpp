// In preview mode an operation writes into the result half what it would
// have made of the image in place, and leaves the source half as it was:
// checked for each point operation, on a small image with an area reaching
// below it to the end of the half, and on the deepest image preview mode
// accepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view_layout.h"
#include "analysis/histogram_tables.h"
#include "curves/curves.h"
#include "display/screen_fixture.h"
#include "ops/operations.h"

namespace {

struct Case {
    const char* name;  // the operation's menu item
    uint8_t value;     // Insert's value or the mask
};

const Case OPERATIONS[] = {
    {"Negative", 0}, {"BitAND", 0x5A}, {"BitOR", 0x81},
    {"Remap_Gray", 0}, {"Insert", 201}, {"Equalize", 0},
};

int pixel(int x, int y) { return (x * 29 + y * 7 + (x * y) % 13) & 255; }

class PreviewInvariant : public ScreenFixture {
protected:
    // The operations poll the keys once per row; a headless run with no
    // input left would end after 1000 empty polls.
    void SetUp() override {
        ScreenFixture::SetUp();
        script("idle 100000\n");
    }
    std::vector<uint8_t> rows(uint32_t first, uint32_t count) {
        std::vector<uint8_t> all, v(store_layout.row_stride);
        for (uint32_t r = first; r < first + count; ++r) {
            store_read_row(v.data(), uint32_t(v.size()), r, 0);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }
    void load(int width, int depth) {
        store_layout.preview_mode = 0;
        apply_layout();
        clear_rows_from(0);
        store_image(width, depth, pixel);
    }
    void run(const Case& op, const WorkArea& a) {
        for (int i = 0; i < 256; ++i) remap_curve[i] = uint8_t((i * i) >> 8);
        const Operation* found = find_operation(op.name);
        ASSERT_NE(found, nullptr) << op.name;
        PointSettings settings;
        settings.value = op.value;
        found->run({a.area_x, a.area_width, a.area_y, a.area_depth}, settings);
    }
    // The area in place, then in preview mode (the preview area may differ,
    // to show how it is held to its half).
    void check(int width, int depth, WorkArea area, WorkArea preview_area) {
        for (const Case& op : OPERATIONS) {
            load(width, depth);
            const uint32_t half = store_layout.store_rows / 2;
            run(op, area);
            const std::vector<uint8_t> in_place = rows(0, half);

            load(width, depth);
            store_layout.preview_mode = 1;
            apply_layout();
            ASSERT_EQ(store_layout.preview_mode, 1) << depth;
            prepare_result_half();
            const std::vector<uint8_t> source = rows(0, half);
            const std::vector<uint8_t> beyond = rows(2 * half, store_layout.store_rows - 2 * half);
            run(op, preview_area);
            EXPECT_TRUE(rows(0, half) == source) << op.name << ": source half changed";
            EXPECT_TRUE(rows(half, half) == in_place) << op.name << ": result differs";
            EXPECT_TRUE(rows(2 * half, store_layout.store_rows - 2 * half) == beyond) << op.name;
        }
    }
    void check(int width, int depth, WorkArea area) { check(width, depth, area, area); }
};

TEST_F(PreviewInvariant, AreaReachingBelowTheImageToTheEndOfTheHalf) {
    // 1024 KB at a stride of 592: 1771 rows, halves of 885.
    const uint16_t top = 2;
    check(37, 23, WorkArea{3, 30, uint16_t(top + 5), uint16_t(885 - top - 5), 5});
    check(37, 23, WorkArea{0, 37, top, 23, 0});
    // An area running past the half is held to it: nothing is read from the
    // result half, nothing written past the store.
    check(37, 23, WorkArea{0, 37, top, 885 - top, 0}, WorkArea{0, 37, top, 900, 0});
}

TEST_F(PreviewInvariant, DeepestImagePreviewAccepts) {
    // Rows 0..884 of the half: the margin above, 881 image rows, two below.
    check(37, 881, WorkArea{0, 37, 2, 881, 0});
    // An area from the first image row to the last row of the half.
    check(37, 881, WorkArea{10, 20, 2, 883, 0});
}

}  // namespace
