// The histogram plot of an area of one value: that value's column fills the
// whole height of the plot (255 pixels, for 255 pixels counted) and the frame
// above it stays whole.
#include <string>

#include "e2e/gray_fixture.h"
#include "support/e2e.h"

namespace {

using namespace grayfix;

TEST(HistogramFrame, AFullColumnStopsUnderTheFrame) {
    for (int value : {0, 77, 255}) {
        SCOPED_TRACE(value);
        e2e::Folder f;
        f.write("IMAGE.PCX", pcx_file(from_densities(15, 17, [&](int, int) { return value; })));
        const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + LOAD_ONLY_IMAGE +
                                              "menu Analyze Histogram\n" + ENTIRE +
                                              "wait\nshot plot.png\nexit\n");
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        e2e::Shot s;
        ASSERT_TRUE(e2e::read_shot(f / "plot.png", s));
        // Plot rows 167 .. 421, the frame's top row 166, from x 100.
        const int x = 100 + value;
        for (int y = 167; y <= 421; ++y) ASSERT_EQ(s.at(x, y), 12) << "row " << y;
        for (int c : {x - 1, x, x + 1}) EXPECT_EQ(s.at(c, 166), 15) << "frame at " << c;
        if (value > 0) {
            EXPECT_EQ(s.at(x - 1, 167), 0);
        }
    }
}

}  // namespace
