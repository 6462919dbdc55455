// The window's title: the image's name and the mark of unsaved changes,
// kept by the headless platform as the window would show it.
#include <gtest/gtest.h>

#include <cstring>

#include "display/screen_fixture.h"
#include "history/undo.h"
#include "pcx/pcx_reader.h"
#include "shell/history_keys.h"

namespace {

TEST(WindowTitle, NamesTheImageAndMarksUnsavedChanges) {
    const struct {
        bool present;
        const char* name;
        bool unsaved;
        const char* title;
    } cases[] = {
        {false, "            ", false, "Quillora"},
        {false, "PHOTO.PCX   ", true, "Quillora"},
        {true, "PHOTO.PCX   ", false, "Quillora - PHOTO.PCX"},
        {true, "PHOTO.PCX   ", true, "Quillora - PHOTO.PCX *"},
        {true, "a long name.pcx", true, "Quillora - a long name.pcx *"},
    };
    for (const auto& c : cases) EXPECT_EQ(window_title_text(c.present, c.name, c.unsaved), c.title);
}

class WindowTitleState : public ScreenFixture {};

// A change marks the title and makes a close request wait to be asked
// about; undo back to the saved state clears both.
TEST_F(WindowTitleState, FollowsChangesSavesAndUndo) {
    store_image(20, 10, [](int x, int) { return x; });
    std::memcpy(image_file_name, "PHOTO.PCX   ", 13);
    history_set_name_field(image_file_name, sizeof image_file_name);
    history_reset(1 << 20);
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - PHOTO.PCX");

    change_begin("Negative");
    change_save_rect(UndoRect{0, 5, store_layout.top_row, 5});
    change_end();
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - PHOTO.PCX *");

    undo_change();
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - PHOTO.PCX");
    redo_change();
    history_mark_saved();
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - PHOTO.PCX");
}

// After the entire image is saved under a new name the title names that
// file; a load names the image after the file loaded again, and undoing
// the load brings back the name saved to.
TEST_F(WindowTitleState, NamesTheFileLastSavedToOrLoadedFrom) {
    store_image(20, 10, [](int x, int) { return x; });
    std::memcpy(image_file_name, "PHOTO.PCX   ", 13);
    history_set_name_field(image_file_name, sizeof image_file_name);
    history_reset(1 << 20);
    change_begin("Negative");
    change_save_rect(UndoRect{0, 5, store_layout.top_row, 5});
    change_end();
    history_mark_saved_as("COPY.PCX");
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - COPY.PCX");
    EXPECT_EQ(std::string(image_file_name), "PHOTO.PCX   ");  // the Status screen's name

    // A load over it: a whole-image change, then the new name.
    change_begin("New");
    change_save_image();
    std::memcpy(image_file_name, "OTHER.PCX   ", 13);
    change_end();
    history_mark_saved();
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - OTHER.PCX");

    undo_change();
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - COPY.PCX");

    // An append renames the image: the name saved to no longer applies.
    std::memcpy(image_file_name, "MORE.PCX    ", 13);
    refresh_window_state();
    EXPECT_EQ(platform::window_title(), "Quillora - MORE.PCX");
}

}  // namespace
