// The table of operations: every operation is named by its menu item, and
// what it changes lies inside the rectangle it says beforehand it will
// write, in place and in preview mode, which is what keeping the bytes
// first relies on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ops/operations.h"
#include "ops/rows_fixture.h"
#include "ui/menus.h"

namespace {

// Each menu line is split at white space, so one menu word must match one operation name in full.
// Dither/Halftone is looked up apart from the four lines, and a name outside the table must give
// null.
TEST(OperationTable, EveryItemOfTheEditMenusNamesAnOperation) {
    for (int line : {ML_DATA, ML_FILTER, ML_POSITION, ML_SIZE}) {
        std::istringstream items(menu_text[line]);
        for (std::string item; items >> item;)
            EXPECT_NE(find_operation(item), nullptr) << item;
    }
    EXPECT_NE(find_operation("Dither/Halftone"), nullptr);
    EXPECT_EQ(find_operation("Gradient"), nullptr);
    // Both lookups must lead back to this very entry, by address. Two entries sharing an id or a
    // name would fail here, since one lookup cannot return both.
    for (size_t i = 0; i < OPERATION_COUNT; ++i) {
        const Operation& op = OPERATIONS[i];
        EXPECT_EQ(&operation(op.id), &op) << op.name;
        EXPECT_EQ(find_operation(op.name), &op);
    }
}

// A repeatable test image mixing three textures. Blocks of 3 by 2 pixels are mostly 255 with
// scattered 0 specks, blocks of 5 by 5 are plain 0, and the rest is gray noise from the top byte
// of the hash. Pixel (5, 0) misses the first test as 1 % 5 is 1, then passes the second as 1 % 4
// is 1, giving 0. The unsigned product wraps, which is well defined.
int pixel(int x, int y) {
    const unsigned h = unsigned(x * 7919 + y * 104729) * 2654435761u;
    if ((x / 3 + y / 2) % 5 == 0) return (h >> 9) % 7 == 0 ? 0 : 255;
    if ((x / 5 + y / 5) % 4 == 1) return 0;  // white blocks for SpotFill
    return int(h >> 24);
}

// Settings that make each operation change pixels.
OperationSettings settings_for(OperationId id) {
    switch (id) {
        case OperationId::INSERT: return PointSettings{POINT_NONE, 77};
        case OperationId::BIT_AND: return PointSettings{POINT_NONE, 0x0F};
        case OperationId::BIT_OR: return PointSettings{POINT_NONE, 0x81};
        case OperationId::SHARPEN:
        case OperationId::BLUR: return StrengthSettings{20};
        case OperationId::USER_FILTER: return UserFilterSettings{{1, 2, 1, 2, -12, 2, 1, 2, 1}, 15};
        case OperationId::EDGE: return GradientSettings{GRADIENT_CELL, 32};
        case OperationId::SPOTREMOVE: return SpotRemoveSettings{remove_pattern_2};
        case OperationId::SPOTFILL: return SpotFillSettings{fill_pattern_2};
        case OperationId::COPY:
        case OperationId::XOR_COPY:
        case OperationId::AND_COPY:
        case OperationId::OR_COPY: return CopySettings{9, 3 + 5, COMBINE_COPY};
        // Narrower but deeper than the test's area of 21 by 16, so the rows written differ in
        // number from the rows read.
        case OperationId::RESIZE_AREA: return ResizeSettings{17, 30};
        case OperationId::REDUCE_ALL: return ReduceSettings{9, 11};
        case OperationId::DITHER_HALFTONE: return DitherSettings{METHOD_HALFTONE_2};
        default: return NoSettings{};
    }
}

class WillWrite : public RowsFixture {};

TEST_F(WillWrite, EveryChangeLiesInsideTheAnnouncedRectangle) {
    for (int preview = 0; preview < 2; ++preview) {
        for (size_t i = 0; i < OPERATION_COUNT; ++i) {
            const Operation& op = OPERATIONS[i];
            SCOPED_TRACE(std::string(op.name) + (preview ? " in preview mode" : " in place"));
            // Enough idle polls that no operation is stopped by a key part-way.
            script("idle 100000\n");
            // The image is stored anew for each operation, so none works on what the previous one
            // left.
            put_image(40, 30, pixel);
            // Black margin rows above the image, as any window filter leaves them.
            fill_top_margin(buffers.band_buffer_a);
            if (preview) preview_on();
            const StoreRect area{5, 21, uint32_t(store_layout.top_row + 3), 16};
            const OperationSettings settings = settings_for(op.id);
            // Asked before the run, because the promise has to hold without knowing the outcome.
            const StoreRect will = op.will_write(area, settings);
            ASSERT_FALSE(will.empty());
            // Taken after the image, the margin and preview mode are set up, so that only the
            // operation's own changes show. It spans the whole store, which also catches stray
            // writes in the other half.
            const Rows before = rows(0, store_layout.store_rows);
            const OperationResult result = op.run(area, settings);
            const Rows after = rows(0, store_layout.store_rows);
            EXPECT_FALSE(result.stopped);
            EXPECT_GT(result.rows_done, 0u);
            EXPECT_FALSE(result.written.empty());
            EXPECT_GE(result.written.x, will.x);
            EXPECT_LE(result.written.x + result.written.width, will.x + will.width);
            EXPECT_GE(result.written.y, will.y);
            EXPECT_LE(result.written.y + result.written.depth, will.y + will.depth);
            bool changed = false;
            for (uint32_t r = 0; r < store_layout.store_rows; ++r)
                for (uint32_t x = 0; x < before.stride; ++x) {
                    // Only differing bytes count; a write that repeats the old value goes
                    // unnoticed.
                    if (before.at(x, r) == after.at(x, r)) continue;
                    changed = true;
                    const bool inside = x >= will.x && x < uint32_t(will.x) + will.width &&
                                        r >= will.y && r < will.y + will.depth;
                    ASSERT_TRUE(inside) << "column " << x << ", row " << r;
                }
            // Without this, an operation that did nothing would pass the containment check.
            EXPECT_TRUE(changed);
        }
    }
}

// A copy announces its destination, cut where the source ends.
TEST_F(WillWrite, ACopyAnnouncesItsDestination) {
    put_image(40, 30, pixel);
    const uint32_t top = store_layout.top_row;
    const StoreRect area{2, 10, top, 6};
    EXPECT_EQ(copy_will_write(area, {20, top + 9, COMBINE_XOR}), (StoreRect{20, 10, top + 9, 6}));
    const uint32_t stride = store_layout.row_stride;
    // Starting four columns before the end of the row, only 4 of the 10 columns fit; starting at
    // the stride itself, none do and the rectangle is empty.
    EXPECT_EQ(copy_will_write(area, {uint16_t(stride - 4), top, COMBINE_COPY}),
              (StoreRect{uint16_t(stride - 4), 4, top, 6}));
    EXPECT_TRUE(copy_will_write(area, {stride, top, COMBINE_COPY}).empty());
}

}  // namespace
