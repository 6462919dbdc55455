// The undo history over a small image in the row store: what undo and redo
// put back, the bounded budget, whole-image snapshots and the saved state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/screen_fixture.h"
#include "history/undo.h"
#include "view/view_layout.h"

namespace {

// Each test drives the undo history by changing bytes in the row store between change_begin and
// change_end, then steps back and forth with undo_change and redo_change. Results are judged by
// comparing copies of the whole store, the change names handed back, the entry counts, the bytes
// held and the unsaved mark. The old bytes must be handed to the history with a save call before
// the store is written, because they are gone afterwards. Image layout, scroll position and name
// are shared state that whole-image changes have to bring back as well.
constexpr int WIDTH = 40, DEPTH = 30;

class UndoTest : public ScreenFixture {
protected:
    // Nine characters, three spaces and the terminator fill the 13 bytes exactly.
    char name[13] = "PHOTO.PCX   ";

    void SetUp() override {
        ScreenFixture::SetUp();
        store_image(WIDTH, DEPTH, [](int x, int y) { return (x * 7 + y * 13) & 0xFF; });
        // The history gets the address of this buffer and writes the name back into it on undo and
        // redo, so it has to live as long as the test.
        history_set_name_field(name, sizeof name);
        history_reset(size_t(1) << 20);
    }

    // Every source row of the store.
    static std::vector<uint8_t> store() {
        // The size follows the current layout, and one read from row 0, column 0 runs through the
        // rows back to back. Margin rows and the bytes beyond the image width are compared too, so
        // a stray write outside a rectangle shows up.
        std::vector<uint8_t> v(size_t(store_layout.store_rows) * store_layout.row_stride);
        store_read_row(v.data(), uint32_t(v.size()), 0, 0);
        return v;
    }

    static UndoRect area(uint16_t x, uint16_t width, uint32_t y, uint32_t depth) {
        // Callers count y from the image's first row, while the history and the store count from
        // the store's, hence top_row is added.
        return UndoRect{x, width, uint32_t(store_layout.top_row) + y, depth};
    }

    // One change: the rectangle saved, then every byte in it set to value.
    static void fill_change(const char* what, const UndoRect& r, uint8_t value) {
        change_begin(what);
        // Saving has to come before the writes below; afterwards the history would record the new
        // value as the old one.
        change_save_rect(r);
        std::vector<uint8_t> row(r.width, value);
        for (uint32_t i = 0; i < r.depth; ++i) store_write_row(row.data(), r.width, r.y + i, r.x);
        change_end();
    }
};

// Full-width rectangles go through the store as one move, others a row at a
// time; both must give back exactly what was there.
TEST_F(UndoTest, UndoAndRedoRestoreEveryLevelExactly) {
    // A piece inside the image, whole rows as wide as the stride, and the single pixel in the last
    // corner.
    const UndoRect rects[] = {
        area(3, 10, 2, 5),
        UndoRect{0, store_layout.row_stride, store_layout.top_row, uint32_t(DEPTH)},
        area(WIDTH - 1, 1, DEPTH - 1, 1),
    };
    const char* names[] = {"Negative", "Sharpen", "Insert"};
    std::vector<std::vector<uint8_t>> states{store()};
    for (int i = 0; i < 3; ++i) {
        fill_change(names[i], rects[i], uint8_t(200 + i));
        states.push_back(store());
        // Without a visible difference between levels, the comparisons below would pass even if
        // undo did nothing.
        ASSERT_NE(states[i + 1], states[i]);
    }
    // states holds four copies: undoing change i must land on states[i], redoing it on states[i +
    // 1].
    for (int i = 2; i >= 0; --i) {
        const char* undone = undo_change();
        ASSERT_NE(undone, nullptr);
        EXPECT_STREQ(undone, names[i]);
        EXPECT_EQ(store(), states[i]) << "after undoing " << names[i];
    }
    EXPECT_EQ(undo_change(), nullptr);
    for (int i = 0; i < 3; ++i) {
        const char* redone = redo_change();
        ASSERT_NE(redone, nullptr);
        EXPECT_STREQ(redone, names[i]);
        EXPECT_EQ(store(), states[i + 1]) << "after redoing " << names[i];
    }
    EXPECT_EQ(redo_change(), nullptr);
}

// A stroke saves one piece per painted cell; a pixel painted twice comes
// back to its first value, and redo ends on the last one.
TEST_F(UndoTest, StrokeOfOverlappingPiecesIsOneChange) {
    const std::vector<uint8_t> before = store();
    change_begin("Zoom_In");
    // The same 8 pixels are saved three times: first the original bytes, then the 10s, then the
    // 20s. Undo reaches the first state when the earliest save wins, and redo must end on 30.
    for (int value : {10, 20, 30}) {
        const UndoRect r = area(5, 8, 4, 1);
        change_save_rect(r);
        std::vector<uint8_t> row(8, uint8_t(value));
        store_write_row(row.data(), 8, r.y, r.x);
    }
    change_end();
    const std::vector<uint8_t> after = store();
    EXPECT_EQ(undo_count(), 1u);
    EXPECT_STREQ(undo_change(), "Zoom_In");
    EXPECT_EQ(store(), before);
    EXPECT_STREQ(redo_change(), "Zoom_In");
    EXPECT_EQ(store(), after);
}

TEST_F(UndoTest, OldestChangesGoFirstWhenTheBudgetIsFull) {
    const UndoRect r = area(0, 20, 0, 10);  // 200 bytes a change
    // Two changes take 400 of the 450 bytes; a third would make 600, so Negative is dropped.
    history_reset(450);
    const std::vector<uint8_t> first = store();
    fill_change("Negative", r, 1);
    const std::vector<uint8_t> second = store();
    fill_change("Blur", r, 2);
    fill_change("Sharpen", r, 3);
    EXPECT_EQ(undo_count(), 2u);
    EXPECT_LE(history_bytes(), 450u);
    EXPECT_STREQ(undo_change(), "Sharpen");
    EXPECT_STREQ(undo_change(), "Blur");
    EXPECT_EQ(store(), second);
    EXPECT_EQ(undo_change(), nullptr);
    // The dropped change can't be undone, so its 1s are still in the store.
    EXPECT_NE(store(), first);
}

TEST_F(UndoTest, ChangeLargerThanTheBudgetClearsTheHistory) {
    history_reset(300);
    fill_change("Negative", area(0, 10, 0, 10), 1);
    EXPECT_EQ(undo_count(), 1u);
    const std::vector<uint8_t> before = store();
    // Negative has to go as well: undoing it across the unrecorded Sharpen would mix two states of
    // the image.
    fill_change("Sharpen", area(0, 20, 0, 20), 2);  // 400 bytes
    EXPECT_NE(store(), before) << "the change still happens";
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_EQ(history_bytes(), 0u);
    EXPECT_EQ(undo_change(), nullptr);
    // An empty history must not pass for a saved image here.
    EXPECT_TRUE(history_unsaved());
}

TEST_F(UndoTest, NewChangeDropsTheRedoEntries) {
    fill_change("Negative", area(0, 10, 0, 10), 1);
    fill_change("Blur", area(0, 10, 0, 10), 2);
    // Blur moves to the redo side, and Insert then replaces it, leaving Negative and Insert to
    // undo.
    undo_change();
    EXPECT_EQ(redo_count(), 1u);
    fill_change("Insert", area(2, 3, 2, 3), 3);
    EXPECT_EQ(redo_count(), 0u);
    EXPECT_EQ(redo_change(), nullptr);
    EXPECT_STREQ(undo_change(), "Insert");
    EXPECT_STREQ(undo_change(), "Negative");
}

TEST_F(UndoTest, ZeroBudgetKeepsNothingButMarksTheChange) {
    history_reset(0);
    fill_change("Negative", area(0, 10, 0, 10), 1);
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_EQ(history_bytes(), 0u);
    EXPECT_EQ(undo_change(), nullptr);
    EXPECT_TRUE(history_unsaved());
}

TEST_F(UndoTest, CancelledOrEmptyChangeChangesNothing) {
    fill_change("Negative", area(0, 10, 0, 10), 1);
    undo_change();
    change_begin("New");
    change_save_image();
    change_cancel();
    change_begin("Rotate");
    // Zero width saves no bytes, so this change must not count as one and drop the redo entry as a
    // real change would.
    change_save_rect(area(0, 0, 0, 5));
    change_end();
    EXPECT_EQ(redo_count(), 1u);
    EXPECT_FALSE(history_unsaved());
    EXPECT_EQ(history_bytes(), 100u) << "the redo entry alone";
}

// A change of size: the store shape, scroll position and name come back.
TEST_F(UndoTest, WholeImageSnapshotRestoresSizeScrollAndName) {
    image_view.scroll_y = 5;
    const StoreLayout before_layout = store_layout;
    const std::vector<uint8_t> before = store();
    change_begin("Reduce_All");
    change_save_image();
    store_image(20, 12, [](int, int) { return 99; });
    clear_rows_from(uint16_t(store_layout.top_row + 12));
    std::memcpy(name, "OTHER.PCX   ", 13);
    change_end();
    const std::vector<uint8_t> after = store();
    const StoreLayout after_layout = store_layout;

    EXPECT_STREQ(undo_change(), "Reduce_All");
    EXPECT_TRUE(last_step_was_whole());
    EXPECT_EQ(store_layout.image_width, before_layout.image_width);
    EXPECT_EQ(store_layout.image_depth, before_layout.image_depth);
    EXPECT_EQ(store_layout.row_stride, before_layout.row_stride);
    EXPECT_EQ(image_view.scroll_y, 5);
    EXPECT_STREQ(name, "PHOTO.PCX   ");
    EXPECT_EQ(store(), before);

    EXPECT_STREQ(redo_change(), "Reduce_All");
    EXPECT_EQ(store_layout.image_depth, after_layout.image_depth);
    EXPECT_STREQ(name, "OTHER.PCX   ");
    EXPECT_EQ(store(), after);
}

// The mark belongs to a place in the history. Saved after one change, the image is unsaved with
// two changes applied and also with none, and clean again each time it returns to one.
TEST_F(UndoTest, UndoBackToTheSavedStateClearsTheMark) {
    EXPECT_FALSE(history_unsaved());
    fill_change("Negative", area(0, 10, 0, 10), 1);
    EXPECT_TRUE(history_unsaved());
    history_mark_saved();
    EXPECT_FALSE(history_unsaved());
    fill_change("Blur", area(0, 10, 0, 10), 2);
    EXPECT_TRUE(history_unsaved());
    undo_change();
    EXPECT_FALSE(history_unsaved());
    undo_change();
    EXPECT_TRUE(history_unsaved());
    redo_change();
    EXPECT_FALSE(history_unsaved());
}

// A load makes the new image the saved one; undoing it brings back the old
// image with the saved state it had, and redo the loaded one, clean.
TEST_F(UndoTest, LoadOverAnImageSwapsTheSavedState) {
    fill_change("Negative", area(0, 10, 0, 10), 1);
    history_mark_saved();
    change_begin("New");
    change_save_image();
    store_image(12, 8, [](int, int) { return 7; });
    change_end();
    // Marked after change_end, so the mark falls on the loaded image. Two saved places now exist,
    // after Negative and after New, and the undo and redo below must find each of them clean.
    history_mark_saved();
    EXPECT_FALSE(history_unsaved());
    fill_change("Blur", area(0, 4, 0, 4), 2);
    undo_change();
    undo_change();
    EXPECT_EQ(store_layout.image_width, WIDTH);
    EXPECT_FALSE(history_unsaved()) << "the old image as it was saved";
    redo_change();
    EXPECT_EQ(store_layout.image_width, 12);
    EXPECT_FALSE(history_unsaved()) << "the new image as it was loaded";
}

// The counts are zero as after an oversized change, but here the mark is cleared as well.
TEST_F(UndoTest, ForgetStartsAFreshCleanHistory) {
    fill_change("Negative", area(0, 10, 0, 10), 1);
    history_forget();
    EXPECT_EQ(undo_count(), 0u);
    EXPECT_EQ(history_bytes(), 0u);
    EXPECT_FALSE(history_unsaved());
}

}  // namespace

namespace {

// A fence (preview mode) keeps undo and redo to the changes made after it,
// an entry undone before it out of redo's reach too; cleared, everything is
// in reach again.
TEST_F(UndoTest, AFenceKeepsStepsToTheChangesAfterIt) {
    fill_change("Negative", area(0, 10, 0, 10), 1);
    fill_change("Blur", area(0, 10, 0, 10), 2);
    undo_change();  // Blur waits to be redone
    const std::vector<uint8_t> before = store();
    history_set_fence();
    EXPECT_EQ(undo_change(), nullptr);
    EXPECT_EQ(redo_change(), nullptr);
    EXPECT_EQ(store(), before);

    fill_change("Zoom_In", area(5, 2, 5, 2), 3);
    EXPECT_STREQ(undo_change(), "Zoom_In");
    EXPECT_EQ(store(), before);
    EXPECT_EQ(undo_change(), nullptr);
    EXPECT_STREQ(redo_change(), "Zoom_In");
    EXPECT_EQ(redo_change(), nullptr);

    history_clear_fence();
    EXPECT_STREQ(undo_change(), "Zoom_In");
    EXPECT_STREQ(undo_change(), "Negative");
}

}  // namespace
