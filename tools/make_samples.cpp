// Writes the four sample images into a folder, with the program's own PCX
// encoding: a gray wedge, a test chart, a pattern of smooth gradients for
// trying the dither and halftone screens, and a tall numbered sheet that
// shows scrolling at once. The output is the same on every run.
//
//   make_samples [--missing-only] FOLDER
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "pcx/pcx_writer.h"
#include "platform/font.h"

namespace {

// A picture as gray levels (0 black, 255 white), the values written to the
// file with the gray-ramp palette.
struct Picture {
    int width, depth;
    std::vector<uint8_t> gray;
    Picture(int w, int d, uint8_t fill) : width(w), depth(d), gray(size_t(w) * d, fill) {}
    void set(int x, int y, int value) {
        if (x >= 0 && y >= 0 && x < width && y < depth)
            gray[size_t(y) * width + x] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
    void fill(int x1, int y1, int x2, int y2, int value) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) set(x, y, value);
    }
};

bool write_picture(const std::string& path, const Picture& p) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = write_pcx_header(f, uint16_t(p.width), uint16_t(p.depth)) == 128;
    std::vector<uint8_t> encoded(2 * size_t(p.width));
    for (int y = 0; ok && y < p.depth; ++y) {
        const size_t n = encode_pcx_row_to(p.gray.data() + size_t(y) * p.width, uint16_t(p.width),
                                           encoded.data());
        ok = std::fwrite(encoded.data(), 1, n, f) == n;
    }
    ok = ok && write_pcx_palette(f) == 768 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// 512 x 128: 256 steps of 2 pixels above, 16 steps of 32 pixels below.
Picture wedge() {
    Picture p(512, 128, 255);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 512; ++x) p.set(x, y, y < 64 ? x / 2 : (x / 32) * 17);
    return p;
}

// 640 x 480 on white: 16 gray steps, groups of fine lines, a resolution
// star, concentric circles and a 40-pixel grid of dots.
Picture chart() {
    Picture p(640, 480, 255);
    for (int k = 0; k < 16; ++k) p.fill(k * 40, 0, k * 40 + 39, 47, k * 17);
    // Vertical and horizontal line pairs of widths 1 to 4.
    for (int w = 1; w <= 4; ++w) {
        const int x0 = 16 + (w - 1) * 72, y0 = 64;
        for (int x = 0; x < 64; ++x)
            if ((x / w) % 2 == 0) p.fill(x0 + x, y0, x0 + x, y0 + 63, 0);
        for (int y = 0; y < 64; ++y)
            if ((y / w) % 2 == 0) p.fill(x0, y0 + 80 + y, x0 + 63, y0 + 80 + y, 0);
    }
    // A star of 36 black and 36 white wedges.
    const double pi = 3.14159265358979323846;
    const int cx = 460, cy = 250, radius = 150;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy > radius * radius) continue;
            const double a = std::atan2(double(dy), double(dx)) + pi;
            p.set(x, y, int(a * 36 / pi) % 2 ? 255 : 0);
        }
    // Concentric circles, one pixel wide, 12 pixels apart.
    const int ox = 150, oy = 380;
    for (int y = oy - 90; y <= oy + 90; ++y)
        for (int x = ox - 90; x <= ox + 90; ++x) {
            const int d2 = (x - ox) * (x - ox) + (y - oy) * (y - oy);
            const int r = int(std::lround(std::sqrt(double(d2))));
            if (r <= 84 && r % 12 == 0) p.set(x, y, 0);
        }
    for (int y = 40; y < 480; y += 40)
        for (int x = 0; x < 640; x += 40) p.set(x, y, 128);
    p.fill(0, 479, 639, 479, 0);
    p.fill(639, 0, 639, 479, 0);
    return p;
}

// 592 x 384: a horizontal ramp, a vertical ramp, a radial gradient and a
// slow two-dimensional wave.
Picture halftone() {
    Picture p(592, 384, 255);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 592; ++x) p.set(x, y, x * 255 / 591);
    for (int y = 96; y < 384; ++y)
        for (int x = 0; x < 96; ++x) p.set(x, y, (y - 96) * 255 / 287);
    const int cx = 240, cy = 240, radius = 140;
    for (int y = 96; y < 384; ++y)
        for (int x = 96; x < 384; ++x) {
            const double d = std::sqrt(double((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            p.set(x, y, d >= radius ? 255 : int(d * 255 / radius));
        }
    const double pi = 3.14159265358979323846;
    for (int y = 96; y < 384; ++y)
        for (int x = 384; x < 592; ++x)
            p.set(x, y, int(127.5 + 127.5 * std::sin(x * pi / 52) * std::cos(y * pi / 72)));
    return p;
}

// Text in the program's 8 x 16 font, each font pixel a scale x scale block.
void draw_text(Picture& p, int x, int y, const std::string& text, int scale, int value) {
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char* glyph = font_8x16[static_cast<unsigned char>(text[i])];
        for (int r = 0; r < 16; ++r)
            for (int k = 0; k < 8; ++k)
                if (glyph[r] & (0x80 >> k)) {
                    const int px = x + (int(i) * 8 + k) * scale, py = y + r * scale;
                    p.fill(px, py, px + scale - 1, py + scale - 1, value);
                }
    }
}

// 1024 x 4000: a background darkening slowly from top to bottom, a line
// every 100 rows numbered at the left and right (every 500 rows a heavier
// one numbered across), and a column mark every 128 columns (the step of
// Tab), numbered along the heavier lines.
Picture tall() {
    const int width = 1024, depth = 4000;
    Picture p(width, depth, 255);
    for (int y = 0; y < depth; ++y) p.fill(0, y, width - 1, y, 250 - y * 90 / depth);
    for (int x = 0; x < width; x += 128) {
        for (int y = 0; y < depth; y += 4) p.set(x, y, 96);  // dotted
    }
    for (int y = 0; y < depth; y += 100) {
        const bool heavy = y % 500 == 0;
        p.fill(0, y, width - 1, y + (heavy ? 3 : 0), 0);
        const std::string number = std::to_string(y);
        draw_text(p, 8, y + 6, number, 2, 0);
        draw_text(p, width - 8 - int(number.size()) * 16, y + 6, number, 2, 0);
        if (!heavy) continue;
        for (int x = 128; x < width - 128; x += 128) {
            // Built by appending: prepending to a temporary makes GCC 12 warn
            // about an overlap that cannot happen.
            std::string label = "x";
            label += std::to_string(x);
            draw_text(p, x + 6, y + 6, label, 1, 0);
        }
    }
    p.fill(0, depth - 1, width - 1, depth - 1, 0);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    bool missing_only = false;
    const char* folder = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--missing-only") == 0)
            missing_only = true;
        else if (!folder)
            folder = argv[i];
        else
            folder = nullptr, i = argc;
    }
    if (!folder) {
        std::fprintf(stderr, "usage: make_samples [--missing-only] FOLDER\n");
        return 2;
    }
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c) buffers.pcx_gray_palette[3 * k + c] = uint8_t(k);

    const struct {
        const char* name;
        std::function<Picture()> make;
    } samples[] = {{"WEDGE.PCX", wedge}, {"CHART.PCX", chart}, {"HALFTONE.PCX", halftone},
                   {"TALL.PCX", tall}};
    int failures = 0;
    for (const auto& s : samples) {
        const std::string path = std::string(folder) + "/" + s.name;
        if (missing_only && std::filesystem::exists(path)) continue;
        if (!write_picture(path, s.make())) {
            std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
