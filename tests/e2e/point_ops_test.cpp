// Edit > Data through the menus on a small image: every point operation in
// place (the saved file checked pixel by pixel) and in preview mode (the
// result pane shows the same result, the image itself is unchanged), Esc
// between rows, and an area dragged from the first image row.
#include <functional>
#include <string>
#include <vector>

#include "e2e/gray_fixture.h"
#include "support/e2e.h"

namespace {

using namespace grayfix;

// 37 x 23 densities that take many values, with repeats for the histogram.
const Picture IMAGE = from_densities(37, 23, [](int x, int y) { return (x * 7 + y * 11) % 200 + 20; });

// The equalization table of all the image's densities, by the rule: the
// cumulative count over the total, times 255, truncated.
std::vector<int> equalization_of(const Picture& p) {
    std::vector<long> count(256, 0);
    for (int y = 0; y < p.depth; ++y)
        for (int x = 0; x < p.width; ++x) ++count[size_t(p.density(x, y))];
    std::vector<int> table(256);
    long cum = 0;
    const double total = double(p.width) * p.depth;
    for (int v = 0; v < 256; ++v) {
        cum += count[size_t(v)];
        table[size_t(v)] = int(double(cum) / total * 255.0);
    }
    return table;
}

// The line a Slope from (0, 40) to (255, 200) gives, by the rule.
int sloped(int c) {
    if (c == 0) return 40;
    if (c == 255) return 200;
    const float slope = float(200 - 40) / 255.0f;
    return int(float(c) * slope + 40.0f);
}

struct Operation {
    const char* name;
    std::string keys;  // from the Data menu to the end of the area question
    std::function<int(int)> result;  // new density of a density
};

const std::vector<Operation>& operations() {
    static const std::vector<int> equalized = equalization_of(IMAGE);
    static const std::vector<Operation> ops = {
        {"Negative", "menu Negative\n" + ENTIRE, [](int d) { return 255 - d; }},
        // The slider starts at 128 (the keys show it): three steps right give 131.
        {"Insert", item(3) + fixture::repeat_key("Right", 3) + "key Enter\n" + ENTIRE,
         [](int) { return 131; }},
        {"BitAND", item(4) + fixture::repeat_key("Left", 8) + "key Enter\n" + ENTIRE,
         [](int d) { return d & 120; }},
        {"BitOR", item(5) + fixture::repeat_key("Right", 3) + "key Enter\n" + ENTIRE,
         [](int d) { return d | 131; }},
        {"Equalize", "menu Equalize\n" + ENTIRE, [](int d) { return equalized[size_t(d)]; }},
        // Remap_Gray > Edit_Curve_MAP > Slope through two points, leave the
        // editor, then Ok.
        {"Remap_Gray",
         "menu Remap_Gray Edit_Curve_MAP Slope\nclick 100 381\nclick 355 221\nkey Esc\nmenu Ok\n" +
             ENTIRE,
         [](int d) { return sloped(d); }},
    };
    return ops;
}

Picture expected(const Picture& p, const std::function<int(int)>& f) {
    return from_densities(p.width, p.depth, [&](int x, int y) { return f(p.density(x, y)); });
}

void expect_same(const Picture& got, const Picture& want, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.depth, want.depth) << what;
    for (int y = 0; y < want.depth; ++y)
        for (int x = 0; x < want.width; ++x)
            ASSERT_EQ(got.at(x, y), want.at(x, y)) << what << " at " << x << "," << y;
}

Picture saved(const e2e::Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(read_pcx(f.read(name), p)) << name;
    return p;
}

// Until the operation is done (it polls for Esc once per row).
const std::string DONE = "wait\n";

TEST(PointOpsE2E, EachOperationInPlaceGivesTheComputedImage) {
    for (const Operation& op : operations()) {
        e2e::Folder f;
        f.write("IMAGE.PCX", pcx_file(IMAGE));
        e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + DATA + op.keys +
                                        DONE + save_image("OUT") + "exit\n");
        EXPECT_EQ(r.exit_code, 0) << op.name << r.stderr_text;
        expect_same(saved(f, "OUT.PCX"), expected(IMAGE, op.result), op.name);
    }
}

// The result pane shows the in-place result (as its 16 levels); the image
// saved afterwards is the unchanged source.
TEST(PointOpsE2E, EachOperationInPreviewModeLeavesTheSourceAndShowsTheResult) {
    for (const Operation& op : operations()) {
        e2e::Folder f;
        f.write("IMAGE.PCX", pcx_file(IMAGE));
        e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + PREVIEW_ON +
                                        DATA + op.keys + DONE + "shot result.png\n" +
                                        save_image("SRC") + "exit\n");
        EXPECT_EQ(r.exit_code, 0) << op.name << r.stderr_text;
        e2e::Shot s;
        ASSERT_TRUE(e2e::read_shot(f / "result.png", s)) << op.name;
        const Picture want = expected(IMAGE, op.result);
        for (int y = 0; y < IMAGE.depth; ++y)
            for (int x = 0; x < IMAGE.width; ++x) {
                ASSERT_EQ(s.at(RESULT_PANE_X + x, WINDOW_Y + y), want.density(x, y) >> 4)
                    << op.name << " result at " << x << "," << y;
                ASSERT_EQ(s.at(WINDOW_X + x, WINDOW_Y + y), IMAGE.density(x, y) >> 4)
                    << op.name << " source at " << x << "," << y;
            }
        expect_same(saved(f, "SRC.PCX"), IMAGE, op.name);
    }
}

TEST(PointOpsE2E, EscAfterAFewRowsKeepsTheRowsDone) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(IMAGE));
    // The key reaches the operation at the fourth row's poll.
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + DATA + item(1) +
                                    ENTIRE + "idle 3\nkey Esc\n" + DONE + save_image("OUT") +
                                    "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Picture want = from_densities(IMAGE.width, IMAGE.depth, [](int x, int y) {
        return y < 3 ? 255 - IMAGE.density(x, y) : IMAGE.density(x, y);
    });
    expect_same(saved(f, "OUT.PCX"), want, "Esc");
}

// Window (29, 68)-(44, 74): image columns 5..20 of rows 0..6.
TEST(PointOpsE2E, DraggedAreaFromTheFirstRowChangesOnlyThatArea) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(IMAGE));
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + DATA +
                                    "menu Negative Select_Area\ndrag 29 68 44 74\nclick 44 74 right\n"
                                    "answer yes\n" + DONE + save_image("OUT") + "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const Picture want = from_densities(IMAGE.width, IMAGE.depth, [](int x, int y) {
        const bool inside = x >= 5 && x <= 20 && y <= 6;
        return inside ? 255 - IMAGE.density(x, y) : IMAGE.density(x, y);
    });
    expect_same(saved(f, "OUT.PCX"), want, "area");
}

}  // namespace
