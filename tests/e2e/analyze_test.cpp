// The Analyze menu: the histogram of the image and of a dragged area, the
// equalization curve, before and after a histogram, and the window put back
// when the menu is left. Column heights are computed here from the fixture.
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/gray_fixture.h"
#include "support/e2e.h"

namespace {

using namespace grayfix;

// 37 x 23 with a tall value: density 50 on every third pixel.
const Picture IMAGE = from_densities(37, 23, [](int x, int y) {
    return (x + y) % 3 == 0 ? 50 : (x * 5 + y * 17) % 256;
});

const std::string ANALYZE = "menu Analyze\n";

struct Tables {
    std::vector<long> count = std::vector<long>(256, 0);
    long max = 0;
    std::vector<int> plot = std::vector<int>(256, 0), equalize = std::vector<int>(256, 0);
};

// Counts of columns x0..x1 and rows y0..y1, and the two tables by the rules.
Tables tables_of(int x0, int y0, int x1, int y1) {
    Tables t;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) ++t.count[size_t(IMAGE.density(x, y))];
    for (long n : t.count) t.max = n > t.max ? n : t.max;
    const double total = double(x1 - x0 + 1) * (y1 - y0 + 1);
    const float scale = float(255.0 / double(t.max));
    long cum = 0;
    for (int v = 0; v < 256; ++v) {
        cum += t.count[size_t(v)];
        t.equalize[size_t(v)] = int(double(cum) / total * 255.0);
        t.plot[size_t(v)] = int(double(t.count[size_t(v)]) * double(scale));
    }
    return t;
}

// Column c of the plot is h pixels high from row 421 up, erased above.
void expect_columns(const e2e::Shot& s, const std::vector<int>& heights, const char* what) {
    for (int c = 0; c < 256; ++c) {
        const int h = heights[size_t(c)];
        for (int y = 167; y <= 421; ++y)
            ASSERT_EQ(s.at(100 + c, y), y > 421 - h ? 12 : 0) << what << " column " << c << " row " << y;
    }
}

std::string hex_label(long v) {
    char text[16];
    std::snprintf(text, sizeof text, "%8lX", v);
    return text;
}

TEST(AnalyzeE2E, HistogramThenEqualizationOfTheWholeImage) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(IMAGE));
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + ANALYZE +
                                    "menu Histogram\n" + ENTIRE + "wait\nshot histogram.png\n" +
                                    "menu Equalization\nwait\nshot equalize.png\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Tables t = tables_of(0, 0, 36, 22);
    e2e::Shot h, e;
    ASSERT_TRUE(e2e::read_shot(f / "histogram.png", h));
    ASSERT_TRUE(e2e::read_shot(f / "equalize.png", e));
    expect_columns(h, t.plot, "histogram");
    EXPECT_GE(t.plot[50], 254);
    EXPECT_TRUE(e2e::text_at(h, 11, 4, hex_label(t.max))) << t.max;
    EXPECT_TRUE(e2e::text_at(h, 28, 38, "      FF"));
    expect_columns(e, t.equalize, "equalization");
    EXPECT_TRUE(e2e::text_at(e, 11, 4, "      FF"));
}

// Window (34, 73)-(53, 82): image columns 10..29 of rows 5..14.
TEST(AnalyzeE2E, HistogramOfADraggedArea) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(IMAGE));
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + ANALYZE +
                                    "menu Histogram Select_Area\ndrag 34 73 53 82\nclick 53 82 "
                                    "right\nanswer yes\nwait\nshot histogram.png\n"
                                    "menu Equalization\nwait\nshot equalize.png\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Tables t = tables_of(10, 5, 29, 14);
    e2e::Shot h, e;
    ASSERT_TRUE(e2e::read_shot(f / "histogram.png", h));
    ASSERT_TRUE(e2e::read_shot(f / "equalize.png", e));
    expect_columns(h, t.plot, "histogram");
    EXPECT_TRUE(e2e::text_at(h, 11, 4, hex_label(t.max))) << t.max;
    expect_columns(e, t.equalize, "equalization");
}

// Before any histogram the table is all zero; leaving the menu puts the
// window back as it was.
TEST(AnalyzeE2E, EqualizationFirstIsEmptyAndEscRestoresTheWindow) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(IMAGE));
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + "shot before.png\n" +
                                    ANALYZE + item(2) + "shot empty.png\nkey Esc\nshot after.png\n"
                                    "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot before, empty, after;
    ASSERT_TRUE(e2e::read_shot(f / "before.png", before));
    ASSERT_TRUE(e2e::read_shot(f / "empty.png", empty));
    ASSERT_TRUE(e2e::read_shot(f / "after.png", after));
    expect_columns(empty, std::vector<int>(256, 0), "empty");
    EXPECT_TRUE(e2e::text_at(empty, 11, 4, "      FF"));
    for (int y = 68; y <= 451; ++y)
        for (int x = 24; x <= 615; ++x) ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
}

}  // namespace
