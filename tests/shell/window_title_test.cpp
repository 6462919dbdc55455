// The window's title: the image's name and the mark of unsaved changes,
// kept by the headless platform as the window would show it.
#include <gtest/gtest.h>

#include <cstring>

#include <unistd.h>

#include <filesystem>

#include "commands/file.h"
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

class WindowTitleState : public ScreenFixture {
protected:
    // A small image named PHOTO.PCX, with an empty history.
    void open_photo() {
        store_image(20, 10, [](int x, int) { return x; });
        std::memcpy(image_file_name, "PHOTO.PCX   ", 13);
        history_set_name_field(image_file_name, sizeof image_file_name);
        history_reset(1 << 20);
    }
};

// A change marks the title and makes a close request wait to be asked
// about; undo back to the saved state clears both.
TEST_F(WindowTitleState, FollowsChangesSavesAndUndo) {
    open_photo();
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
    open_photo();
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

// Only a save of the entire image is the image saved: a saved area, even
// every column of the top rows, leaves the changes marked and a close
// request asked about.
TEST_F(WindowTitleState, ASavedAreaKeepsTheUnsavedMark) {
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    const fs::path folder = fs::absolute("window_title_runs");
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    // The image at (24, 68) on the screen, a pixel a screen pixel.
    const struct {
        const char* name;
        std::string area;
        bool unsaved;
        const char* title;  // the entire image saved: the title names the file saved
    } cases[] = {
        {"entire image", item(1) + item(1), false, "Quillora - PART.PCX"},
        {"top rows, every column", item(2) + "drag 24 68 43 72\nclick 43 72 right\n" + item(1), true,
         "Quillora - PHOTO.PCX *"},
        {"all rows, one column short", item(2) + "drag 24 68 42 77\nclick 42 77 right\n" + item(1), true,
         "Quillora - PHOTO.PCX *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_image(20, 10, [](int x, int y) { return x + y; });
        std::memcpy(image_file_name, "PHOTO.PCX   ", 13);
        history_set_name_field(image_file_name, sizeof image_file_name);
        history_reset(1 << 20);
        change_begin("Negative");
        change_save_rect(UndoRect{0, 5, store_layout.top_row, 5});
        change_end();
        script(c.area + "type PART\nkey Enter\n");
        save_image_command();
        EXPECT_TRUE(fs::exists(folder / "PART.PCX"));
        refresh_window_state();
        EXPECT_EQ(platform::window_title(), c.title);
        EXPECT_EQ(platform::detail::state.close_needs_asking, c.unsaved);
        fs::remove(folder / "PART.PCX");
    }
    ASSERT_EQ(::chdir(home.c_str()), 0);
    fs::remove_all(folder);
}

}  // namespace
