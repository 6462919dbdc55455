// Edit > Filter through the menus on a small image: every filter and both
// patterns of each spot filter, in place (the saved file, pixel by pixel) and
// in preview mode (the result pane, while the image itself stays as loaded),
// a dragged area, and Esc after a few rows. The expected pixels come from a
// plain per-pixel model of each filter written here.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/menu_keys.h"
#include "support/pcx_file.h"

namespace {

using e2e::Folder;

// Densities (0 white, 255 black), as the program holds pixels.
struct Image {
    int width = 0, depth = 0;
    std::vector<int> px;
    int at(int x, int y) const { return px[size_t(y) * width + x]; }
    int& at(int x, int y) { return px[size_t(y) * width + x]; }
};

constexpr int W = 37, D = 23;

// Gray noise with solid black and white patches and lone dots, so that
// every filter and every spot pattern has pixels to change.
Image fixture() {
    Image im{W, D, std::vector<int>(size_t(W) * D)};
    for (int y = 0; y < D; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned h = unsigned(x * 7919 + y * 104729 + 17) * 2654435761u;
            int v = int(h >> 24);
            if (x >= 20 && x < 28 && y >= 3 && y < 10) v = 255;  // black patch
            if (x >= 2 && x < 12 && y >= 12 && y < 20) v = 0;    // white patch
            if (x >= 28 && y >= 14) v = (h >> 13) % 11 == 0 ? 255 : 0;  // dots on white
            if (x < 14 && y < 6) v = (h >> 13) % 9 == 0 ? 0 : 255;      // holes in black
            im.at(x, y) = v;
        }
    im.at(5, 15) = 255;   // a lone black dot in the white patch
    im.at(23, 6) = 0;     // a lone white hole in the black patch
    return im;
}

// Gray level = 255 - density, lines padded to an even length.
std::string pcx_file(const Image& im) {
    return fixture::gray_file(im.width, im.depth, [&](int x, int y) { return 255 - im.at(x, y); }, true);
}

// Densities of a file the program wrote.
bool read_pcx(const std::string& s, Image& im) {
    if (s.size() < 128 + 769 || s[0] != 10) return false;
    auto word = [&](size_t at) { return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8; };
    im.width = word(8) + 1;
    im.depth = word(10) + 1;
    const int line = word(66);
    im.px.assign(size_t(im.width) * im.depth, 0);
    size_t at = 128;
    for (int y = 0; y < im.depth; ++y) {
        int x = 0;
        while (x < line && at < s.size()) {
            int c = uint8_t(s[at++]), n = 1;
            if ((c & 0xC0) == 0xC0) n = c & 0x3F, c = uint8_t(s[at++]);
            for (int k = 0; k < n; ++k, ++x)
                if (x < im.width) im.at(x, y) = 255 - c;
        }
        if (x != line) return false;
    }
    return true;
}

// ---- the model ---------------------------------------------------------

// The source around the image: white left of column 0, `margin` in the two
// rows above it (whole stored rows, so also right of the image), white below
// it and right of it (the spare columns of the stored rows).
struct Source {
    const Image& im;
    int margin;
    int get(int x, int y) const {
        if (x < 0) return 0;
        if (y < 0) return margin;
        if (y >= im.depth || x < 0 || x >= im.width) return 0;
        return im.at(x, y);
    }
};

struct Rect {
    int x, y, w, h;  // image columns and rows
};
const Rect WHOLE{0, 0, W, D};

using PixelRule = std::function<int(const Source&, int x, int y)>;

// Applies the rule to the pixels of the area, all reading the source.
Image model(const Image& im, int margin, const Rect& area, const PixelRule& rule,
            int rows_done = 1 << 30) {
    Image out = im;
    const Source src{im, margin};
    for (int y = area.y; y < area.y + area.h && y - area.y < rows_done; ++y)
        for (int x = area.x; x < area.x + area.w; ++x) out.at(x, y) = rule(src, x, y);
    return out;
}

int clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

PixelRule weighted(std::vector<int> k, int strength) {
    return [k, strength](const Source& s, int x, int y) {
        int sum = 0;  // the full sum; no wrapping
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) sum += k[size_t(3 * i + j)] * s.get(x + j - 1, y + i - 1);
        return clamp(s.get(x, y) + sum / (29 - strength));
    };
}

PixelRule average() {
    return [](const Source& s, int x, int y) {
        int sum = 0;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) sum += s.get(x + j, y + i);
        return sum / 9;
    };
}

std::vector<int> avg_curve, thr_curve;

PixelRule black_white() {
    return [](const Source& s, int x, int y) {
        int sum = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) sum += s.get(x + j, y + i);
        return avg_curve[size_t(sum * 255 / 6375)] < thr_curve[size_t(s.get(x, y))] ? 255 : 0;
    };
}

PixelRule gradient(int variant, int threshold) {
    return [variant, threshold](const Source& s, int x, int y) {
        const int a = s.get(x, y), b = s.get(x + 1, y), d = s.get(x, y + 1), e = s.get(x + 1, y + 1);
        const int g = std::abs(b - d) + std::abs(a - e);
        if (variant == 1) return clamp(g);
        if (variant == 2) return clamp(a + g / 3);
        return g < threshold ? 0 : 255;
    };
}

// Centre and neighbours against a pattern: remove wants every neighbour to
// differ from its entry, fill every neighbour to equal it.
PixelRule spot(bool remove, std::vector<int> pattern) {
    return [remove, pattern](const Source& s, int x, int y) {
        const int p = s.get(x, y);
        if (p != pattern[4]) return p;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) continue;
                const bool same = s.get(x + j - 1, y + i - 1) == pattern[size_t(3 * i + j)];
                if (remove == same) return p;
            }
        return remove ? 0 : 255;
    };
}

int changed(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.px.size(); ++i) n += a.px[i] != b.px[i];
    return n;
}

// ---- the scripts -------------------------------------------------------

const std::string LOAD = "menu File Load Image New\nchoose A.PCX\nwait\n";
const std::string PREVIEW_ON = "menu Options Preview_Mode On\n";
const std::string TO_FILTER = "menu Edit Filter\n";
const std::string ENTIRE_IMAGE = "menu Entire_Image\nanswer yes\n";
// The filter polls the keyboard once per row: let it finish before more keys.
const std::string LET_RUN = "wait\n";
const std::string BACK_TO_MAIN = "key Esc\nkey Esc\n";
const std::string SAVE_AND_EXIT =
    "menu File Save Image\n" + ENTIRE_IMAGE + "type OUT\nkey Enter\nwait\nexit\n";
// The sliders keep their keys: they show where each one starts.

struct FilterCase {
    const char* name;
    std::string choose;   // from the Filter menu up to the area menu
    PixelRule rule;
    int margin;           // the rows above the image, as the filter sees them
    const char* count;    // the spot filters' message, with %d for the count
};

std::vector<int> curve_from(const std::function<int(int)>& f) {
    std::vector<int> c(256);
    for (int k = 0; k < 256; ++k) c[size_t(k)] = f(k);
    return c;
}

std::string curve_text(const std::vector<int>& c) {
    std::string s;
    char cell[4];
    for (int k = 0; k < 256; ++k) {
        std::snprintf(cell, sizeof cell, "%02X ", c[size_t(k)]);
        s += cell;
        if (k % 16 == 15) s += "\r\n";
    }
    return s;
}

const std::vector<int> USER_KERNEL = {20, 20, 20, 20, 20, 20, 20, 20, 20};
const std::vector<int> SHARPEN = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
const std::vector<int> BLUR = {1, 1, 1, 1, -8, 1, 1, 1, 1};

std::vector<FilterCase> cases() {
    return {
        {"Sharpen", "menu Sharpen\n" + fixture::repeat_key("Right", 2) + "key Enter\n",
         weighted(SHARPEN, 12), 255, nullptr},
        {"Blur", "menu Blur\n" + fixture::repeat_key("Left", 4) + "key Enter\n", weighted(BLUR, 6),
         255, nullptr},
        {"Black_White", "menu Black_White Ok\n", black_white(), 255, nullptr},
        {"Average", "menu Average\n", average(), 255, nullptr},
        {"Gradient", "menu Edge Gradient\n", gradient(1, 0), 0, nullptr},
        {"Gradient+Cell", "menu Edge Gradient+Cell\n", gradient(2, 0), 0, nullptr},
        {"Gradient+BW_Threshold",
         "menu Edge Gradient+BW_Threshold\n" + fixture::repeat_key("Right", 3) + "key Enter\n",
         gradient(3, 35), 0, nullptr},
        // A positive kernel: its sum passes 32767, and black must stay black.
        {"User_Filter", "menu User_Filter\nkey Enter\n", weighted(USER_KERNEL, 10), 255, nullptr},
        {"SpotRemove 1", "menu SpotRemove Ok\n", spot(true, {1, 255, 1, 255, 255, 255, 1, 255, 1}),
         0, "%d Spot(s) Removed"},
        {"SpotRemove 2", "menu SpotRemove NextFilter Ok\n",
         spot(true, {0, 0, 0, 0, 255, 0, 0, 0, 0}), 0, "%d Spot(s) Removed"},
        {"SpotFill 1", "menu SpotFill Ok\n",
         spot(false, {255, 255, 255, 255, 0, 255, 255, 255, 255}), 0, "%d Spot(s) Filled"},
        {"SpotFill 2", "menu SpotFill NextFilter Ok\n", spot(false, {0, 0, 0, 0, 0, 0, 0, 0, 0}), 0,
         "%d Spot(s) Filled"},
    };
}

class FilterEndToEnd : public ::testing::Test {
protected:
    Folder folder;
    const Image source = fixture();

    void SetUp() override {
        folder.write("A.PCX", pcx_file(source));
        // Curves that differ, so that mixing them up shows.
        avg_curve = curve_from([](int k) { return std::min(255, k + 12); });
        thr_curve = curve_from([](int k) { return k; });
        folder.write("DEFAULT.AVG", curve_text(avg_curve));
        folder.write("DEFAULT.THR", curve_text(thr_curve));
        folder.write("DEFAULT.FIL", "20 20 20\n20 20 20\n20 20 20\n");
    }

    Image saved() {
        Image im;
        EXPECT_TRUE(read_pcx(folder.read("OUT.PCX"), im));
        return im;
    }

    e2e::Shot shot(const std::string& name) {
        e2e::Shot s;
        EXPECT_TRUE(e2e::read_shot(folder / name, s)) << name;
        return s;
    }

    // The spot filters report their count and wait for a key.
    static std::string after_run(const FilterCase& c) {
        return LET_RUN + (c.count ? "shot count.png\nkey Enter\n" : "");
    }

    void expect_count(const FilterCase& c, int n) {
        if (!c.count) return;
        char text[40];
        std::snprintf(text, sizeof text, c.count, n);
        EXPECT_TRUE(e2e::text_at(shot("count.png"), 3, 5, text)) << c.name << ": " << text;
    }
};

void expect_image(const Image& got, const Image& want, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.depth, want.depth) << what;
    for (int y = 0; y < want.depth; ++y)
        for (int x = 0; x < want.width; ++x)
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << what << " at " << x << "," << y;
}

TEST_F(FilterEndToEnd, EveryFilterInPlaceOnTheEntireImage) {
    for (const FilterCase& c : cases()) {
        std::remove((folder / "OUT.PCX").c_str());
        const e2e::Result r = e2e::run(folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER +
                                                   c.choose + ENTIRE_IMAGE + after_run(c) + SAVE_AND_EXIT);
        EXPECT_EQ(r.exit_code, 0) << c.name << r.stderr_text;
        const Image want = model(source, c.margin, WHOLE, c.rule);
        expect_image(saved(), want, c.name);
        expect_count(c, changed(source, want));
    }
}

// Preview mode: the result pane shows the filtered image (16 levels, the
// top four bits) and the image saved is the one loaded.
TEST_F(FilterEndToEnd, EveryFilterInPreviewModeLeavesTheSource) {
    constexpr int RESULT_LEFT = 24 + 298, TOP = 68;
    for (const FilterCase& c : cases()) {
        std::remove((folder / "OUT.PCX").c_str());
        const e2e::Result r = e2e::run(
            folder, std::string(e2e::PAST_TITLE) + LOAD + PREVIEW_ON + TO_FILTER + c.choose +
                        ENTIRE_IMAGE + after_run(c) + "wait\nshot result.png\n" + SAVE_AND_EXIT);
        EXPECT_EQ(r.exit_code, 0) << c.name << r.stderr_text;
        const Image want = model(source, c.margin, WHOLE, c.rule);
        const e2e::Shot s = shot("result.png");
        for (int y = 0; y < D; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(s.at(RESULT_LEFT + x, TOP + y), want.at(x, y) >> 4)
                    << c.name << " at " << x << "," << y;
        expect_image(saved(), source, c.name);
        expect_count(c, changed(source, want));
    }
}

// A dragged rectangle touching the first image row: Average sees black above
// it; the pixels outside the rectangle keep their values.
TEST_F(FilterEndToEnd, ADraggedAreaAtTheTopRow) {
    // Window (30, 68) .. (50, 80): image columns 6..26, rows 0..12.
    const e2e::Result r = e2e::run(
        folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER +
                    "menu Average Select_Area\ndrag 30 68 50 80\nclick 50 80 right\nanswer yes\n" +
                    LET_RUN + SAVE_AND_EXIT);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    expect_image(saved(), model(source, 255, Rect{6, 0, 21, 13}, average()), "Average area");
}

// Every filter over a rectangle inside the image: the pixels inside are
// filtered from their neighbours outside it, and the columns beside it and
// the rows above and below keep their values.
TEST_F(FilterEndToEnd, EveryFilterOverADraggedAreaLeavesTheRestAlone) {
    // Window (29, 72) .. (52, 84): image columns 5..28, rows 4..16.
    const Rect area{5, 4, 24, 13};
    for (const FilterCase& c : cases()) {
        std::remove((folder / "OUT.PCX").c_str());
        const e2e::Result r = e2e::run(
            folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER + c.choose +
                        "menu Select_Area\ndrag 29 72 52 84\nclick 52 84 right\nanswer yes\n" +
                        after_run(c) + SAVE_AND_EXIT);
        EXPECT_EQ(r.exit_code, 0) << c.name << r.stderr_text;
        const Image want = model(source, c.margin, area, c.rule);
        expect_image(saved(), want, std::string(c.name) + " area");
        expect_count(c, changed(source, want));
    }
}

// Preview mode with the image reaching the last row of the source half (a
// store of 790 rows: halves of 395, image rows 2 .. 394): the last result
// row is filtered as in place, with white below it, and nothing of the
// result half is read as its neighbour.
TEST_F(FilterEndToEnd, EveryFilterInPreviewModeUpToTheEndOfTheSourceHalf) {
    constexpr int DEEP = 393, RESULT_LEFT = 24 + 298, LAST_Y = 68 + 383;
    Image deep{W, DEEP, std::vector<int>(size_t(W) * DEEP)};
    for (int y = 0; y < DEEP; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned h = unsigned(x * 7919 + y * 104729 + 17) * 2654435761u;
            deep.at(x, y) = y >= DEEP - 4 && x % 5 == 0 ? 255 : int(h >> 24);
        }
    folder.write("A.PCX", pcx_file(deep));
    for (const FilterCase& c : cases()) {
        const e2e::Result r = e2e::run(
            folder, std::string(e2e::PAST_TITLE) + LOAD + PREVIEW_ON + TO_FILTER + c.choose +
                        ENTIRE_IMAGE + LET_RUN + (c.count ? "key Enter\n" : "") +
                        BACK_TO_MAIN + "key PgDn\nidle 5\nshot result.png\nexit\n",
            {"--memory", "460"});
        EXPECT_EQ(r.exit_code, 0) << c.name << r.stderr_text;
        const Image want = model(deep, c.margin, Rect{0, 0, W, DEEP}, c.rule);
        const e2e::Shot s = shot("result.png");
        for (int row = DEEP - 3; row < DEEP; ++row)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(s.at(RESULT_LEFT + x, LAST_Y - (DEEP - 1 - row)), want.at(x, row) >> 4)
                    << c.name << " at " << x << "," << row;
    }
}

// Esc after three rows: those rows are filtered, the others as loaded.
TEST_F(FilterEndToEnd, EscapeAfterThreeRows) {
    for (const FilterCase& c : {cases()[0], cases()[2], cases()[4], cases()[8]}) {
        std::remove((folder / "OUT.PCX").c_str());
        const e2e::Result r = e2e::run(
            folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER + c.choose + ENTIRE_IMAGE +
                        "idle 3\nkey Esc\n" + after_run(c) + SAVE_AND_EXIT);
        EXPECT_EQ(r.exit_code, 0) << c.name << r.stderr_text;
        const Image want = model(source, c.margin, WHOLE, c.rule, 3);
        expect_image(saved(), want, std::string(c.name) + " stopped");
        expect_count(c, changed(source, want));
    }
}

// Black_White on an image deep enough for its rows to be computed ahead on
// several threads: the same saved image on one thread and on four, whole
// and stopped by Esc after 200 rows.
TEST_F(FilterEndToEnd, BlackWhiteGivesTheSameImageOnOneThreadAndOnFour) {
    constexpr int DEEP = 393;
    Image deep{W, DEEP, std::vector<int>(size_t(W) * DEEP)};
    for (int y = 0; y < DEEP; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned h = unsigned(x * 7919 + y * 104729 + 17) * 2654435761u;
            deep.at(x, y) = (x / 6 + y / 5) % 4 == 0 ? 0 : int(h >> 24);
        }
    folder.write("A.PCX", pcx_file(deep));
    const FilterCase c = cases()[2];
    for (const char* threads : {"1", "4"})
        for (int stop : {0, 200}) {
            ::setenv("QUILLORA_THREADS", threads, 1);
            std::remove((folder / "OUT.PCX").c_str());
            const std::string esc = stop ? "idle " + std::to_string(stop) + "\nkey Esc\n" : "";
            const e2e::Result r =
                e2e::run(folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER + c.choose +
                                     ENTIRE_IMAGE + esc + LET_RUN + SAVE_AND_EXIT);
            ::unsetenv("QUILLORA_THREADS");
            EXPECT_EQ(r.exit_code, 0) << threads << r.stderr_text;
            const Image want =
                model(deep, c.margin, Rect{0, 0, W, DEEP}, c.rule, stop ? stop : 1 << 30);
            expect_image(saved(), want,
                         std::string("threads ") + threads + (stop ? ", stopped" : ""));
        }
}

// The pattern menu shows the current pattern in hexadecimal; NextFilter
// switches it, Esc runs nothing, and the choice is kept for the next time.
TEST_F(FilterEndToEnd, SpotPatternMenuShowsSwitchesAndKeepsThePattern) {
    const e2e::Result r = e2e::run(
        folder, std::string(e2e::PAST_TITLE) + LOAD + TO_FILTER + "menu SpotRemove\nshot first.png\n" +
                    "menu NextFilter\nshot second.png\nkey Esc\nmenu SpotRemove\nshot again.png\n" +
                    "menu Ok\n" + ENTIRE_IMAGE + after_run(cases()[9]) + SAVE_AND_EXIT);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const e2e::Shot first = shot("first.png"), second = shot("second.png"), again = shot("again.png");
    EXPECT_TRUE(e2e::text_at(first, 4, 5, "[For Black/White Images]"));
    // Rows 6..8 from column 6, four columns a value.
    EXPECT_TRUE(e2e::text_at(first, 6, 6, " 01  FF  01"));
    EXPECT_TRUE(e2e::text_at(first, 7, 6, " FF  FF  FF"));
    EXPECT_TRUE(e2e::text_at(second, 6, 6, " 00  00  00"));
    EXPECT_TRUE(e2e::text_at(second, 7, 6, " 00  FF  00"));
    EXPECT_TRUE(e2e::text_at(again, 7, 6, " 00  FF  00"));
    const Image want = model(source, 0, WHOLE, cases()[9].rule);
    expect_image(saved(), want, "SpotRemove 2 after the menu");
    expect_count(cases()[9], changed(source, want));
}

}  // namespace
