// The Status panel: its lines while it waits, and the window put back after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "curves/curves.h"
#include "display/render.h"
#include "display/screen_fixture.h"
#include "display/screen_probe.h"
#include "pcx/pcx_reader.h"
#include "print/printer.h"
#include "shell/status_screen.h"
#include "support/e2e.h"

namespace {

// Checks the status panel by running it under scripted input and comparing text or pixels. Each
// test first sets the global state the panel reports, then calls show_panel, which queues the
// script before opening the panel because the closing key has to be waiting already. The picture
// comes from the shot taken while the panel is up, whereas the last test reads the live screen
// before and after it.
class StatusPanel : public ScreenFixture {
protected:
    // One file per test: the tests run as parallel processes.
    std::string shot_path = ::testing::TempDir() + "status_panel_" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                            ".png";

    // Shows the panel, photographs it while it waits, closes it with a key.
    std::vector<uint8_t> show_panel() {
        // A picture left by an earlier run would otherwise be read as this one's if the shot
        // failed.
        std::remove(shot_path.c_str());
        script("idle 2\nshot " + shot_path + "\nkey Enter\n");
        status_screen();
        e2e::Shot shot;
        EXPECT_TRUE(e2e::read_shot(shot_path, shot));
        return shot.pixels;
    }
};

TEST_F(StatusPanel, ShowsEveryValueInItsColumn) {
    // 13 bytes are twelve characters, blank padded, and the terminating zero.
    std::memcpy(image_file_name, "PICTURE.PCX ", 13);
    store_image(300, 40, [](int, int) { return 0; });
    printer_settings.printer_dpi = 240;
    printer_settings.printer_name = "HP_LaserJet";
    mouse.mouse_present = 1;
    const auto picture = show_panel();
    ASSERT_FALSE(picture.empty());
    const char* lines[] = {
        "Image File           : PICTURE.PCX ",
        "Remap Gray Curve     : DEFAULT.MAP ",
        "Black White Curve AVG: DEFAULT.AVG ",
        "Black White Curve THR: DEFAULT.THR ",
        "User Filter          : DEFAULT.FIL ",
        "Print Curve          : DITHER.PRT  ",
        "Current Image Width  : 300",
        "Current Image Depth  : 40",
        "Maximum Image Width  : 592",
        "Maximum Image Depth  : 1767",
        "Ext Memory Allocated : 1024K",
        "Printer Selected     : HP_LaserJet",
        "Printer Resolution   : 240 DPI",
        "Mouse Installed      : Yes",
    };
    // Line i stands on text row 6 + i, so the fourteen lines fill rows 6 to 19.
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(probe::picture_has_text(picture, 6 + i, 5, lines[i])) << lines[i];
    EXPECT_TRUE(probe::picture_has_text(picture, 28, 5, "Press any key to continue"));
    // These globals outlive the test, so later tests in the same process would see its values.
    std::memcpy(image_file_name, "            ", 13);
    printer_settings = PrinterSettings{};
}

TEST_F(StatusPanel, DepthsBeyond32767AreShownAsTheyAre) {
    row_store.extended_kb = 23125;  // 40000 rows of 592 bytes
    compute_capacity();
    // Four rows fewer than the store holds; as a signed 16-bit number 39996 would print as -25540.
    ASSERT_EQ(store_layout.max_image_depth, 39996);
    const auto picture = show_panel();
    ASSERT_FALSE(picture.empty());
    EXPECT_TRUE(probe::picture_has_text(picture, 15, 5, "Maximum Image Depth  : 39996 "));
}

TEST_F(StatusPanel, ClosingPutsTheWindowBack) {
    store_image(592, 400, [](int x, int y) { return (x ^ y) & 0xFF; });
    shell.layout_dirty = 1;
    redraw_view();
    const uint8_t* p = platform::screen_pixels();
    // A copy, since the panel draws over the screen memory p points to. It starts at screen row
    // 16, hence the y - 16 in the comparison.
    const std::vector<uint8_t> before(p + 16 * 640, p + 480 * 640);  // below the menu line
    show_panel();
    p = platform::screen_pixels();
    const std::vector<uint8_t> after(p + 16 * 640, p + 480 * 640);
    // The message lines may have changed; the window and its frames may not.
    for (int y = 65; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(after[(y - 16) * 640 + x], before[(y - 16) * 640 + x]) << x << "," << y;
}

}  // namespace
