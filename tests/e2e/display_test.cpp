// The image window as a user sees it: a loaded image quantised to 16 levels,
// scrolling, preview mode's two panes, the Status panel and the palette.
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;
using e2e::Shot;
using e2e::text_at;

// An 8-bit PCX file with a gray-ramp palette: value v is gray v.
std::string encode_pcx(int width, int depth, int (*value)(int, int)) {
    return fixture::gray_file(width, depth, value, true);
}

// The sum wraps at 256, so the ramp repeats across the image. At (10, 20) the file holds 30 + 100
// = 130, and the window should show (255 - 130) >> 4 = 7.
int file_value(int x, int y) { return (3 * x + 5 * y) & 0xFF; }
// What the window shows: the stored ink density's top four bits.
int shown_index(int x, int y) { return (255 - file_value(x, y)) >> 4; }

using fixture::item;
// File > Load > Image > New, the file from the list, and a wait for the load.
std::string load_new(const std::string& name) {
    // Script commands are separated by newlines, so each piece ends in one and the pieces can be
    // joined with +. The file has to be in the test's folder before the run starts.
    return "menu File Load Image New\nchoose " + name + "\nwait\n";
}
// Leaves the panel open: a script that goes on afterwards must first send a key to close it.
const std::string STATUS = "menu Status\n";
// The number is in kilobytes: a run given 1024 reports "1024K" in the Status panel.
const std::vector<std::string> MEMORY = {"--memory", "4096"};

// The helpers are static and keep no state. Each test fills its own Folder, runs the program once
// on a whole script, and then examines the screenshots that the run left in that folder.
class DisplayEndToEnd : public ::testing::Test {
protected:
    // Every pixel of a pane against the image seen from (scroll_x, image row).
    static void expect_pane(const Shot& s, int left, int width, int scroll_x, int first_row,
                            int image_width, int image_depth, const char* what) {
        for (int j = 0; j < 384; ++j)
            for (int k = 0; k < width; ++k) {
                const int x = scroll_x + k, y = first_row + j;
                // Past the right or bottom edge of the image the pane must show index 0, the
                // lightest gray, which is also what zero ink density gives.
                const int want = x < image_width && y < image_depth ? shown_index(x, y) : 0;
                // The pane starts at screen row 68, so its 384 rows end at 451. A failed ASSERT
                // returns from this helper alone: one mismatch is reported instead of up to 592 *
                // 384, and the calling test carries on with its next view.
                ASSERT_EQ(s.at(left + k, 68 + j), want) << what << " at window " << k << "," << j;
            }
    }

    // EXPECT is used because ASSERT does not compile in a function that returns a value. After a
    // failed read the caller still gets a Shot and continues with it.
    static Shot shot(const Folder& f, const std::string& name) {
        Shot s;
        EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
        return s;
    }
};

TEST_F(DisplayEndToEnd, LoadedImageScrollsWithTheKeys) {
    Folder f;
    f.write("TEST.PCX", encode_pcx(800, 700, file_value));
    // Scroll limits: 800 - 592 = 208 columns, 2 + 700 - 384 = 318 store rows.
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("TEST.PCX") +
                                   "shot loaded.png\nkey End\nshot end.png\nkey Home\n"
                                   "shot home.png\nkey PgDn\nshot pgdn.png\nkey Tab\n"
                                   "shot tab.png\nexit\n",
                            MEMORY);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    // The keys act on one session, so each view builds on the one before: Home returns to the
    // origin, PgDn moves 128 rows down, and Tab then moves 128 columns right while keeping the
    // row. The end view starts at image row 318 - 2 = 316, because two store rows precede the
    // image; its last row is 316 + 383 = 699.
    const struct {
        const char* file;
        int scroll_x, image_row;
    } views[] = {{"loaded.png", 0, 0},
                 {"end.png", 208, 316},
                 {"home.png", 0, 0},
                 {"pgdn.png", 0, 128},
                 {"tab.png", 128, 128}};
    for (const auto& v : views) {
        Shot s = shot(f, v.file);
        // The pane coordinates assume a screen 640 pixels wide, so another size ends the test
        // before they are used.
        ASSERT_EQ(s.width, 640);
        expect_pane(s, 24, 592, v.scroll_x, v.image_row, 800, 700, v.file);
    }
}

// Dragging a thumb to the far end of its bar shows the last rows or columns;
// back at the start, the first ones.
TEST_F(DisplayEndToEnd, DraggingTheScrollBarsMovesTheView) {
    Folder f;
    f.write("TEST.PCX", encode_pcx(800, 700, file_value));
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("TEST.PCX") +
                                   "drag 626 72 626 479\nidle 5\nshot down.png\n"
                                   "drag 29 462 639 462\nidle 5\nshot right.png\n"
                                   "drag 626 300 626 0\nidle 5\nshot up.png\nexit\n",
                            MEMORY);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    // The drags follow one another in one session, and each must leave the other axis alone:
    // right.png still shows row 316 from the first drag, and up.png still shows column 208 from
    // the second.
    const struct {
        const char* file;
        int scroll_x, image_row;
    } views[] = {{"down.png", 0, 316}, {"right.png", 208, 316}, {"up.png", 208, 0}};
    for (const auto& v : views)
        expect_pane(shot(f, v.file), 24, 592, v.scroll_x, v.image_row, 800, 700, v.file);
}

// The image is smaller than the pane both ways, 300 of 592 columns and 50 of 384 rows, so most of
// the comparison falls on the blank surroundings.
TEST_F(DisplayEndToEnd, ShortImageLeavesTheRowsBelowItWhite) {
    Folder f;
    f.write("SHORT.PCX", encode_pcx(300, 50, file_value));
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("SHORT.PCX") +
                                   "shot s.png\nexit\n", MEMORY);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    // The stored row is 592 wide: columns past 300 and rows past 50 hold zero.
    expect_pane(shot(f, "s.png"), 24, 592, 0, 0, 300, 50, "short");
}

TEST_F(DisplayEndToEnd, PreviewModeShowsSourceAndResultSideBySide) {
    Folder f;
    f.write("TEST.PCX", encode_pcx(300, 100, file_value));
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("TEST.PCX") +
                                   "menu Options Preview_Mode On\nkey Esc\nshot preview.png\nexit\n",
                            MEMORY);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "preview.png");
    // Each pane shows 294 columns, 24..317 and 322..615, so the image's last six columns are out
    // of view. No edit has run, so both panes must match the loaded image.
    expect_pane(s, 24, 294, 0, 0, 300, 100, "source pane");
    expect_pane(s, 322, 294, 0, 0, 300, 100, "result pane");
    // The two middle columns of the four-pixel gap form a dividing line in index 15, sampled at
    // eight heights from 68 to 418.
    for (int y = 68; y <= 451; y += 50) {
        EXPECT_EQ(s.at(319, y), 15);
        EXPECT_EQ(s.at(320, y), 15);
    }
}

TEST_F(DisplayEndToEnd, StatusRightAfterStartUp) {
    Folder f;
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + STATUS + "shot status.png\nexit\n",
                            {"--memory", "1024"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "status.png");
    // With no image loaded the name is blank and the current size is 0. The maximum depth agrees
    // with the memory size: 1024 * 1024 / 592 is 1771 whole rows, and 1767 is four fewer.
    const char* lines[] = {
        "Image File           :             ",
        "Remap Gray Curve     : DEFAULT.MAP ",
        "Black White Curve AVG: DEFAULT.AVG ",
        "Black White Curve THR: DEFAULT.THR ",
        "User Filter          : DEFAULT.FIL ",
        "Print Curve          : DITHER.PRT  ",
        "Current Image Width  : 0",
        "Current Image Depth  : 0",
        "Maximum Image Width  : 592",
        "Maximum Image Depth  : 1767",
        "Ext Memory Allocated : 1024K",
        "Printer Selected     : Epson      ",
        "Printer Resolution   : 72 DPI",
        "Mouse Installed      : Yes",
    };
    // The bound is the number of entries above and must change with them; they occupy text rows 6
    // to 19.
    for (int i = 0; i < 14; ++i) EXPECT_TRUE(text_at(s, 6 + i, 5, lines[i])) << lines[i];
    EXPECT_TRUE(text_at(s, 28, 5, "Press any key to continue"));
}

TEST_F(DisplayEndToEnd, StatusAfterLoadingAWideImageAndTheWindowAfterClosingIt) {
    Folder f;
    f.write("WIDE.PCX", encode_pcx(2048, 10, file_value));
    const auto r = e2e::run(f,
                            std::string(e2e::PAST_TITLE) + load_new("WIDE.PCX") +
                                "shot before.png\n" + STATUS +
                                "shot status.png\nkey Enter\nshot after.png\nexit\n",
                            {"--memory", "1024"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot s = shot(f, "status.png");
    EXPECT_TRUE(text_at(s, 6, 5, "Image File           : WIDE.PCX    "));
    EXPECT_TRUE(text_at(s, 12, 5, "Current Image Width  : 2048"));
    EXPECT_TRUE(text_at(s, 13, 5, "Current Image Depth  : 10"));
    EXPECT_TRUE(text_at(s, 14, 5, "Maximum Image Width  : 2048"));
    // The wider row leaves room for fewer of them: 1048576 / 2048 = 512, again less four. The
    // trailing space rules out a longer number that begins with 508.
    EXPECT_TRUE(text_at(s, 15, 5, "Maximum Image Depth  : 508 "));
    // Closing the panel gives back the window as it was.
    Shot before = shot(f, "before.png"), after = shot(f, "after.png");
    // The comparison covers the full screen width from row 65 down, so it takes in what surrounds
    // the pane as well as the image.
    for (int y = 65; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
}

TEST_F(DisplayEndToEnd, ColorCommandChangesTheScreenPalette) {
    Folder f;
    // Options > Color > 0 > Red, three steps up from 60 (the keys show where
    // the slider starts), back out to the main menu.
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + "shot gray.png\n" +
                                   "menu Options Color 0 Red\n"
                                   "key Right\nkey Right\nkey Right\nkey Enter\n"
                                   "key Esc\nkey Esc\nkey Esc\nshot red.png\n"
                                   "menu Options Color Pseudo\nkey Esc\nkey Esc\n"
                                   "shot pseudo.png\nexit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    Shot gray = shot(f, "gray.png"), red = shot(f, "red.png"), pseudo = shot(f, "pseudo.png");
    // Entries up to 15 are indexed below, so a shorter palette must end the test here.
    ASSERT_GE(red.palette.size(), 16u);
    // Scales a 6-bit colour value to 8 bits, rounding to nearest: 60 gives (15300 + 31) / 63 =
    // 243, and 63 gives 255.
    auto level = [](int six_bit) { return (six_bit * 255 + 31) / 63; };
    EXPECT_EQ(gray.palette[0].red, level(60));
    EXPECT_EQ(red.palette[0].red, level(63));
    EXPECT_EQ(red.palette[0].green, level(60));
    EXPECT_EQ(red.palette[0].blue, level(60));
    // The other entries keep the start-up gray ramp, four steps apart from 56 at entry 1 down to 0
    // at entry 15, which shows that the slider changed entry 0 alone among the reds.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(red.palette[i].red, level(60 - 4 * i)) << i;
    // Pseudo: entry 6 is brown (42, 21, 0).
    EXPECT_EQ(pseudo.palette[6].red, level(42));
    EXPECT_EQ(pseudo.palette[6].green, level(21));
    EXPECT_EQ(pseudo.palette[6].blue, 0);
}

}  // namespace
