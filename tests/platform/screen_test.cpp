// The screen array: drawing, clipping, text cells, screen blocks, and PNG
// screenshots.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "platform/font.h"
#include "platform/platform.h"
#include "support/e2e.h"

namespace {

using namespace platform;

constexpr int W = SCREEN_WIDTH, H = SCREEN_HEIGHT;

// Each test starts from a fresh headless init and an entry into graphics mode, so counts of a
// non-zero colour rely on a blank screen and measure just what the test drew.
class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        Options o;
        o.headless = true;
        ASSERT_TRUE(init(o));
        set_graphics_mode();
    }
    // Reads the array row by row with no bounds check, so x and y must lie on the screen;
    // off-screen reads go through get_pixel instead.
    static int px(int x, int y) { return screen_pixels()[y * W + x]; }
    // Scans the whole screen, so a stray pixel anywhere breaks an expected count. Colour 0 would
    // count the background too.
    static int count(int colour) {
        int n = 0;
        for (int i = 0; i < W * H; ++i) n += screen_pixels()[i] == colour;
        return n;
    }
};

TEST_F(Screen, FillRectIncludesBothCornersInAnyOrder) {
    // The corners come in reversed: columns 10 to 12 and rows 5 to 7 give nine pixels, and x = 13
    // is the first column outside.
    fill_rect(12, 7, 10, 5, 9);
    EXPECT_EQ(count(9), 3 * 3);
    EXPECT_EQ(px(10, 5), 9);
    EXPECT_EQ(px(12, 7), 9);
    EXPECT_EQ(px(13, 7), 0);
}

TEST_F(Screen, EverythingIsClippedToTheScreen) {
    // Far out of range arguments must neither crash nor wrap around.
    fill_rect(-1000000, -5, 1000000, 0, 3);
    // Of rows -5 to 0 only row 0 is on the screen, hence one full row.
    EXPECT_EQ(count(3), W);
    fill_rect(630, 470, 5000, 5000, 4);
    EXPECT_EQ(count(4), 10 * 10);
    fill_rect(700, 10, 800, 20, 5);
    EXPECT_EQ(count(5), 0);
    // All four edges lie outside the screen. Clamping the corners first would wrongly draw a frame
    // along the border.
    rectangle(-10, -10, W + 10, H + 10, 6);
    EXPECT_EQ(count(6), 0);
    set_pixel(-1, 0, 7);
    set_pixel(W, 0, 7);
    set_pixel(0, H, 7);
    EXPECT_EQ(count(7), 0);
    EXPECT_EQ(get_pixel(-1, -1), 0);
    EXPECT_EQ(get_pixel(W, H), 0);
    // Text positions are a row and a column counted from 1, in cells of 16 by 8 pixels: row 31
    // would start at y = 480 and column 81 at x = 640, both just past the edge.
    text(31, 1, 8, "X");
    text(1, 81, 8, "X");
    text(-3, -3, 8, "XXXXXXXX");
    EXPECT_EQ(count(8), 0);
}

TEST_F(Screen, ColoursAreTakenAsFourBitIndices) {
    set_pixel(1, 1, 0x1F);
    EXPECT_EQ(get_pixel(1, 1), 15);
}

TEST_F(Screen, RectangleIsAOnePixelOutline) {
    rectangle(10, 10, 14, 13, 2);
    // The outline is 5 wide and 4 high: two full rows of 5, plus 2 pixels on each side between
    // them, since the corners count once.
    EXPECT_EQ(count(2), 2 * 5 + 2 * 2);
    EXPECT_EQ(px(12, 11), 0);
    EXPECT_EQ(px(14, 13), 2);
}

TEST_F(Screen, LinesAreRelativeToTheOrigin) {
    set_origin(100, 200);
    line(0, 0, 10, 0, 3);
    line(0, 0, 0, -10, 4);
    line(0, 0, 5, 5, 5);
    // The three lines share (100,200), and the last one drawn owns it, so this loop asks only for
    // a non-zero colour. The total is 10 + 10 + 6 = 26.
    for (int x = 100; x <= 110; ++x) EXPECT_EQ(px(x, 200) != 0, true) << x;
    for (int y = 190; y < 200; ++y) EXPECT_EQ(px(100, y), 4) << y;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(px(100 + k, 200 + k), 5) << k;
    EXPECT_EQ(count(3) + count(4) + count(5), 10 + 11 + 5);
}

TEST_F(Screen, HugeLinesAreClippedNotWalked) {
    set_origin(0, 0);
    // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so the clipping needs wider
    // arithmetic.
    line(-2000000000, 240, 2000000000, 240, 6);  // must finish at once
    EXPECT_EQ(count(6), W);
    line(-2000000000, -2000000000, -1000000000, -5, 7);
    EXPECT_EQ(count(7), 0);
}

TEST_F(Screen, TextPaintsWholeCellsWithTheFontGlyph) {
    // A non-zero backdrop makes it visible that the glyph's unset pixels and the space are painted
    // with 0.
    fill_rect(0, 0, 639, 479, 9);
    text(2, 3, 12, "A ");
    // The two cells at (16,16)-(31,31) hold only the glyph and background 0.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x) {
            int k = x - 16;
            // The top bit of a font byte is the leftmost pixel; k from 8 up falls in the cell of
            // the space.
            bool on = k < 8 && (font_8x16['A'][y - 16] & (0x80 >> k));
            EXPECT_EQ(px(x, y), on ? 12 : 0) << x << "," << y;
        }
    EXPECT_EQ(px(15, 16), 9);
    EXPECT_EQ(px(32, 16), 9);
    EXPECT_EQ(px(16, 15), 9);
    EXPECT_EQ(px(16, 32), 9);
}

TEST(Font, PrintableCharactersHaveGlyphsAndControlCodesAreBlank) {
    auto blank = [](int c) {
        for (int r = 0; r < 16; ++r)
            if (font_8x16[c][r]) return false;
        return true;
    };
    for (int c = '!'; c <= '~'; ++c) EXPECT_FALSE(blank(c)) << c;
    EXPECT_FALSE(blank(0xE9));  // e acute, Latin-1
    EXPECT_TRUE(blank(' '));
    EXPECT_TRUE(blank(0));
    EXPECT_TRUE(blank('\n'));
    EXPECT_NE(std::memcmp(font_8x16['A'], font_8x16['B'], 16), 0);
}

TEST_F(Screen, BlockBytesFollowThePlanarLayout) {
    // Row 0: pixels 0..9 get indices 0..9; row 1: index 15 at pixel 9 only.
    for (int k = 0; k < 10; ++k) set_pixel(100 + k, 50, k);
    set_pixel(109, 51, 15);
    // A 4-byte header, then 4 planes of 2 bytes for each of 2 rows: 10 pixels round up to 2 bytes,
    // 20 bytes in all.
    ASSERT_EQ(block_bytes(100, 50, 109, 51), 4u + 2 * 4 * 2);
    // The 0xAA filler exposes bytes that save_block leaves unwritten, including the unused low
    // bits of each second byte, which must be 0.
    std::vector<uint8_t> b(block_bytes(100, 50, 109, 51), 0xAA);
    save_block(100, 50, 109, 51, b.data());
    const std::vector<uint8_t> expected = {
        10, 0, 2, 0,  // width, height
        // row 0, planes 0..3, two bytes each (pixels 0-7, 8-9)
        0b01010101, 0b01000000,  // bit 0: 1 3 5 7 9
        0b00110011, 0b00000000,  // bit 1: 2 3 6 7
        0b00001111, 0b00000000,  // bit 2: 4 5 6 7
        0b00000000, 0b11000000,  // bit 3: 8 9
        // row 1: pixel 9 = 15
        0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40};
    EXPECT_EQ(b, expected);
}

TEST_F(Screen, PutAndXorRestoreWhatWasSaved) {
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 21; ++x) set_pixel(200 + x, 100 + y, (x * 7 + y) & 15);
    std::vector<uint8_t> saved(block_bytes(200, 100, 220, 129));
    save_block(200, 100, 220, 129, saved.data());
    // The copy covers the whole screen, so writes outside the block are caught as well.
    std::vector<uint8_t> before(screen_pixels(), screen_pixels() + W * H);

    fill_rect(200, 100, 220, 129, 0);
    put_block(200, 100, saved.data());
    EXPECT_EQ(std::memcmp(before.data(), screen_pixels(), W * H), 0);

    xor_block(200, 100, saved.data());
    EXPECT_EQ(px(203, 101), 0);  // a ^ a
    xor_block(200, 100, saved.data());
    EXPECT_EQ(std::memcmp(before.data(), screen_pixels(), W * H), 0);

    // Put elsewhere: a plain copy at the new place.
    put_block(0, 0, saved.data());
    EXPECT_EQ(px(5, 6), px(205, 106));
}

TEST_F(Screen, BlocksPartlyOffTheScreenAreClipped) {
    fill_rect(630, 470, 639, 479, 11);
    // The block is 20 by 20, but only its top-left 10 by 10 pixels hold colour 11.
    std::vector<uint8_t> b(block_bytes(630, 470, 649, 489));
    save_block(630, 470, 649, 489, b.data());  // off-screen part reads as 0
    fill_rect(0, 0, 639, 479, 0);
    put_block(-10, -10, b.data());  // only the bottom-right quarter lands
    EXPECT_EQ(count(11), 0);
    put_block(0, 0, b.data());
    EXPECT_EQ(count(11), 100);
    EXPECT_EQ(px(9, 9), 11);
    EXPECT_EQ(px(10, 10), 0);
    // Only the block's first 5 columns and 5 rows fit here, which adds 25 pixels.
    put_block(635, 475, b.data());
    xor_block(-1000, 1000, b.data());
    EXPECT_EQ(count(11), 100 + 25);
    // The farthest positions an int holds land nowhere and touch nothing.
    const int far_left = std::numeric_limits<int>::min(), far_right = std::numeric_limits<int>::max();
    // Adding a column offset to the largest int would overflow, so the clipping must not compute
    // the far edge in plain int.
    put_block(far_left, 0, b.data());
    xor_block(far_right, far_left, b.data());
    save_block(far_left, 0, far_left + 19, 19, b.data());
    EXPECT_EQ(count(11), 100 + 25);
}

TEST_F(Screen, ScreenshotHoldsIndicesAndTheScaledPalette) {
    set_palette(0, 63, 0, 0);
    set_palette(1, 1, 32, 62);
    set_palette(15, 63, 63, 63);
    fill_rect(0, 0, 9, 0, 1);
    set_pixel(639, 479, 15);
    mouse_reset();
    mouse_show();  // the cursor must not appear in the picture
    auto path = std::filesystem::temp_directory_path() / "quillora_shot_test.png";
    ASSERT_TRUE(write_screenshot(path.string()));
    e2e::Shot shot;
    ASSERT_TRUE(e2e::read_shot(path, shot));
    std::filesystem::remove(path);
    ASSERT_EQ(shot.width, W);
    ASSERT_EQ(shot.height, H);
    ASSERT_EQ(shot.palette.size(), 16u);
    EXPECT_EQ(shot.palette[0].red, 255);
    EXPECT_EQ(shot.palette[1].red, 4);
    // Six-bit levels are stretched to the full byte range. These values fit v * 4 + v / 16: 32
    // gives 128 + 2 = 130, and 63 gives 255, where v * 4 alone would stop at 252.
    EXPECT_EQ(shot.palette[1].green, 130);
    EXPECT_EQ(shot.palette[1].blue, 251);
    EXPECT_EQ(shot.palette[15].blue, 255);
    EXPECT_EQ(shot.pixels, std::vector<uint8_t>(screen_pixels(), screen_pixels() + W * H));
    EXPECT_EQ(shot.at(9, 0), 1);
    EXPECT_EQ(shot.at(320, 240), 0);
}

TEST_F(Screen, ScreenshotToAnUnwritablePathFails) {
    EXPECT_FALSE(write_screenshot("/nonexistent-dir/x.png"));
}

TEST_F(Screen, PaletteLevelsAreSixBits) {
    set_palette(3, 70, 64, 63);
    uint8_t r, g, b;
    get_palette(3, r, g, b);
    // Only the low six bits are kept, so 70 becomes 6 and 64 becomes 0.
    EXPECT_EQ(r, 70 & 63);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 63);
    set_palette(16, 1, 1, 1);  // ignored
    set_palette(-1, 1, 1, 1);
    // The variables still hold 6, 0 and 63, so a zero sum shows that a bad index writes zeros
    // rather than leaving them alone.
    get_palette(16, r, g, b);
    EXPECT_EQ(r + g + b, 0);
}

TEST_F(Screen, ModesAndVideoConfig) {
    VideoConfig v = video_config();
    EXPECT_TRUE(v.vga);
    EXPECT_EQ(v.pixel_columns, 640);
    EXPECT_EQ(v.pixel_rows, 480);
    EXPECT_EQ(v.colours, 16);
    EXPECT_TRUE(in_graphics_mode());
    // This pixel is the mark that must be gone after the return to graphics mode.
    set_pixel(3, 3, 5);
    set_text_mode();
    EXPECT_FALSE(in_graphics_mode());
    ::testing::internal::CaptureStderr();
    text_line("ERROR - Something");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR - Something\n");
    set_graphics_mode();
    EXPECT_EQ(get_pixel(3, 3), 0);  // switching in clears the screen
}

}  // namespace
