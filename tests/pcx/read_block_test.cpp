// Loading a file whose codes straddle the ends of the reader's blocks
// (256 KB each): a run count in the last byte of a block and its value in
// the next, and every other kind of byte there, load exactly.
#include <gtest/gtest.h>

#include <string>

#include "pcx/pcx_files.h"

namespace {

using namespace pcxtest;

constexpr size_t BLOCK = 256 * 1024;
constexpr int W = 600, D = 460;  // about 2.1 blocks of codes

// Pixels in groups of three equal values, so that runs of three occur.
int gray(int x, int y) { return ((x / 3) * 37 + y * 11 + (x / 3) * y) & 255; }

// Runs of three where a hash of the position and `shift` says so, else one
// code per pixel (a literal below C0h, a run of one above): each shift lays
// the codes out differently, so that the block ends fall on every kind of
// byte. Returns the file and records the kind of byte at each block's end.
std::string encode(int shift, std::string& kinds_at_ends) {
    std::string s = header_bytes(FileSpec{10, 5, 0, 0, W - 1, D - 1, W, {}});
    std::string kinds;  // per code byte: 'c' count, 'v' value, 'l' literal
    for (int y = 0; y < D; ++y)
        for (int x = 0; x < W;) {
            const int v = gray(x, y);
            if (x % 3 == 0 && (x * 7 + y * 13 + shift) % 5 < 2) {
                s += char(0xC3), s += char(v), kinds += "cv";
                x += 3;
            } else if (v < 0xC0) {
                s += char(v), kinds += 'l';
                ++x;
            } else {
                s += char(0xC1), s += char(v), kinds += "cv";
                ++x;
            }
        }
    for (size_t end = BLOCK; end <= kinds.size(); end += BLOCK) kinds_at_ends += kinds[end - 1];
    s += char(12);
    for (int k = 0; k < 768; ++k) s += char(k / 3);
    return s;
}

TEST_F(PcxTest, CodesAcrossTheEndsOfReadBlocksLoadExactly) {
    std::string kinds_seen;
    for (int shift = 0; shift < 5; ++shift) {
        SCOPED_TRACE(shift);
        std::string kinds;
        write_file(folder / "IN.PCX", encode(shift, kinds));
        kinds_seen += kinds;
        ASSERT_EQ(load_file("IN.PCX"), 0);
        ASSERT_EQ(store_layout.image_depth, D);
        for (int y = 0; y < D; ++y) {
            const auto row = stored_row(uint16_t(store_layout.top_row + y));
            for (int x = 0; x < W; ++x) ASSERT_EQ(row[x], 255 - gray(x, y)) << x << "," << y;
        }
    }
    // The shifts put a count byte, a value byte and a literal at a block end.
    for (char kind : {'c', 'v', 'l'}) EXPECT_NE(kinds_seen.find(kind), std::string::npos) << kind;
}

}  // namespace
