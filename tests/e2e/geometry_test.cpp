// Edit > Position from the keyboard and the mouse: Rotate and Mirror of the
// whole image and of a dragged area, the four copies, in place and in
// preview mode; each result saved and checked pixel by pixel.
#include <string>

#include "e2e/geometry_support.h"

namespace {

using namespace geometry_e2e;

const std::string ROTATE = "menu Edit Position Rotate\n";
const std::string MIRROR = "menu Edit Position Mirror\n";

// Odd in both directions, every value distinct along a row and a column.
const Picture IMAGE = picture(37, 23, [](int x, int y) { return (x * 7 + y * 31 + 5) & 255; });

Picture rotated(const Picture& p, int x0, int y0, int w, int d) {
    Picture out = p;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i) out.at(x0 + i, y0 + j) = uint8_t(p.at(x0 + w - 1 - i, y0 + d - 1 - j));
    return out;
}

Picture mirrored(const Picture& p, int x0, int y0, int w, int d) {
    Picture out = p;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i) out.at(x0 + i, y0 + j) = uint8_t(p.at(x0 + w - 1 - i, y0 + j));
    return out;
}

TEST(PositionEndToEnd, RotateTwiceAndMirrorTwiceGiveBackTheImage) {
    Session r;
    const std::string whole = ENTIRE + YES + DONE;
    run(r, IMAGE,
        ROTATE + whole + save_as("ROT1") + ROTATE + whole +
            save_as("ROT2") + MIRROR + whole + save_as("MIR1") + MIRROR + whole +
            save_as("MIR2"));
    EXPECT_TRUE(r.saved("ROT1") == rotated(IMAGE, 0, 0, IMAGE.width, IMAGE.depth));
    EXPECT_TRUE(r.saved("ROT2") == IMAGE);
    EXPECT_TRUE(r.saved("MIR1") == mirrored(IMAGE, 0, 0, IMAGE.width, IMAGE.depth));
    EXPECT_TRUE(r.saved("MIR2") == IMAGE);
}

// A dragged area of odd width and depth turns and mirrors over exactly its
// own pixels: the column right of it and the row below it keep theirs.
TEST(PositionEndToEnd, AnOddAreaMovesOnlyItsOwnPixels) {
    Session r;
    run(r, IMAGE,
        ROTATE + SELECT + drag_area(10, 4, 12, 8) + YES + DONE +
            save_as("ROT") + MIRROR + SELECT + drag_area(20, 10, 26, 12) + YES + DONE +
            save_as("MIR"));
    const Picture rot = rotated(IMAGE, 10, 4, 3, 5);
    EXPECT_TRUE(r.saved("ROT") == rot);
    EXPECT_TRUE(r.saved("MIR") == mirrored(rot, 20, 10, 7, 3));
}

// Densities (255 - gray) combine; the file holds 255 - the result.
int combined(int mode, int dest_gray, int src_gray) {
    const int d = 255 - dest_gray, s = 255 - src_gray;
    int v = s;
    if (mode == 2) v = d & s;
    if (mode == 3) v = d ^ s;
    if (mode == 4) v = d | s;
    return 255 - v;
}

Picture copied(const Picture& p, int x, int y, int w, int d, int dx, int dy, int mode) {
    Picture out = p;
    for (int j = 0; j < d; ++j)
        for (int i = 0; i < w; ++i)
            out.at(dx + i, dy + j) = uint8_t(combined(mode, p.at(dx + i, dy + j), p.at(x + i, y + j)));
    return out;
}

struct CopyCase {
    const char* name;
    const char* item;         // Position menu item
    int mode;                 // its combine mode
    int x, y, w, d, dx, dy;   // area and destination, image pixels
};

TEST(PositionEndToEnd, CopiesLandWhereDraggedAndCombine) {
    const CopyCase cases[] = {
        {"COPYDOWN", "Copy", 1, 5, 3, 20, 15, 5, 4},   // one row down, over itself
        {"COPYUP", "Copy", 1, 5, 3, 20, 15, 5, 2},     // one row up, over itself
        {"XORCOPY", "XORCopy", 3, 2, 2, 10, 8, 20, 12},
        {"ANDCOPY", "ANDCopy", 2, 2, 2, 10, 8, 20, 12},
        {"ORCOPY", "ORCopy", 4, 2, 2, 10, 8, 20, 12},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session r;
        run(r, IMAGE,
            POSITION + "menu " + c.item + "\n" + drag_area(c.x, c.y, c.x + c.w - 1, c.y + c.d - 1) +
                corner_to(c.dx + c.w - 1, c.dy + c.d - 1) + YES + DONE +
                save_as("OUT"));
        EXPECT_TRUE(r.saved("OUT") == copied(IMAGE, c.x, c.y, c.w, c.d, c.dx, c.dy, c.mode));
    }
}

// With the view scrolled, the rectangle dragged on the screen is over the
// pixels shown there, and the copy lands where the pointer put it: both
// offset by the scroll position (Tab: 128 columns right, PgDn: 128 rows down).
TEST(PositionEndToEnd, ACopyInAScrolledViewLandsWhereItWasDragged) {
    const Picture wide = picture(900, 600, [](int x, int y) { return (x * 3 + y * 17 + (x >> 4)) & 255; });
    const struct {
        const char* name;
        std::string keys;
        int sx, sy;
    } views[] = {
        {"right", "key Tab\n", 128, 0},
        {"right twice and down", "key Tab\nkey Tab\nkey PgDn\n", 256, 128},
    };
    // On the screen: from window pixel (10, 20), 30 x 12, to (50, 40).
    const int x = 10, y = 20, w = 30, d = 12, dx = 50, dy = 40;
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        Session r;
        run(r, wide,
            v.keys + "idle 5\n" + POSITION + "menu Copy\n" + drag_area(x, y, x + w - 1, y + d - 1) +
                corner_to(dx + w - 1, dy + d - 1) + YES + DONE + save_as("OUT"));
        EXPECT_TRUE(r.saved("OUT") == copied(wide, x + v.sx, y + v.sy, w, d, dx + v.sx, dy + v.sy, 1));
    }
}

// The window shows density >> 4 for each pixel.
void expect_pane(const e2e::Shot& s, int left, const Picture& p) {
    for (int y = 0; y < p.depth; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(s.at(left + x, WINDOW_Y + y), (255 - p.at(x, y)) >> 4) << x << "," << y;
}

// In preview mode the image stays as it was (the source pane and a save
// show it) and the result pane shows what the same command does in place.
TEST(PositionEndToEnd, PreviewShowsTheInPlaceResultBesideTheUntouchedImage) {
    struct Case {
        const char* name;
        std::string command;
        Picture want;
    };
    const Case cases[] = {
        {"rotate", ROTATE + ENTIRE + YES + DONE,
         rotated(IMAGE, 0, 0, IMAGE.width, IMAGE.depth)},
        {"mirror", MIRROR + SELECT + drag_area(3, 2, 13, 20) + YES + DONE,
         mirrored(IMAGE, 3, 2, 11, 19)},
        {"xorcopy", POSITION + "menu XORCopy\n" + drag_area(0, 0, 9, 9) + corner_to(14, 14) + YES +
                        DONE,
         copied(IMAGE, 0, 0, 10, 10, 5, 5, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session r;
        run(r, IMAGE, PREVIEW_ON + c.command + "shot preview.png\n" + save_as("SRC"));
        EXPECT_TRUE(r.saved("SRC") == IMAGE);
        const e2e::Shot s = r.shot("preview.png");
        expect_pane(s, WINDOW_X, IMAGE);
        expect_pane(s, WINDOW_X + 298, c.want);
    }
}

}  // namespace
