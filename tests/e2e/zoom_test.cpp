// The Display menu as a user meets it: Zoom_Out's reduced picture, painting
// a pixel in the 16x view (checked on the screen and in the saved file), the
// data view's hex table, and the panels moving from side to side without
// leaving a trace.
#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;
using e2e::Shot;
using e2e::text_at;

// Gray levels of the fixture images, written one escaped byte per pixel.
int gray(int x, int y) { return (x * 5 + y * 23) & 0xFF; }
// What the store holds (ink density) and the window shows.
int density(int x, int y) { return 255 - gray(x, y); }
int shown(int x, int y) { return density(x, y) >> 4; }

std::string pcx_file(int width, int depth) { return fixture::gray_file(width, depth, gray); }

// Gray levels of a file the program wrote (8 bits, run-length encoded).
bool read_pcx(const std::string& s, int& width, int& depth, std::vector<int>& pixels) {
    if (s.size() < 128 + 769 || s[0] != 10) return false;
    auto word = [&](size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; };
    width = word(8) + 1;
    depth = word(10) + 1;
    const int line = word(66);
    pixels.clear();
    size_t at = 128;
    for (int y = 0; y < depth; ++y) {
        std::vector<int> row;
        while (int(row.size()) < line && at < s.size()) {
            uint8_t c = uint8_t(s[at++]);
            int n = 1;
            if ((c & 0xC0) == 0xC0) n = c & 0x3F, c = uint8_t(s[at++]);
            row.insert(row.end(), size_t(n), c);
        }
        if (int(row.size()) < width) return false;
        pixels.insert(pixels.end(), row.begin(), row.begin() + width);
    }
    return true;
}

// File > Load > Image > New, the file from the list, and a wait for the load.
std::string load_new(const std::string& name) {
    return "menu File Load Image New\nchoose " + name + "\nwait\n";
}
// The views open by name; the tests in them keep the keys, presses and
// pointer moves a user makes.
const std::string ZOOM_16X = "menu Display Zoom_In Image 16X\n";
const std::string DATA_VIEW = "menu Display Zoom_In Image+Data\n";
const std::string ZOOM_OUT = "menu Display Zoom_Out\n";
// File > Save > Image > Entire_Image, Yes, the name, by clicks.
const std::string SAVE_AS_OUT =
    "click 24 8\nclick 80 8\nclick 24 8\nclick 60 8\nclick 28 8\ntype OUT\nkey Enter\nidle 5\n";

class ZoomEndToEnd : public ::testing::Test {
protected:
    static Shot shot(const Folder& f, const std::string& name) {
        Shot s;
        EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
        if (s.pixels.size() != 640u * 480u) s.pixels.assign(640u * 480u, 0xFF), s.width = 640;
        return s;
    }

    static int differences(const Shot& a, const Shot& b, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += a.at(x, y) != b.at(x, y);
        return n;
    }
};

TEST_F(ZoomEndToEnd, PaintingAt16xChangesTheCellTheWindowAndTheSavedImage) {
    Folder f;
    f.write("SMALL.PCX", pcx_file(40, 30));
    // Edit mode, then a click in cell (4, 5) of the block from image (0, 0):
    // the grid starts at (369, 75) and its cells are 16 pixels apart.
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("SMALL.PCX") + ZOOM_16X +
                                   "idle 5\nshot open.png\nkey Space\nmove 441 163\n"
                                   "press left\nidle 2\nrelease left\nshot painted.png\n"
                                   "key Esc\nkey Esc\nkey Esc\nkey Esc\nidle 5\nshot closed.png\n" +
                                   SAVE_AS_OUT + "exit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const Shot open = shot(f, "open.png"), painted = shot(f, "painted.png");
    // Before: the cell and the window show the pixel as loaded.
    EXPECT_EQ(open.at(369 + 64 + 8, 75 + 80 + 8), shown(4, 5));
    EXPECT_EQ(open.at(24 + 4, 68 + 5), shown(4, 5));
    // After: the default gray 128, palette index 8, in both places.
    EXPECT_EQ(painted.at(369 + 64 + 8, 75 + 80 + 8), 8);
    EXPECT_EQ(painted.at(24 + 4, 68 + 5), 8);
    EXPECT_TRUE(text_at(painted, 2, 71, "   4,   5"));
    EXPECT_EQ(shot(f, "closed.png").at(24 + 4, 68 + 5), 8);

    int width = 0, depth = 0;
    std::vector<int> saved;
    ASSERT_TRUE(read_pcx(f.read("OUT.PCX"), width, depth, saved));
    ASSERT_EQ(width, 40);
    ASSERT_EQ(depth, 30);
    for (int y = 0; y < depth; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(saved[size_t(y) * 40 + x], x == 4 && y == 5 ? 255 - 128 : gray(x, y))
                << x << "," << y;
}

// In preview mode the view works on the source image over the whole window;
// afterwards both panes come back, the source pane with the painted pixel and
// the result pane as it was.
TEST_F(ZoomEndToEnd, PaintingInPreviewModeChangesOnlyTheSource) {
    Folder f;
    f.write("SMALL.PCX", pcx_file(40, 30));
    const std::string PREVIEW_ON = "menu Options Preview_Mode On\nkey Esc\n";
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("SMALL.PCX") + PREVIEW_ON +
                                   ZOOM_16X + "idle 5\nshot whole.png\nkey Space\nmove 441 163\n"
                                   "press left\nidle 2\nrelease left\n"
                                   "key Esc\nkey Esc\nkey Esc\nkey Esc\nidle 5\nshot panes.png\nexit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    // While zoomed the image fills the window: no second pane at x 322.
    const Shot whole = shot(f, "whole.png");
    EXPECT_EQ(whole.at(319, 300), 0);
    EXPECT_EQ(whole.at(24 + 4, 68 + 5), shown(4, 5));
    const Shot panes = shot(f, "panes.png");
    EXPECT_EQ(panes.at(319, 300), 15);  // the panes' frames meet again
    EXPECT_EQ(panes.at(24 + 4, 68 + 5), 8);
    EXPECT_EQ(panes.at(322 + 4, 68 + 5), shown(4, 5));
    EXPECT_EQ(panes.at(24 + 5, 68 + 5), shown(5, 5));
}

TEST_F(ZoomEndToEnd, DataViewListsTheBlockInHex) {
    Folder f;
    f.write("SMALL.PCX", pcx_file(40, 30));
    // The pointer starts at the window's corner plus (3, 11): the block from
    // image (0, 0) with pixel (3, 11) in the middle. Then it moves to image
    // (20, 15): the block from (17, 4).
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("SMALL.PCX") + DATA_VIEW +
                                   "idle 5\nshot first.png\npress left\nmove 44 83\nidle 2\n"
                                   "release left\nidle 2\nshot moved.png\npress right\n"
                                   "release right\nexit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const struct {
        const char* file;
        int first_x, first_y, centre_x, centre_y;
    } views[] = {{"first.png", 0, 0, 3, 11}, {"moved.png", 17, 4, 20, 15}};
    for (const auto& v : views) {
        const Shot s = shot(f, v.file);
        for (int i = 0; i < 23; ++i) {
            std::string line;
            for (int j = 0; j < 7; ++j) {
                char cell[4];
                std::snprintf(cell, sizeof cell, " %02X", unsigned(density(v.first_x + j, v.first_y + i)));
                line += cell;
            }
            EXPECT_TRUE(text_at(s, 6 + i, 45, line)) << v.file << " row " << i << ":" << line;
        }
        char centre[16];
        std::snprintf(centre, sizeof centre, "%4d,%4d", v.centre_x, v.centre_y);
        EXPECT_TRUE(text_at(s, 3, 71, centre)) << v.file;
        // The picture beside the table: the middle cell (3, 11).
        EXPECT_EQ(s.at(530 + 36 + 6, 78 + 176 + 8), shown(v.centre_x, v.centre_y)) << v.file;
    }
}

// The left button held right of the window's middle moves the panel left,
// and back left of it moves it right; each time the screen it covered comes
// back exactly, and after the view closes the whole window is as before.
TEST_F(ZoomEndToEnd, PanelsSwitchingSidesPutTheScreenBackExactly) {
    const struct {
        const char* name;
        std::string open;
        int right_x1, right_x2, left_x1, left_x2;  // the saved places
    } views[] = {{"zoom", ZOOM_16X, 358, 616, 23, 281}, {"data", DATA_VIEW, 349, 616, 23, 290}};
    for (const auto& v : views) {
        Folder f;
        f.write("WIDE.PCX", pcx_file(600, 400));
        const auto r = e2e::run(
            f, std::string(e2e::PAST_TITLE) + load_new("WIDE.PCX") + "shot before.png\n" + v.open +
                   "idle 5\npress left\nmove 500 200\nidle 2\nshot left.png\nmove 100 220\n"
                   "idle 2\nshot right.png\nrelease left\nidle 2\npress right\nrelease right\n"
                   "idle 5\nshot after.png\nexit\n");
        ASSERT_EQ(r.exit_code, 0) << v.name << ": " << r.stderr_text;
        const Shot before = shot(f, "before.png"), left = shot(f, "left.png"),
                   right = shot(f, "right.png"), after = shot(f, "after.png");
        EXPECT_EQ(differences(before, left, v.right_x1, 67, v.right_x2, 452), 0) << v.name;
        EXPECT_GT(differences(before, left, v.left_x1, 67, v.left_x2, 452), 0) << v.name;
        EXPECT_EQ(differences(before, right, v.left_x1, 67, v.left_x2, 452), 0) << v.name;
        EXPECT_GT(differences(before, right, v.right_x1, 67, v.right_x2, 452), 0) << v.name;
        EXPECT_EQ(differences(before, after, 0, 65, 639, 479), 0) << v.name;
    }
}

// Zoom_Out of a 600 x 400 image: every third pixel of every third row
// (the larger of 600 / 593 + 1 and 400 / 385 + 1, plus one), then a key
// brings the normal picture back.
TEST_F(ZoomEndToEnd, ZoomOutShowsTheReducedImage) {
    Folder f;
    f.write("WIDE.PCX", pcx_file(600, 400));
    const auto r = e2e::run(f, std::string(e2e::PAST_TITLE) + load_new("WIDE.PCX") + "shot before.png\n" +
                                   ZOOM_OUT + "idle 2\nshot reduced.png\nkey Enter\nidle 5\n"
                                   "shot after.png\nexit\n");
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const Shot reduced = shot(f, "reduced.png");
    for (int j = 0; j < 384; ++j)
        for (int k = 0; k < 592; ++k) {
            const int x = 3 * k, y = 3 * j;
            const int want = x < 600 && y < 400 ? shown(x, y) : 0;
            ASSERT_EQ(reduced.at(24 + k, 68 + j), want) << k << "," << j;
        }
    EXPECT_TRUE(text_at(reduced, 4, 5, "Press any key to continue"));
    EXPECT_EQ(differences(shot(f, "before.png"), shot(f, "after.png"), 0, 65, 639, 479), 0);
}

}  // namespace
