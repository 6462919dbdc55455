// The 640 x 480 screen of palette indices and its drawing operations. Every
// operation clips to the screen, so no argument can write out of bounds.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/font.h"
#include "platform/platform_state.h"

namespace platform {

using detail::state;

namespace {

constexpr int MAX_X = SCREEN_WIDTH - 1;
constexpr int MAX_Y = SCREEN_HEIGHT - 1;

// COLOUR_COUNT is a power of two, so the mask wraps the number instead of refusing it: 17 becomes
// 1 and -1 becomes 15. Stored pixels therefore fit the four bit planes used by save_block().
inline uint8_t colour_index(int colour) { return uint8_t(colour & (COLOUR_COUNT - 1)); }

// Coordinates are long long so that callers can add an origin or a glyph offset to an int without
// overflow. Points outside are dropped silently, and telling the display about the change is left
// to the caller.
inline void plot(long long x, long long y, uint8_t c) {
    if (x < 0 || y < 0 || x > MAX_X || y > MAX_Y) return;
    state.screen[y * SCREEN_WIDTH + x] = c;
}

void order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

// Fills the clipped rectangle; corners in any order.
void fill_clipped(int x1, int y1, int x2, int y2, uint8_t c) {
    // Sorted before clipping, because the clamps below treat the first corner as the low one.
    order(x1, x2);
    order(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, MAX_X);
    y2 = std::min(y2, MAX_Y);
    // A rectangle wholly outside ends up with crossed corners: columns 700..710 become 700..639.
    // Without this exit the memset length would be -60, converted to a huge unsigned count.
    if (x1 > x2 || y1 > y2) return;
    for (int y = y1; y <= y2; ++y) std::memset(state.screen + y * SCREEN_WIDTH + x1, c, x2 - x1 + 1);
    detail::mark_drawn();
}

// Liang-Barsky: cuts the segment to the screen (with a one-pixel margin so
// rounding never loses an end pixel); false when nothing is left.
bool clip_segment(double& x1, double& y1, double& x2, double& y2) {
    const double lo_x = -1, hi_x = SCREEN_WIDTH, lo_y = -1, hi_y = SCREEN_HEIGHT;
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    // One entry each for the left, right, top and bottom edge. A negative p means the segment runs
    // inwards across that edge, a positive one outwards; q is the start point's distance inside
    // the edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - lo_x, hi_x - x1, y1 - lo_y, hi_y - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either outside along its whole length or not
        // limited by it. This also keeps zero out of the division below.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        // Inward crossings raise the start and outward ones lower the end. A level line from x =
        // -101 to 99 has p = -200 and q = -100 at the left edge, so t0 becomes 0.5 and the new
        // start is x = -1.
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are measured from the original start, so it is kept before x1 and y1 are
    // overwritten.
    double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

void bresenham(long long x1, long long y1, long long x2, long long y2, uint8_t c) {
    // dy is held negative so that one error term serves both axes and every slope. From (0,0) to
    // (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    long long dx = std::llabs(x2 - x1), dy = -std::llabs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        // Tested after plotting, so both ends are drawn and a line of zero length still gives one
        // pixel.
        if (x1 == x2 && y1 == y2) break;
        // Taken once before either step changes err; both tests must see the same value for a
        // diagonal step to come out right.
        long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Bytes for one row of one plane, rounded up: 8 pixels need 1 byte, 9 need 2.
inline int plane_bytes(int width) { return (width + 7) / 8; }

}  // namespace

VideoConfig video_config() {
    return VideoConfig{state.surface, SCREEN_WIDTH, SCREEN_HEIGHT, COLOUR_COUNT};
}

// Clears the pixels and the line origin but leaves the palette as it was.
void set_graphics_mode() {
    std::memset(state.screen, 0, sizeof state.screen);
    state.graphics = true;
    state.origin_x = state.origin_y = 0;
    detail::mark_drawn();
}

// The pixel array is left alone here, which is why a screenshot taken in text mode still has a
// picture to write.
void set_text_mode() {
    state.graphics = false;
    state.text_screen.clear();
    detail::mark_drawn();
}

bool in_graphics_mode() { return state.graphics; }

void text_line(const char* line) {
    std::string s = line ? line : "";
    std::fprintf(stderr, "%s\n", s.c_str());
    std::fflush(stderr);
    state.text_screen.push_back(s);
    // One line is added per call, so dropping the oldest one is enough to stay within TEXT_ROWS.
    if (state.text_screen.size() > size_t(detail::TEXT_ROWS)) state.text_screen.erase(state.text_screen.begin());
    detail::mark_drawn();
}

// Components are 6-bit, 0..63, and higher bits are cut off rather than clamped: 64 is stored as 0.
// An index outside the palette changes nothing.
void set_palette(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index >= COLOUR_COUNT) return;
    state.palette[index][0] = red & 63;
    state.palette[index][1] = green & 63;
    state.palette[index][2] = blue & 63;
    detail::mark_drawn();
}

void get_palette(int index, uint8_t& red, uint8_t& green, uint8_t& blue) {
    if (index < 0 || index >= COLOUR_COUNT) {
        red = green = blue = 0;
        return;
    }
    red = state.palette[index][0];
    green = state.palette[index][1];
    blue = state.palette[index][2];
}

void fill_rect(int x1, int y1, int x2, int y2, int colour) {
    fill_clipped(x1, y1, x2, y2, colour_index(colour));
}

// Each side is clipped as a rectangle of its own, so a side beyond the screen disappears instead
// of being drawn along the border.
void rectangle(int x1, int y1, int x2, int y2, int colour) {
    order(x1, x2);
    order(y1, y2);
    uint8_t c = colour_index(colour);
    fill_clipped(x1, y1, x2, y1, c);
    fill_clipped(x1, y2, x2, y2, c);
    fill_clipped(x1, y1, x1, y2, c);
    fill_clipped(x2, y1, x2, y2, c);
}

void set_pixel(int x, int y, int colour) {
    plot(x, y, colour_index(colour));
    detail::mark_drawn();
}

int get_pixel(int x, int y) {
    if (x < 0 || y < 0 || x > MAX_X || y > MAX_Y) return 0;
    return state.screen[y * SCREEN_WIDTH + x];
}

// Of the drawing operations here, line() alone adds this origin; the others take screen
// coordinates.
void set_origin(int x, int y) {
    state.origin_x = x;
    state.origin_y = y;
}

void line(int x1, int y1, int x2, int y2, int colour) {
    long long ax = (long long)x1 + state.origin_x, ay = (long long)y1 + state.origin_y;
    long long bx = (long long)x2 + state.origin_x, by = (long long)y2 + state.origin_y;
    uint8_t c = colour_index(colour);
    detail::mark_drawn();
    // Ends within 2560 of zero are walked directly, which keeps the exact pixel pattern. Farther
    // ends are clipped first, since stepping through them could take billions of rounds.
    const long long near = 4 * SCREEN_WIDTH;
    auto is_near = [&](long long v) { return v > -near && v < near; };
    if (is_near(ax) && is_near(ay) && is_near(bx) && is_near(by)) {
        bresenham(ax, ay, bx, by, c);  // short enough to walk pixel by pixel
        return;
    }
    double fx1 = double(ax), fy1 = double(ay), fx2 = double(bx), fy2 = double(by);
    if (!clip_segment(fx1, fy1, fx2, fy2)) return;
    bresenham(std::llround(fx1), std::llround(fy1), std::llround(fx2), std::llround(fy2), c);
}

void text(int row, int column, int colour, const char* s) {
    if (!s) return;
    const uint8_t c = colour_index(colour);
    // Rows and columns count from 1 in cells of 8 x 16 pixels: row 2, column 3 starts at x = 16, y
    // = 16.
    long long top = 16LL * (row - 1);
    long long left = 8LL * (column - 1);
    detail::mark_drawn();
    for (; *s; ++s, left += 8) {
        // Everything after this character lies farther right, so the loop can stop; characters
        // left of the screen are skipped instead, as later ones may still be visible.
        if (left > MAX_X) break;
        if (left + 7 < 0) continue;
        const unsigned char* glyph = font_8x16[static_cast<unsigned char>(*s)];
        for (int r = 0; r < 16; ++r) {
            long long y = top + r;
            if (y < 0 || y > MAX_Y) continue;
            uint8_t bits = glyph[r];
            // Clear glyph bits are painted with colour 0, so text replaces whatever was behind its
            // cell.
            for (int k = 0; k < 8; ++k) plot(left + k, y, (bits & (0x80 >> k)) ? c : 0);
        }
    }
}

// Must agree with the layout written by save_block(). Columns 0..9 and rows 0..1 need 2 bytes per
// plane row, so 4 + 2 * 4 * 2 = 20 bytes. Sizes are capped because the header has 16 bits for
// each.
size_t block_bytes(int x1, int y1, int x2, int y2) {
    order(x1, x2);
    order(y1, y2);
    size_t width = size_t((long long)x2 - x1 + 1), height = size_t((long long)y2 - y1 + 1);
    width = std::min<size_t>(width, 0xFFFF);
    height = std::min<size_t>(height, 0xFFFF);
    return 4 + height * 4 * size_t(plane_bytes(int(width)));
}

// The caller provides block_bytes() bytes for the same corners; the length is not checked here.
void save_block(int x1, int y1, int x2, int y2, uint8_t* block) {
    if (!block) return;
    order(x1, x2);
    order(y1, y2);
    const int width = int(std::min<long long>((long long)x2 - x1 + 1, 0xFFFF));
    const int height = int(std::min<long long>((long long)y2 - y1 + 1, 0xFFFF));
    block[0] = uint8_t(width);
    block[1] = uint8_t(width >> 8);
    block[2] = uint8_t(height);
    block[3] = uint8_t(height >> 8);
    const int pb = plane_bytes(width);
    uint8_t* out = block + 4;
    // Clearing first lets the loop set bits with OR, and makes the parts of the block outside the
    // screen read as colour 0.
    std::memset(out, 0, size_t(height) * 4 * pb);
    // A row is four planes of pb bytes in turn, lowest colour bit first. The step sits in the loop
    // header so that rows skipped as off-screen still advance it.
    for (int r = 0; r < height; ++r, out += 4 * pb) {
        long long y = (long long)y1 + r;
        if (y < 0 || y > MAX_Y) continue;
        const uint8_t* src = state.screen + y * SCREEN_WIDTH;
        // Block columns that fall on the screen: with x1 = -3 and width 8 they are 3..7, column 3
        // being screen column 0.
        const long long k0 = std::max<long long>(0, -(long long)x1);
        const long long k1 = std::min<long long>(width - 1, (long long)MAX_X - x1);
        for (long long k = k0; k <= k1; ++k) {
            uint8_t v = src[x1 + k];
            uint8_t bit = uint8_t(0x80 >> (k & 7));
            const int byte = int(k >> 3);
            if (v & 1) out[byte] |= bit;
            if (v & 2) out[pb + byte] |= bit;
            if (v & 4) out[2 * pb + byte] |= bit;
            if (v & 8) out[3 * pb + byte] |= bit;
        }
    }
}

namespace {

// Unpacks what save_block() wrote. The size is taken from the block's own header, so the block
// must really be as long as that header implies.
template <bool XOR>
void put_planes(int x, int y, const uint8_t* block) {
    if (!block) return;
    const int width = block[0] | (block[1] << 8);
    const int height = block[2] | (block[3] << 8);
    const int pb = plane_bytes(width);
    const uint8_t* in = block + 4;
    detail::mark_drawn();
    for (int r = 0; r < height; ++r, in += 4 * pb) {
        long long sy = (long long)y + r;
        if (sy < 0 || sy > MAX_Y) continue;
        uint8_t* dst = state.screen + sy * SCREEN_WIDTH;
        const long long k0 = std::max<long long>(0, -(long long)x);
        const long long k1 = std::min<long long>(width - 1, (long long)MAX_X - x);
        for (long long k = k0; k <= k1; ++k) {
            const int byte = int(k >> 3), shift = 7 - int(k & 7);
            uint8_t v = uint8_t(((in[byte] >> shift) & 1) | (((in[pb + byte] >> shift) & 1) << 1) |
                                (((in[2 * pb + byte] >> shift) & 1) << 2) |
                                (((in[3 * pb + byte] >> shift) & 1) << 3));
            // Both values are below 16, so the XOR is too; putting the same block twice at one
            // place restores the pixels.
            if (XOR) dst[x + k] ^= v;
            else dst[x + k] = v;
        }
    }
}

}  // namespace

void put_block(int x, int y, const uint8_t* block) { put_planes<false>(x, y, block); }
void xor_block(int x, int y, const uint8_t* block) { put_planes<true>(x, y, block); }

// Points into the live array, one byte per pixel, row by row, so later drawing shows through it.
const uint8_t* screen_pixels() { return state.screen; }

}  // namespace platform
