// Images past the old machine's limits, as a user opens them: wider than
// 2048 pixels with --max-width, deeper than the default store with --memory,
// or both with --large. Every fixture is small in the other direction: a
// wide image has a few rows, a deep one a few columns.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "support/e2e.h"
#include "support/gray_files.h"
#include "support/gray_pcx.h"
#include "support/png_file.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::picture;
using e2e::gray_pgm;
using e2e::gray_png;

const std::string SAVE_AS_OUT =
    "menu File Save Image Entire_Image\nanswer yes\ntype OUT\nkey Enter\nwait\n";

int value_at(int x, int y) { return (x * 7 + y * 13 + (x >> 11) * 5) & 255; }

Picture image(int w, int d) { return picture(w, d, value_at); }

// The picture in a file of the kind its name ends in.
std::string file_of(const std::string& name, const Picture& p) {
    if (name.ends_with(".png")) return gray_png(p);
    if (name.ends_with(".pgm")) return gray_pgm(p);
    return e2e::gray_pcx_file(p);
}

// The options that open a w x d image: the width above the default, and the
// memory for the rows (for preview mode, two halves each deeper than the
// window's 384 rows).
std::vector<std::string> options_for(int w, int d, bool preview = false) {
    std::vector<std::string> o;
    if (w > 2048) o.insert(o.end(), {"--max-width", std::to_string(w)});
    const long stride = std::max((w + 1) & ~1, 592);
    const long rows = preview ? 2 * std::max(long(d) + 8, 400L) : long(d) + 8;
    const long kb = rows * stride / 1024 + 64;
    if (kb > 32767) o.insert(o.end(), {"--memory", std::to_string(kb)});
    return o;
}

struct Outcome {
    e2e::Result result;
    Picture saved;
};

// Opens the picture named on the command line, runs the script and saves
// the image as OUT.PCX.
Outcome open_run_save(const Picture& p, const std::string& name, const std::string& script,
                      std::vector<std::string> options) {
    Folder f;
    f.write(name, file_of(name, p));
    options.push_back(name);
    Outcome o;
    o.result = e2e::run(f, std::string(e2e::PAST_TITLE) + script + SAVE_AS_OUT + "exit\n", options);
    EXPECT_EQ(o.result.exit_code, 0) << o.result.stderr_text;
    EXPECT_TRUE(e2e::read_pcx(f.read("OUT.PCX"), o.saved)) << o.result.stderr_text;
    return o;
}

Picture columns(const Picture& p, int from, int count) {
    return picture(count, p.depth, [&](int x, int y) { return p.at(from + x, y); });
}

struct Size {
    int width, depth;
};

// Wide ones around the powers of two and the most a PCX header can say;
// deep ones past the 56 678 rows of the default store up to 65535.
const Size SIZES[] = {{2049, 3}, {4095, 3}, {4096, 2}, {4097, 3}, {65535, 2},
                      {3, 56679}, {2, 65535}};

std::string size_name(const Size& s) {
    return std::to_string(s.width) + " x " + std::to_string(s.depth);
}

TEST(LargeImages, EveryFormatLoadsAndSavesAtEverySize) {
    for (const Size& s : SIZES) {
        const Picture p = image(s.width, s.depth);
        for (const char* name : {"IN.PCX", "in.png", "in.pgm"}) {
            SCOPED_TRACE(size_name(s) + " " + name);
            const Outcome o = open_run_save(p, name, "", options_for(s.width, s.depth));
            EXPECT_EQ(o.result.stderr_text, "");
            EXPECT_TRUE(o.saved == p);
        }
    }
}

// Append below a wide image and below a deep one: the rows of both files,
// one after the other.
TEST(LargeImages, AppendAddsTheRowsOfAWideAndOfADeepImage) {
    for (const Size& s : {Size{65535, 2}, Size{4, 60000}}) {
        SCOPED_TRACE(size_name(s));
        const Picture first = image(s.width, s.depth);
        const Picture second = picture(s.width, 3, [](int x, int y) { return (x * 3 + y * 50) & 255; });
        const Picture both = picture(s.width, s.depth + 3, [&](int x, int y) {
            return y < s.depth ? first.at(x, y) : second.at(x, y - s.depth);
        });
        Folder f;
        f.write("FIRST.PCX", file_of("FIRST.PCX", first));
        f.write("SECOND.PCX", file_of("SECOND.PCX", second));
        std::vector<std::string> options = options_for(s.width, s.depth + 3);
        options.push_back("FIRST.PCX");
        const e2e::Result r = e2e::run(
            f, std::string(e2e::PAST_TITLE) + "menu File Load Image Append\nchoose SECOND.PCX\nwait\n" +
                   SAVE_AS_OUT + "exit\n",
            options);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        Picture saved;
        ASSERT_TRUE(e2e::read_pcx(f.read("OUT.PCX"), saved));
        EXPECT_TRUE(saved == both);
    }
}

// An operation of each kind on a wide image gives, away from the image's
// edges, what it gives on a slice of about 2048 pixels: on the left slice
// for all of them, on the right one for those whose result depends only on
// the pixels around it (the error diffusion runs left to right, the
// reduction and the screens keep the phase of the first column). The right
// slice is as odd as the image, so that both rows end in a padding column.
struct OperationCase {
    const char* name;
    std::string script;
    int margin;  // columns next to a slice's cut that differ
    bool right;
};

const std::string ENTIRE_YES = "menu Entire_Image\nanswer yes\nwait\n";

const OperationCase OPERATIONS[] = {
    {"Negative", "menu Edit Data Negative Entire_Image\nanswer yes\nwait\n", 0, true},
    {"Sharpen", "menu Edit Filter Sharpen\nkey Enter\n" + ENTIRE_YES, 1, true},
    {"Black_White", "menu Edit Filter Black_White Ok\n" + ENTIRE_YES, 2, true},
    {"SpotRemove", "menu Edit Filter SpotRemove Ok\n" + ENTIRE_YES, 2, true},
    {"Edge", "menu Edit Filter Edge Gradient\n" + ENTIRE_YES, 1, true},
    {"Reduce_All", "menu Edit Size Reduce_All\nkey Enter\nkey Enter\nanswer yes\nwait\n", 2, false},
    {"Burkes_Dither", "menu Edit Dither/Halftone Burkes_Dither\nanswer yes\nwait\n", 16, false},
    {"Halftone_1", "menu Edit Dither/Halftone Halftone_1\nanswer yes\nwait\n", 0, false},
};

TEST(LargeImages, OperationsOnWideImagesAgreeWithTheirSlices) {
    for (const int width : {4097, 65535}) {
        const Picture wide = image(width, 5);
        const Picture left = columns(wide, 0, 2048), right = columns(wide, width - 2047, 2047);
        for (const OperationCase& c : OPERATIONS) {
            SCOPED_TRACE(std::to_string(width) + " " + c.name);
            const Picture w = open_run_save(wide, "IN.PCX", c.script, options_for(width, 5)).saved;
            const Picture l = open_run_save(left, "IN.PCX", c.script, {}).saved;
            ASSERT_EQ(w.depth, l.depth);
            const int n = std::min(l.width, w.width) - c.margin;
            for (int y = 0; y < w.depth; ++y)
                for (int x = 0; x < n; ++x) ASSERT_EQ(w.at(x, y), l.at(x, y)) << x << "," << y;
            if (!c.right) continue;
            const Picture r = open_run_save(right, "IN.PCX", c.script, {}).saved;
            for (int y = 0; y < w.depth; ++y)
                for (int x = c.margin; x < r.width; ++x)
                    ASSERT_EQ(w.at(width - r.width + x, y), r.at(x, y)) << x << "," << y;
        }
    }
}

Picture mirrored(const Picture& p) {
    return picture(p.width, p.depth, [&](int x, int y) { return p.at(p.width - 1 - x, y); });
}

Picture negative(const Picture& p) {
    return picture(p.width, p.depth, [&](int x, int y) { return 255 - p.at(x, y); });
}

// Mirror and Negative have exact results at any size; in preview mode the
// same operations leave the source as it was (the result half is let go
// when preview mode ends).
TEST(LargeImages, MirrorAndNegativeInPlaceAndInPreviewAtEverySize) {
    const std::string MIRROR = "menu Edit Position Mirror\n" + ENTIRE_YES;
    const std::string NEGATIVE = "menu Edit Data Negative Entire_Image\nanswer yes\nwait\n";
    const std::string PREVIEW_ON = "menu Options Preview_Mode On\nkey Esc\n";
    const std::string PREVIEW_OFF = "menu Options Preview_Mode Off\nkey Esc\n";
    for (const Size& s : SIZES) {
        SCOPED_TRACE(size_name(s));
        const Picture p = image(s.width, s.depth);
        EXPECT_TRUE(open_run_save(p, "IN.PCX", MIRROR, options_for(s.width, s.depth)).saved ==
                    mirrored(p));
        EXPECT_TRUE(open_run_save(p, "IN.PCX", NEGATIVE, options_for(s.width, s.depth)).saved ==
                    negative(p));
        const Outcome preview = open_run_save(
            p, "IN.PCX", PREVIEW_ON + MIRROR + NEGATIVE + "expect-not Insufficient\n" + PREVIEW_OFF,
            options_for(s.width, s.depth, true));
        EXPECT_TRUE(preview.saved == p);
    }
}

e2e::Shot shot(const Folder& f, const std::string& name) {
    e2e::Shot s;
    EXPECT_TRUE(e2e::read_shot(f / name, s)) << name;
    if (s.pixels.size() != 640u * 480u) s.pixels.assign(640u * 480u, 0xFF), s.width = 640;
    return s;
}

// Scrolled to its right end, a wide image shows its last columns in the
// window and in preview's result pane; Zoom_Out shows it whole in the window.
// The window shows a pixel's density (255 - gray) in sixteen steps.
TEST(LargeImages, TheWindowScrollsToTheEndAndZoomOutShowsTheWholeWidth) {
    const int width = 65535;
    const Picture p = image(width, 4);
    Folder f;
    f.write("IN.PCX", file_of("IN.PCX", p));
    std::vector<std::string> options = options_for(width, 4, true);
    options.push_back("IN.PCX");
    const e2e::Result r = e2e::run(
        f, std::string(e2e::PAST_TITLE) + "key End\nidle 5\nshot end.png\n" +
               "menu Display Zoom_Out\nwait\nshot out.png\nkey Enter\nwait\n" +
               "menu Options Preview_Mode On\nkey Esc\n" +
               "menu Edit Data Negative Entire_Image\nanswer yes\nwait\nkey Esc\nkey Esc\n" +
               "key End\nidle 5\nshot panes.png\nexit\n",
        options);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    // The window's 592 columns end at the row's padding column.
    const e2e::Shot end = shot(f, "end.png");
    const int first = 65536 - 592;
    for (int x = 0; x < 591; ++x)
        ASSERT_EQ(end.at(24 + x, 68 + 1), (255 - p.at(first + x, 1)) >> 4) << x;
    // Zoom_Out: one pixel in 112 along the row, 585 of them.
    const e2e::Shot out = shot(f, "out.png");
    for (int k = 0; k < 585; ++k) ASSERT_EQ(out.at(24 + k, 68), (255 - p.at(k * 112, 0)) >> 4) << k;
    // Preview: the result pane at the right end holds the negative.
    const e2e::Shot panes = shot(f, "panes.png");
    const int pane_first = 65536 - 294;
    for (int x = 0; x < 293; ++x) {
        ASSERT_EQ(panes.at(24 + x, 68 + 2), (255 - p.at(pane_first + x, 2)) >> 4) << x;
        ASSERT_EQ(panes.at(322 + x, 68 + 2), p.at(pane_first + x, 2) >> 4) << x;
    }
}

// Zoom_In paints a pixel past column 2048 of a wide image and past row
// 56 678 of a deep one; Ctrl+Z takes the stroke back.
TEST(LargeImages, ZoomInPaintsFarFromTheOriginAndUndoTakesItBack) {
    struct Case {
        Size size;
        std::string scroll;
        int x, y;  // the pixel cell (4, 5) of the block then stands for
    } cases[] = {
        {{4097, 8}, "key End\nidle 5\n", 4098 - 592 + 4, 5},
        {{8, 60000}, "key End\nidle 5\n", 4, 60000 + 2 - 384 + 5 - 2},
    };
    const std::string ZOOM_16X = "menu Display Zoom_In Image 16X\nidle 5\n";
    const std::string PAINT =
        "key Space\nmove 441 163\npress left\nidle 2\nrelease left\n"
        "key Esc\nkey Esc\nkey Esc\nkey Esc\nidle 5\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(size_name(c.size));
        const Picture p = image(c.size.width, c.size.depth);
        Picture painted = p;
        painted.at(c.x, c.y) = 255 - 128;  // the default ink, density 128
        const auto opts = options_for(c.size.width, c.size.depth);
        EXPECT_TRUE(open_run_save(p, "IN.PCX", c.scroll + ZOOM_16X + PAINT, opts).saved == painted);
        EXPECT_TRUE(open_run_save(p, "IN.PCX", c.scroll + ZOOM_16X + PAINT + "key CtrlZ\nidle 5\n",
                                  opts).saved == p);
    }
}

// Status shows the store's real size past 16 bits: the memory given, the
// rows a narrow image may have, the widest row.
TEST(LargeImages, StatusShowsValuesPastSixteenBits) {
    Folder f;
    f.write("IN.PCX", file_of("IN.PCX", image(65535, 2)));
    const e2e::Result r = e2e::run(f,
                                   std::string(e2e::PAST_TITLE) + "menu Status\nshot wide.png\n"
                                   "key Esc\nexit\n",
                                   {"--max-width", "65535", "--memory", "200000", "IN.PCX"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const e2e::Shot wide = shot(f, "wide.png");
    EXPECT_TRUE(e2e::text_at(wide, 12, 5, "Current Image Width  : 65535"));
    EXPECT_TRUE(e2e::text_at(wide, 14, 5, "Maximum Image Width  : 65536"));
    EXPECT_TRUE(e2e::text_at(wide, 15, 5, "Maximum Image Depth  : 3121 "));
    EXPECT_TRUE(e2e::text_at(wide, 16, 5, "Ext Memory Allocated : 200000K"));

    Folder g;
    g.write("IN.PCX", file_of("IN.PCX", image(2, 65535)));
    const e2e::Result d = e2e::run(g,
                                   std::string(e2e::PAST_TITLE) + "menu Status\nshot deep.png\n"
                                   "key Esc\nexit\n",
                                   {"--memory", "4194303", "IN.PCX"});
    ASSERT_EQ(d.exit_code, 0) << d.stderr_text;
    const e2e::Shot deep = shot(g, "deep.png");
    EXPECT_TRUE(e2e::text_at(deep, 13, 5, "Current Image Depth  : 65535"));
    EXPECT_TRUE(e2e::text_at(deep, 15, 5, "Maximum Image Depth  : 7255006"));
    EXPECT_TRUE(e2e::text_at(deep, 16, 5, "Ext Memory Allocated : 4194303K"));
}

// The refusals say the way out on standard error; the screen shows the
// limit in force. A 65 536-row image is refused whatever the options.
TEST(LargeImages, RefusalsNameTheLimitAndTheOption) {
    struct Case {
        const char* what;
        Size size;
        std::vector<std::string> options;
        const char* screen;
        const char* err;
    } cases[] = {
        {"default limit", {2480, 1}, {}, "ERROR - Image width > 2048 Pixels",
         "quillora: scan.png: 2480 pixels wide; start with --max-width 2480 (or --large) to open it\n"},
        {"raised limit", {4000, 1}, {"--max-width", "3000"}, "ERROR - Image width > 3000 Pixels",
         "quillora: scan.png: 4000 pixels wide; start with --max-width 4000 (or --large) to open it\n"},
        {"too deep", {1, 65536}, {"--large"}, "ERROR - Image depth > 65535 Pixels",
         "quillora: scan.png: 65536 rows deep, more than the 65535 a PCX image can hold\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        f.write("scan.png", gray_png(image(c.size.width, c.size.depth)));
        std::vector<std::string> options = c.options;
        options.push_back("scan.png");
        const e2e::Result r = e2e::run(
            f, std::string(e2e::PAST_TITLE) + "expect " + c.screen + "\nkey Enter\nexit\n", options);
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_EQ(r.stderr_text, c.err);
    }
}

// The image the editor refuses for its depth converts: --convert streams it
// to a PNG of all its rows.
TEST(LargeImages, AnImageTooDeepForTheEditorConvertsToPng) {
    Folder f;
    const Picture tall = image(3, 65536);
    f.write("tall.pgm", gray_pgm(tall));
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                "' --convert tall.pgm tall.png 2>err.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << f.read("err.txt");
    fixture::PngImage png;
    ASSERT_TRUE(fixture::read_png((f / "tall.png").string(), png));
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 65536);
    EXPECT_TRUE(png.pixels == tall.gray);
}

// A print job of a wide image prints rows of the whole stride on both
// printers; --print-preview reads them back as one page that wide.
TEST(LargeImages, PrintJobsOfWideImagesHaveTheirWholeRows) {
    const int width = 4097;
    const Picture p = image(width, 8);
    struct Case {
        const char* printer;
        std::string setup;
        int page_width;
    } cases[] = {
        {"Epson", "", 4098},
        {"LaserJet", "menu Options Printer HP_LaserJet\n", 4104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        Folder f;
        f.write("IN.PCX", file_of("IN.PCX", p));
        const e2e::Result r = e2e::run(f,
                                       std::string(e2e::PAST_TITLE) + c.setup +
                                           "menu File Print Threshold\nkey Enter\nanswer yes\nwait\nexit\n",
                                       {"--max-width", std::to_string(width), "IN.PCX"});
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                    "' --print-preview LPT1.PRN page.png 2>err.txt >out.txt";
        ASSERT_EQ(std::system(command.c_str()), 0) << f.read("err.txt");
        fixture::PngImage page;
        ASSERT_TRUE(fixture::read_png((f / "page.png").string(), page));
        ASSERT_EQ(page.width, c.page_width);
        ASSERT_GE(page.height, 8);
        // A dot where the density passes the threshold of 128; black is 0.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < c.page_width; ++x) {
                const bool dot = x < width && 255 - p.at(x, y) > 128;
                ASSERT_EQ(page.pixels[size_t(y) * size_t(page.width) + size_t(x)] == 0, dot)
                    << x << "," << y;
            }
    }
}

// The histogram counts every pixel of a wide and of a deep image: the top
// label of the plot is the largest count.
TEST(LargeImages, HistogramCountsEveryPixelAtSize) {
    for (const Size& s : {Size{65535, 2}, Size{2, 65535}}) {
        SCOPED_TRACE(size_name(s));
        // Half the pixels 0, half 255.
        const Picture p = picture(s.width, s.depth, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
        Folder f;
        f.write("IN.PCX", file_of("IN.PCX", p));
        std::vector<std::string> options = options_for(s.width, s.depth);
        options.push_back("IN.PCX");
        const e2e::Result r = e2e::run(
            f, std::string(e2e::PAST_TITLE) + "menu Analyze Histogram Entire_Image\nanswer yes\nwait\n" +
                   "shot h.png\nkey Enter\nexit\n",
            options);
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        char label[16];
        std::snprintf(label, sizeof label, "%8lX", long(s.width) * s.depth / 2);
        EXPECT_TRUE(e2e::text_at(shot(f, "h.png"), 11, 4, label)) << label;
    }
}

TEST(LargeImages, TheLimitOptionsTakeOnlyTheirRanges) {
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {
        {{"--max-width", "0"}, 2},     {{"--max-width", "65536"}, 2}, {{"--max-width", "x"}, 2},
        {{"--max-width"}, 2},          {{"--memory", "4194304"}, 2},
    };
    for (const Case& c : cases) {
        Folder f;
        const e2e::Result r = e2e::run(f, "exit\n", c.args);
        EXPECT_EQ(r.exit_code, c.code) << c.args[0];
        EXPECT_NE(r.stderr_text.find("bad value for " + c.args[0]), std::string::npos)
            << r.stderr_text;
    }
}

}  // namespace
