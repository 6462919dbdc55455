// The curve editor's tools and the plot they draw on: the line arithmetic,
// freehand strokes and two-point lines driven by the mouse, the number base,
// and the columns, frame and labels of the plot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "curves/curve_tools.h"
#include "curves/plot.h"
#include "display/screen_fixture.h"
#include "display/screen_probe.h"
#include "platform/platform_state.h"
#include "ui/messages.h"
#include "ui/dialogs.h"

namespace {

// A curve whose entries are all one value, so that any entry written shows.
struct FlatCurve {
    uint8_t e[256];
    explicit FlatCurve(uint8_t v = 7) { std::memset(e, v, sizeof e); }
};

// The integer part of the line through (xp, vp) and (xq, vq) at c, with the
// same single-precision slope and intercept the editor uses.
int on_line(int xp, int vp, int xq, int vq, int c) {
    const float slope = float(vq - vp) / float(xq - xp);
    const float intercept = float(vp) - slope * float(xp);
    return int(float(c) * slope + intercept);
}

TEST(CurveLines, SlopeLineChangesOnlyTheColumnsBetweenItsPoints) {
    struct Case {
        PlotPoint p, q;
        int first, last;
    };
    const Case cases[] = {
        {{0, 0}, {255, 255}, 0, 255},     // identity
        {{0, 255}, {255, 0}, 0, 255},     // inverse
        {{10, 100}, {20, 50}, 10, 20},
        {{20, 50}, {10, 100}, 10, 20},    // picked the other way round
        {{3, 1}, {200, 250}, 3, 200},     // an uneven slope
    };
    for (const Case& c : cases) {
        FlatCurve curve;
        ASSERT_TRUE(apply_slope_line(curve.e, c.p, c.q));
        for (int x = 0; x < 256; ++x) {
            if (x < c.first || x > c.last) {
                ASSERT_EQ(curve.e[x], 7) << x;
                continue;
            }
            int want = on_line(c.p.x, c.p.v, c.q.x, c.q.v, x);
            if (x == c.p.x) want = c.p.v;  // the picked points are exact
            if (x == c.q.x) want = c.q.v;
            ASSERT_EQ(curve.e[x], want) << c.p.x << "," << c.p.v << " " << x;
        }
    }
    FlatCurve identity;
    apply_slope_line(identity.e, {0, 0}, {255, 255});
    for (int x = 0; x < 256; ++x) ASSERT_EQ(identity.e[x], x);
}

TEST(CurveLines, TwoPointsInOneColumnChangeNothing) {
    FlatCurve curve;
    EXPECT_FALSE(apply_slope_line(curve.e, {40, 10}, {40, 200}));
    for (uint8_t e : curve.e) ASSERT_EQ(e, 7);
}

TEST(CurveLines, FreehandStrokeStopsOneColumnShortOfThePointer) {
    struct Case {
        PlotPoint p, q;
        int first, last;  // columns written
    };
    const Case cases[] = {
        {{10, 20}, {60, 120}, 10, 59},
        {{60, 120}, {10, 20}, 11, 60},
        {{100, 255}, {101, 0}, 100, 100},
    };
    for (const Case& c : cases) {
        FlatCurve curve;
        EXPECT_EQ(freehand_stroke(curve.e, c.p, c.q), c.last - c.first + 1);
        for (int x = 0; x < 256; ++x) {
            const int want = x < c.first || x > c.last ? 7 : on_line(c.p.x, c.p.v, c.q.x, c.q.v, x);
            ASSERT_EQ(curve.e[x], want) << x;
        }
    }
    FlatCurve still;
    EXPECT_EQ(freehand_stroke(still.e, {30, 9}, {30, 200}), 0);
    EXPECT_EQ(still.e[30], 7);
}

// Whatever the screen position, the point is a column of the curve and a
// byte value.
TEST(CurveLines, PlotPointsAreHeldToThePlot) {
    struct Case {
        int sx, sy, x, v;
    };
    const Case cases[] = {
        {100, 421, 0, 0}, {355, 166, 255, 255}, {228, 300, 128, 121},
        {500, 8, 255, 255}, {0, 479, 0, 0}, {-40, 600, 0, 0},
    };
    for (const Case& c : cases) {
        const PlotPoint p = plot_point_at(c.sx, c.sy);
        EXPECT_EQ(p.x, c.x) << c.sx << "," << c.sy;
        EXPECT_EQ(p.v, c.v) << c.sx << "," << c.sy;
    }
}

class CurveTools : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        curve_formats.number = 2;
        curve_formats.value = 7;
    }
    // Screen position of a plot point.
    static std::string at(int x, int v) {
        return std::to_string(100 + x) + " " + std::to_string(421 - v);
    }
    // The pointer where select_menu left it (on the menu line) and the
    // driver's pointer elsewhere: a stale position.
    static void stale_pointer_on_menu_line() {
        mouse.mouse_x = 500;
        mouse.mouse_y = 8;
    }
};

TEST_F(CurveTools, FreehandStartsFromWhereThePointerIsNotFromTheMenuLine) {
    script("move " + at(50, 121) + "\n");
    read_mouse();
    stale_pointer_on_menu_line();
    FlatCurve curve;
    script("press left\nidle 3\nrelease left\nclick " + at(50, 121) + " right\n");
    edit_curve_freehand(curve.e);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(curve.e[x], x == 50 ? 121 : 7) << x;
}

TEST_F(CurveTools, FreehandDragDrawsAlongThePathAndSetsTheRestingColumn) {
    FlatCurve curve;
    script("move " + at(10, 20) + "\nidle 2\npress left\nidle 2\nmove " + at(60, 120) +
           "\nidle 2\nrelease left\nclick " + at(60, 120) + " right\n");
    edit_curve_freehand(curve.e);
    for (int x = 0; x < 256; ++x) {
        int want = 7;
        if (x >= 10 && x <= 59) want = on_line(10, 20, 60, 120, x);
        if (x == 60) want = 120;
        ASSERT_EQ(curve.e[x], want) << x;
    }
    // The columns on the screen show the entries.
    for (int x : {10, 35, 60}) {
        const int e = curve.e[x];
        EXPECT_EQ(probe::pixel(100 + x, 421), e > 0 ? plot_column_color : plot_erase_color) << x;
        if (e > 0) {
            EXPECT_EQ(probe::pixel(100 + x, 421 - e + 1), plot_column_color) << x;
        }
        EXPECT_EQ(probe::pixel(100 + x, 421 - e), plot_erase_color) << x;
    }
    // Every limit was given back.
    EXPECT_EQ(platform::detail::state.limit_x_max, 639);
    EXPECT_EQ(platform::detail::state.limit_y_max, 479);
}

TEST_F(CurveTools, FreehandEscLeavesAtOnce) {
    FlatCurve curve;
    script("move " + at(5, 5) + "\nkey Esc\npress left\nrelease left\n");
    edit_curve_freehand(curve.e);
    for (uint8_t e : curve.e) ASSERT_EQ(e, 7);
    EXPECT_EQ(platform::detail::state.limit_y_min, 0);
}

TEST_F(CurveTools, SlopeAppliesTheLineBetweenTheTwoClicks) {
    FlatCurve curve;
    script("click " + at(20, 50) + "\nclick " + at(10, 100) + "\n");
    edit_curve_slope(curve.e);
    for (int x = 0; x < 256; ++x) {
        int want = x < 10 || x > 20 ? 7 : on_line(10, 100, 20, 50, x);
        ASSERT_EQ(curve.e[x], want) << x;
    }
}

TEST_F(CurveTools, SlopeEscOrRightButtonChangesNothing) {
    for (const std::string& out : {std::string("key Esc\n"), "click " + at(90, 90) + " right\n"}) {
        FlatCurve curve;
        script("click " + at(20, 50) + "\n" + out + "click " + at(200, 9) + "\n");
        edit_curve_slope(curve.e);
        for (uint8_t e : curve.e) ASSERT_EQ(e, 7) << out;
        platform::detail::state.script.clear();
    }
}

// A real mouse can show both buttons down at one read; a script changes one
// button per read, so the press is put in the driver's state directly.
TEST_F(CurveTools, BothButtonsAtOnceKeepNoFirstPoint) {
    script("move " + at(200, 200) + "\n");
    read_mouse();
    platform::detail::state.buttons = 3;
    FlatCurve curve;
    script("idle 1\nrelease right\nrelease left\nclick " + at(20, 121) + "\nclick " + at(30, 141) +
           "\n");
    edit_curve_slope(curve.e);
    for (int x = 0; x < 256; ++x) {
        int want = x < 20 || x > 30 ? 7 : on_line(20, 121, 30, 141, x);
        ASSERT_EQ(curve.e[x], want) << x;
    }
}

TEST_F(CurveTools, NumberBaseSetsBothFormats) {
    struct Case {
        std::string keys;
        int number, value;
    };
    const Case cases[] = {{item(1), 1, 6}, {item(2), 2, 7}, {"key Esc\n", 2, 7}};
    for (const Case& c : cases) {
        script(c.keys);
        choose_curve_number_base();
        EXPECT_EQ(curve_formats.number, c.number) << c.keys;
        EXPECT_EQ(curve_formats.value, c.value) << c.keys;
    }
}

class Plot : public ScreenFixture {};

TEST_F(Plot, ColumnsRepaintTheirWholeHeight) {
    fill_rect(90, 150, 370, 430, 3);
    uint8_t table[256];
    for (int c = 0; c < 256; ++c) table[c] = uint8_t(c);
    draw_plot_columns(table, 0, 256);
    for (int c : {0, 1, 128, 254, 255}) {
        for (int y = 167; y <= 421; ++y) {
            const bool filled = y > 421 - c;
            ASSERT_EQ(probe::pixel(100 + c, y), filled ? plot_column_color : plot_erase_color)
                << c << "," << y;
        }
    }
    EXPECT_EQ(probe::pixel(100, 166), 3);  // the frame row is not touched
    EXPECT_EQ(probe::pixel(356, 300), 3);  // nor the column past 255
    // A range past the last column draws only what lies on the plot.
    fill_rect(90, 150, 370, 430, 3);
    draw_plot_columns(table, 250, 100);
    EXPECT_EQ(probe::pixel(349, 421), 3);
    EXPECT_EQ(probe::pixel(350, 421), plot_column_color);
    EXPECT_EQ(probe::pixel(356, 421), 3);
}

TEST_F(Plot, AxesShowFrameTicksAndLabelsInTheChosenBase) {
    struct Case {
        int base;
        uint32_t top;
        const char *last, *top_text;
    };
    const Case cases[] = {
        {2, 255, "      FF", "      FF"},
        {1, 255, "     255", "     255"},
        {1, 70000, "     255", "   70000"},
        {2, 70000, "      FF", "   11170"},
    };
    for (const Case& c : cases) {
        fill_rect(0, 0, 639, 479, 0);
        curve_formats.number = uint8_t(c.base);
        number_format = 6;
        set_number_format();
        draw_plot_axes(0, 256, c.top);
        EXPECT_TRUE(probe::text_at(28, 38, c.last)) << c.base << " " << c.top;
        EXPECT_TRUE(probe::text_at(11, 4, c.top_text)) << c.base << " " << c.top;
        EXPECT_TRUE(probe::text_at(28, 6, "       0"));
        EXPECT_TRUE(probe::text_at(27, 4, "       0"));
        // The caller's number format is in force again.
        format_number(10);
        EXPECT_STREQ(message_buffer, "[ 10]");
    }
    // Outline (99, 166)-(356, 422); a tick below at x 116, one left at y 406.
    for (int x = 99; x <= 356; ++x) {
        ASSERT_EQ(probe::pixel(x, 166), plot_axis_color) << x;
        ASSERT_EQ(probe::pixel(x, 422), plot_axis_color) << x;
    }
    for (int y = 166; y <= 422; ++y) ASSERT_EQ(probe::pixel(99, y), plot_axis_color) << y;
    for (int y = 423; y <= 424; ++y) EXPECT_EQ(probe::pixel(116, y), plot_axis_color);
    EXPECT_EQ(probe::pixel(115, 423), 0);
    for (int x = 97; x <= 98; ++x) EXPECT_EQ(probe::pixel(x, 406), plot_axis_color);
    EXPECT_EQ(probe::pixel(98, 405), 0);
}

}  // namespace
