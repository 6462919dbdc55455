// Edit > Size: Resize_Area dragged with the mouse and Reduce_All through its
// two sliders, in place and in preview mode; each result saved and checked
// pixel by pixel against values worked out here from the fixture.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "e2e/geometry_support.h"

namespace {

using namespace geometry_e2e;

const std::string RESIZE = "menu Edit Size Resize_Area\n";
const std::string REDUCE = "menu Edit Size Reduce_All\n";

const Picture IMAGE = picture(40, 23, [](int x, int y) { return (x * 11 + y * 29 + 3) & 255; });

// The area x, y, w x d scaled to nw x nd at its corner: output (c, t) takes
// the pixel (x + c * w / nw, y + t * d / nd).
Picture resized(const Picture& p, int x, int y, int w, int d, int nw, int nd) {
    Picture out = p;
    for (int t = 0; t < nd; ++t)
        for (int c = 0; c < nw; ++c)
            out.at(x + c, y + t) = uint8_t(p.at(x + c * w / nw, y + t * d / nd));
    return out;
}

TEST(SizeEndToEnd, ResizeAreaScalesToTheDraggedSize) {
    struct Case {
        const char* name;
        int x, y, w, d, nw, nd;
    };
    const Case cases[] = {
        {"doubling", 4, 3, 5, 4, 10, 8},
        {"halving", 2, 2, 20, 12, 10, 6},
        {"three to five", 30, 1, 3, 3, 5, 5},
        {"to one row", 6, 5, 8, 9, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session r;
        run(r, IMAGE,
            RESIZE + drag_area(c.x, c.y, c.x + c.w - 1, c.y + c.d - 1) +
                corner_to(c.x + c.nw - 1, c.y + c.nd - 1) + YES + DONE +
                save_as("OUT"));
        EXPECT_TRUE(r.saved("OUT") == resized(IMAGE, c.x, c.y, c.w, c.d, c.nw, c.nd));
    }
}

// The weights of each factor, as the reduction defines them.
const std::map<int, std::vector<int>> WEIGHTS = {
    {6, {213, 0, 0, 128, 0, 0, 43, 0}},
    {7, {164, 0, 237, 0, 0, 54, 0, 128, 0, 201, 0, 0, 18, 0, 91, 0}},
    {8, {128, 0}},
    {12, {42, 128, 213, 0}},
    {13, {29, 88, 147, 206, 0, 9, 68, 128, 184, 246, 0, 49, 108, 167, 226, 0}},
};

// One line of densities reduced: an output for every input k with a
// non-zero weight, between k and k + 1 (0 past the end).
std::vector<int> reduce_line(const std::vector<int>& in, int factor) {
    const std::vector<int>& w = WEIGHTS.at(factor);
    std::vector<int> out;
    for (size_t k = 0; k < in.size(); ++k) {
        const int weight = w[k % w.size()];
        if (weight == 0) continue;
        const int next = k + 1 < in.size() ? in[k + 1] : 0;
        out.push_back(next * weight / 256 + in[k] * (256 - weight) / 256);
    }
    return out;
}

// Reduce_All worked out on densities: rows first, then columns, each cut to
// size x factor / 16 (at least 1). Factor 16 leaves that direction alone.
Picture reduced(const Picture& p, int width_factor, int depth_factor) {
    std::vector<std::vector<int>> rows(size_t(p.depth), std::vector<int>(size_t(p.width)));
    for (int y = 0; y < p.depth; ++y)
        for (int x = 0; x < p.width; ++x) rows[size_t(y)][size_t(x)] = 255 - p.at(x, y);
    if (depth_factor < 16) {
        std::vector<std::vector<int>> out(size_t(p.width));
        for (int x = 0; x < p.width; ++x) {
            std::vector<int> column;
            for (int y = 0; y < p.depth; ++y) column.push_back(rows[size_t(y)][size_t(x)]);
            out[size_t(x)] = reduce_line(column, depth_factor);
        }
        const int depth = std::max(1, p.depth * depth_factor / 16);
        rows.assign(size_t(depth), std::vector<int>(size_t(p.width)));
        for (int y = 0; y < depth; ++y)
            for (int x = 0; x < p.width; ++x) rows[size_t(y)][size_t(x)] = out[size_t(x)][size_t(y)];
    }
    int width = p.width;
    if (width_factor < 16) {
        width = std::max(1, p.width * width_factor / 16);
        for (auto& row : rows) row = reduce_line(row, width_factor), row.resize(size_t(width));
    }
    Picture out{width, int(rows.size()), std::vector<uint8_t>(size_t(width) * rows.size())};
    for (int y = 0; y < out.depth; ++y)
        for (int x = 0; x < width; ++x) out.at(x, y) = uint8_t(255 - rows[size_t(y)][size_t(x)]);
    return out;
}

// The slider starts at the last factor chosen (8 at first); each Left or
// Right moves it by one, Enter accepts.
std::string slider_to(int from, int to) {
    std::string s;
    for (int v = from; v < to; ++v) s += "key Right\n";
    for (int v = from; v > to; --v) s += "key Left\n";
    return s + "key Enter\n";
}

std::string reduce_all(int width_factor, int depth_factor) {
    return REDUCE + slider_to(8, width_factor) + slider_to(8, depth_factor) + YES +
           DONE;
}

TEST(SizeEndToEnd, ReduceAllThenSaveHoldsTheInterpolatedImage) {
    struct Case {
        int width_factor, depth_factor;
    };
    const Case cases[] = {{8, 8}, {6, 12}, {13, 7}, {16, 8}, {12, 16}, {16, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width_factor) + "/" + std::to_string(c.depth_factor));
        Session r;
        run(r, IMAGE, reduce_all(c.width_factor, c.depth_factor) + save_as("OUT"));
        const Picture want = reduced(IMAGE, c.width_factor, c.depth_factor);
        const Picture got = r.saved("OUT");
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.depth, want.depth);
        for (int y = 0; y < want.depth; ++y)
            for (int x = 0; x < want.width; ++x)
                ASSERT_EQ(got.at(x, y), want.at(x, y)) << x << "," << y;
    }
}

// The sliders ask in percent: 6/16 .. 16/16 as 37 % .. 100 %, the value
// starting at 8/16 and then at the factor chosen last.
TEST(SizeEndToEnd, ReduceAllAsksBothFactorsInPercent) {
    Session r;
    run(r, IMAGE, REDUCE + "shot width.png\nkey Left\nkey Enter\nshot depth.png\nkey Enter\n" +
                      YES + DONE + REDUCE +
                      "shot again.png\nkey Esc\n");
    const e2e::Shot width = r.shot("width.png"), depth = r.shot("depth.png"),
                    again = r.shot("again.png");
    EXPECT_TRUE(e2e::text_at(width, 3, 26, "      37%"));
    EXPECT_TRUE(e2e::text_at(width, 3, 38, "      50%"));
    EXPECT_TRUE(e2e::text_at(width, 3, 49, "     100%"));
    EXPECT_TRUE(e2e::text_at(depth, 3, 38, "      50%"));
    EXPECT_TRUE(e2e::text_at(again, 3, 38, "      43%"));  // 7/16
}

// The window after Reduce_All shows the smaller image and white (density 0)
// where the old one was: nothing of it is left below or right of the new size.
TEST(SizeEndToEnd, ReduceAllLeavesNothingBeyondTheNewSize) {
    Session r;
    run(r, IMAGE, reduce_all(6, 8) + "shot reduced.png\n");
    const e2e::Shot s = r.shot("reduced.png");
    const Picture want = reduced(IMAGE, 6, 8);
    for (int y = 0; y < IMAGE.depth + 2; ++y)
        for (int x = 0; x < IMAGE.width + 2; ++x) {
            const int shown = x < want.width && y < want.depth ? (255 - want.at(x, y)) >> 4 : 0;
            ASSERT_EQ(s.at(WINDOW_X + x, WINDOW_Y + y), shown) << x << "," << y;
        }
}

// Esc while Reduce_All makes its rows, early or late in the depth pass and
// with undo on or off: the image is the whole image at its new depth, its
// width as it was (the width pass is not started), whatever undo keeps, and
// saves as such. (The keyboard is polled once per band of rows.)
TEST(SizeEndToEnd, EscDuringTheDepthPassStillMakesTheWholeDepth) {
    const Picture deep = picture(40, 600, [](int x, int y) { return (x * 11 + y * 29 + 3) & 255; });
    const Picture want = reduced(deep, 16, 8);
    for (const char* undo : {"512", "0"})
        for (const int polls : {0, 1, 60, 250}) {
            SCOPED_TRACE(std::string("undo ") + undo + ", Esc after " + std::to_string(polls));
            Session r;
            r.folder.write("IN.PCX", pcx_file(deep));
            const std::string script = std::string(e2e::PAST_TITLE) + LOAD + REDUCE + slider_to(8, 8) +
                                       slider_to(8, 8) + YES + "idle " + std::to_string(polls) +
                                       "\nkey Esc\n" + DONE + save_as("OUT") + "exit\n";
            r.result = e2e::run(r.folder, script, {"--undo-memory", undo});
            ASSERT_EQ(r.result.exit_code, 0) << r.result.stderr_text;
            const Picture got = r.saved("OUT");
            EXPECT_EQ(got.width, deep.width);
            ASSERT_EQ(got.depth, want.depth);
            EXPECT_TRUE(got == want);
        }
}

void expect_pane(const e2e::Shot& s, int left, const Picture& p, int width, int depth) {
    for (int y = 0; y < depth; ++y)
        for (int x = 0; x < width; ++x) {
            const int shown = x < p.width && y < p.depth ? (255 - p.at(x, y)) >> 4 : 0;
            ASSERT_EQ(s.at(left + x, WINDOW_Y + y), shown) << x << "," << y;
        }
}

// In preview mode the image keeps its pixels and its size (a save shows it);
// the result pane shows what the command gives in place.
TEST(SizeEndToEnd, PreviewShowsTheInPlaceResultBesideTheUntouchedImage) {
    struct Case {
        const char* name;
        std::string command;
        Picture want;
    };
    const Case cases[] = {
        {"resize", RESIZE + drag_area(4, 3, 8, 6) + corner_to(13, 10) + YES + DONE,
         resized(IMAGE, 4, 3, 5, 4, 10, 8)},
        {"reduce", reduce_all(6, 13), reduced(IMAGE, 6, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session r;
        run(r, IMAGE, PREVIEW_ON + c.command + "shot preview.png\n" + save_as("SRC"));
        EXPECT_TRUE(r.saved("SRC") == IMAGE);
        const e2e::Shot s = r.shot("preview.png");
        expect_pane(s, WINDOW_X, IMAGE, IMAGE.width + 2, IMAGE.depth + 2);
        expect_pane(s, WINDOW_X + 298, c.want, IMAGE.width + 2, IMAGE.depth + 2);
    }
}

// Answering No, or Esc while the new size is dragged, changes nothing and
// leaves no rectangle on the screen; the copies end the same way.
TEST(SizeEndToEnd, NoOrEscLeavesTheImageAndTheWindowAsTheyWere) {
    const std::string NO = "answer no\n";
    struct Case {
        const char* name;
        std::string command;
    };
    const Case cases[] = {
        {"resize, no", RESIZE + drag_area(4, 3, 8, 6) + corner_to(13, 10) + NO},
        {"resize, esc", RESIZE + drag_area(4, 3, 8, 6) + "idle 1\nmove " + at(12, 9) +
                            "\nidle 3\nkey Esc\nidle 5\n"},
        {"copy, no", POSITION + "menu Copy\n" + drag_area(2, 2, 11, 9) + corner_to(25, 15) + NO},
        {"xorcopy, esc", POSITION + "menu XORCopy\n" + drag_area(2, 2, 11, 9) + "idle 1\nmove " +
                             at(25, 15) + "\nidle 3\nkey Esc\nidle 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session r;
        run(r, IMAGE, c.command + "shot after.png\n" + save_as("OUT"));
        EXPECT_TRUE(r.saved("OUT") == IMAGE);
        expect_pane(r.shot("after.png"), WINDOW_X, IMAGE, IMAGE.width + 20, IMAGE.depth + 20);
    }
}

}  // namespace
