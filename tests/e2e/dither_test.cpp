// Edit > Dither/Halftone as a user runs it: each method then File > Save,
// and in preview mode.
#include <string>
#include <vector>

#include "e2e/bw_support.h"

namespace {

using e2e::Folder;

// 13 rows: two bands, the second reaching 3 rows below the image.
const bw::Picture FIXTURE = bw::picture(37, 13, [](int x, int y) { return (x * 7 + y * 13) & 255; });

TEST(DitherEndToEnd, EachMethodSavesTheBlackAndWhiteOfItsRule) {
    const bw::Curve curve;
    const char* names[] = {"", "", "Burkes_Dither", "Halftone_1", "Halftone_2", "Halftone_3"};
    for (int method = 2; method <= 5; ++method) {
        SCOPED_TRACE(names[method]);
        Folder f;
        f.write("A.PCX", bw::pcx_file(FIXTURE));
        f.write("DITHER.PRT", curve.file());
        e2e::Result r = e2e::run(f, bw::LOAD + bw::EDIT + bw::dither(method - 1) + "wait\n" +
                                        bw::save_as("BW") + bw::EXIT);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        bw::Picture saved;
        ASSERT_TRUE(read_pcx(f.read("BW.PCX"), saved));
        ASSERT_EQ(saved.width, FIXTURE.width);
        ASSERT_EQ(saved.depth, FIXTURE.depth);
        bw::Rows want = bw::converted(bw::densities(FIXTURE, 17), FIXTURE.width, method, curve);
        for (int y = 0; y < FIXTURE.depth; ++y)
            for (int x = 0; x < FIXTURE.width; ++x)
                ASSERT_EQ(saved.density(x, y), want.at(x, y)) << x << "," << y;
    }
}

// An Esc before the first band of a second dither leaves the result pane
// showing the source, not the first dither's result.
TEST(DitherEndToEnd, InPreviewModeAnEscLeavesTheSourceInTheResultPane) {
    Folder f;
    f.write("A.PCX", bw::pcx_file(FIXTURE));
    e2e::Result r = e2e::run(f, bw::LOAD + bw::PREVIEW_ON + "wait\n" + bw::EDIT + bw::dither(2) +
                                    "wait\nshot first.png\n" + bw::dither(1) +
                                    "key Esc\nwait\nshot stopped.png\nkey Esc\n" + bw::EXIT);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot first, stopped;
    ASSERT_TRUE(e2e::read_shot(f / "first.png", first));
    ASSERT_TRUE(e2e::read_shot(f / "stopped.png", stopped));
    const int left = 24, right = 24 + 298, top = 68;
    bool first_differs = false;
    for (int y = 0; y < FIXTURE.depth; ++y)
        for (int x = 0; x < FIXTURE.width; ++x) {
            const int source = FIXTURE.density(x, y) >> 4;
            ASSERT_EQ(stopped.at(left + x, top + y), source);
            ASSERT_EQ(stopped.at(right + x, top + y), source) << x << "," << y;
            first_differs |= first.at(right + x, top + y) != source;
        }
    EXPECT_TRUE(first_differs) << "the first dither showed its result";
}

}  // namespace
