// The curve editor through the menus: from Options > Print_Curve, Data >
// Remap_Gray and Filter > Black_White; freehand and Slope edits saved as
// curve files and checked entry by entry; the number base of the labels; no
// mouse; and the window looking as before once the editor closes.
#include <string>
#include <vector>

#include "e2e/gray_fixture.h"
#include "support/e2e.h"

namespace {

using namespace grayfix;

// Screen position of a plot point: column x, value v.
std::string at(int x, int v) { return std::to_string(100 + x) + " " + std::to_string(421 - v); }

const std::string PRINT_CURVE = "menu Options Print_Curve\n";
const std::string EDIT_MAP = DATA + "menu Remap_Gray Edit_Curve_MAP\n";
// Edit > Filter > Black_White, by the keys.
const std::string BLACK_WHITE = menu_path({3, 2, 3});
// File > Save > Curve > the curve named, the name.
std::string save_curve(const std::string& curve, const std::string& base) {
    return "menu File Save Curve " + curve + "\ntype " + base + "\nkey Enter\nwait\n";
}

std::vector<int> file_curve(const e2e::Folder& f, const std::string& name) {
    std::vector<int> v = read_curve(f.read(name));
    EXPECT_EQ(v.size(), 256u) << name;
    return v;
}

// The entries c of a line from (xp, vp) toward (xq, vq), by the rule: single
// precision slope and intercept, the integer part.
int line_value(int xp, int vp, int xq, int vq, int c) {
    const float slope = float(vq - vp) / float(xq - xp);
    const float intercept = float(vp) - slope * float(xp);
    return int(float(c) * slope + intercept);
}

TEST(CurveEditorE2E, FreehandStrokeOnThePrintCurve) {
    e2e::Folder f;
    const std::vector<int> before = read_curve(f.read("DITHER.PRT"));
    ASSERT_EQ(before.size(), 256u);
    // Edit; press at (40, 30), move in one step to (90, 230), rest, let go.
    e2e::Result r = e2e::run(
        f, std::string(e2e::PAST_TITLE) + PRINT_CURVE + item(1) + "move " + at(40, 30) +
               "\nidle 4\npress left\nidle 4\nmove " + at(90, 230) + "\nidle 4\nrelease left\n"
               "idle 2\nshot edited.png\nclick " + at(90, 230) + " right\nkey Esc\n" +
               save_curve("Print_Curve", "P") + "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::vector<int> got = file_curve(f, "P.PRT");
    for (int c = 0; c < 256; ++c) {
        int want = before[size_t(c)];
        if (c >= 40 && c < 90) want = line_value(40, 30, 90, 230, c);
        if (c == 90) want = 230;
        ASSERT_EQ(got[size_t(c)], want) << c;
    }
    // The columns show the entries; the value readout shows entry 90 in hex.
    e2e::Shot s;
    ASSERT_TRUE(e2e::read_shot(f / "edited.png", s));
    for (int c : {39, 40, 65, 90, 91}) {
        const int e = got[size_t(c)];
        if (e > 0) {
            EXPECT_EQ(s.at(100 + c, 421 - e + 1), 12) << c;
        }
        if (e < 255) {
            EXPECT_EQ(s.at(100 + c, 421 - e), 0) << c;
        }
    }
    EXPECT_TRUE(e2e::text_at(s, 10, 41, "[ E6]"));
    EXPECT_TRUE(e2e::text_at(s, 9, 37, "  5A,  E6"));
}

TEST(CurveEditorE2E, SlopeOnTheTwoBlackWhiteCurves) {
    e2e::Folder f;
    const std::vector<int> avg = read_curve(f.read("DEFAULT.AVG"));
    const std::vector<int> thr = read_curve(f.read("DEFAULT.THR"));
    ASSERT_EQ(avg.size(), 256u);
    ASSERT_EQ(thr.size(), 256u);
    f.write("IMAGE.PCX", pcx_file(picture(8, 8, [](int x, int y) { return x * y; })));
    // AVG: a line from (10, 100) to (20, 50); THR: (0, 255) to (255, 0).
    const std::string slope_avg = item(2) + item(2) + "click " + at(10, 100) + "\nclick " +
                                  at(20, 50) + "\nkey Esc\n";
    const std::string slope_thr = item(3) + item(2) + "click " + at(255, 0) + "\nclick " +
                                  at(0, 255) + "\nkey Esc\n";
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + BLACK_WHITE +
                                    slope_avg + slope_thr + "key Esc\nkey Esc\nkey Esc\n" +
                                    save_curve("Black_White_AVG", "A") +
                                    save_curve("Black_White_THR", "T") + "exit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    const std::vector<int> got_avg = file_curve(f, "A.AVG");
    const std::vector<int> got_thr = file_curve(f, "T.THR");
    for (int c = 0; c < 256; ++c) {
        const int want = c < 10 || c > 20 ? avg[size_t(c)] : line_value(10, 100, 20, 50, c);
        ASSERT_EQ(got_avg[size_t(c)], want) << c;
        ASSERT_EQ(got_thr[size_t(c)], 255 - c) << c;
    }
}

TEST(CurveEditorE2E, TextSwitchesTheLabelsToDecimal) {
    e2e::Folder f;
    f.write("IMAGE.PCX", pcx_file(picture(8, 8, [](int x, int y) { return x * y; })));
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE + EDIT_MAP +
                                    "shot hex.png\nmenu Text Decimal\nshot decimal.png\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot hex, decimal;
    ASSERT_TRUE(e2e::read_shot(f / "hex.png", hex));
    ASSERT_TRUE(e2e::read_shot(f / "decimal.png", decimal));
    EXPECT_TRUE(e2e::text_at(hex, 28, 38, "      FF"));
    EXPECT_TRUE(e2e::text_at(hex, 11, 4, "      FF"));
    EXPECT_TRUE(e2e::text_at(decimal, 28, 38, "     255"));
    EXPECT_TRUE(e2e::text_at(decimal, 11, 4, "     255"));
    EXPECT_TRUE(e2e::text_at(decimal, 28, 6, "       0"));
    // The default map is the identity: column 128 is 128 high.
    EXPECT_EQ(decimal.at(228, 421 - 127), 12);
    EXPECT_EQ(decimal.at(228, 421 - 128), 0);
}

TEST(CurveEditorE2E, WithoutAMouseTheEditorSaysSoAndCloses) {
    e2e::Folder f;
    e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + "shot before.png\n" + PRINT_CURVE +
                                    "menu Edit\nexpect ERROR - Mouse Required\nshot error.png\n"
                                    "key Enter\nshot after.png\nexit\n",
                             {"--no-mouse"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot before, error, after;
    ASSERT_TRUE(e2e::read_shot(f / "before.png", before));
    ASSERT_TRUE(e2e::read_shot(f / "error.png", error));
    ASSERT_TRUE(e2e::read_shot(f / "after.png", after));
    EXPECT_TRUE(e2e::text_at(error, 3, 5, "ERROR - Mouse Required"));
    // The plot was shown, and the window is as it was once the editor closed.
    EXPECT_EQ(error.at(99, 300), 15);
    for (int y = 68; y <= 451; ++y)
        for (int x = 24; x <= 615; ++x)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
}

}  // namespace
