// quillora --convert IN OUT, run as a batch user runs it: in a folder without
// default files, no window; round trips, each output kind, and failures that
// say why on one line and leave an existing OUT alone.
#include <sys/wait.h>

#include <string>

#include "support/e2e.h"
#include "support/gray_pcx.h"
#include "support/png_file.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::picture;

// Runs the built program's --convert as a child process in a scratch folder and checks its exit
// code, its error text and the files it leaves. Each test writes its inputs into a Folder, calls
// convert(), then decodes the output with the reader for its format and compares pixels. Names are
// relative to that folder, and err.txt there is overwritten by each run, so convert() reads it
// back at once into the Outcome.
struct Outcome {
    int code = -1;
    std::string err;
};

Outcome convert(const Folder& f, const std::string& in, const std::string& out) {
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY "' --convert '" + in +
                                "' '" + out + "' 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    // A child that did not exit normally, such as one ended by a signal, gives -1, which matches
    // neither the 0 nor the 1 the tests expect.
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, f.read("err.txt")};
}

const Picture P = picture(37, 23, [](int x, int y) { return (x * 11 + y * 5 + x * y) & 255; });

Picture png_picture(const Folder& f, const std::string& name) {
    fixture::PngImage png;
    EXPECT_TRUE(fixture::read_png((f / name).string(), png)) << name;
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(png.bit_depth, 8);
    return Picture{png.width, png.height, png.pixels};
}

Picture pgm_picture(const Folder& f, const std::string& name) {
    const std::string s = f.read(name);
    int w = 0, h = 0, max = 0, used = 0;
    // %n is not counted in the result, so 3 means both sizes and the maximum were read. A bad
    // header gives an empty Picture, which fails the caller's comparison.
    if (std::sscanf(s.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return {};
    // One whitespace byte ends the header: in "P5\n37 23\n255\n" used is 12 and the pixels start
    // at 13.
    return Picture{w, h, std::vector<uint8_t>(s.begin() + used + 1, s.end())};
}

Picture pcx_picture(const Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(e2e::read_pcx(f.read(name), p)) << name;
    return p;
}

TEST(ConvertEndToEnd, RoundTripsThroughEachKindExactlyWithoutDefaultFiles) {
    Folder f(false);
    f.write("in.pcx", e2e::gray_pcx_file(P));
    // Order matters: each step reads the file the step before it wrote. The endings also vary in
    // case.
    const char* steps[][2] = {{"in.pcx", "a.png"}, {"a.png", "b.PCX"}, {"b.PCX", "c.pgm"}, {"c.pgm", "d.Pcx"}};
    for (const auto& step : steps) {
        const Outcome r = convert(f, step[0], step[1]);
        EXPECT_EQ(r.code, 0) << step[0] << " -> " << step[1] << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(png_picture(f, "a.png"), P);
    EXPECT_EQ(pcx_picture(f, "b.PCX"), P);
    EXPECT_EQ(pgm_picture(f, "c.pgm"), P);
    EXPECT_EQ(f.read("d.Pcx"), f.read("b.PCX"));
    EXPECT_FALSE(f.exists("DEFAULT.MAP"));
}

TEST(ConvertEndToEnd, ColourBecomesTheGrayTheEditorShows) {
    Folder f(false);
    // A 24-bit PCX, one colour per column: (x * 7, 255 - x, x * x).
    std::string s(128, '\0');
    // The PCX header stores last coordinates, so 9 and 1 mean 10 columns by 2 rows, in 3 planes of
    // 10 bytes per line.
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 8, s[8] = 9, s[10] = 1, s[65] = 3, s[66] = 10;
    for (int y = 0; y < 2; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < 10; ++x) {
                const int v = plane == 0 ? x * 7 : plane == 1 ? 255 - x : x * x;
                // A byte of 0xC0 or more would be read as a run count, so each value, 255
                // included, follows a run length of one.
                s += char(0xC1), s += char(v);
            }
    f.write("rgb.pcx", s);
    ASSERT_EQ(convert(f, "rgb.pcx", "gray.pgm").code, 0);
    const Picture g = pgm_picture(f, "gray.pgm");
    ASSERT_EQ(g.width, 10);
    ASSERT_EQ(g.depth, 2);
    for (int x = 0; x < 10; ++x) {
        // Each product is rounded to float before the sum, which is then cut, not rounded: x = 9
        // gives 18.9 + 145.14 + 8.91 = 172.95, so 172.
        const double sum = double(float(0.3 * (x * 7))) + double(float(0.59 * (255 - x))) + double(float(0.11 * (x * x)));
        EXPECT_EQ(g.at(x, 1), int(sum)) << x;
    }
}

TEST(ConvertEndToEnd, FailuresSayWhyOnOneLineAndKeepTheOldFile) {
    Folder f(false);
    f.write("in.pcx", e2e::gray_pcx_file(P));
    // The PNG signature is valid but no chunk follows, so checking the signature alone would not
    // reject it.
    f.write("junk.png", "\x89PNG\r\n\x1a\nnot really");
    f.write("old.png", "keep me");
    struct Case {
        const char* in;
        const char* out;
        std::string said;
    } cases[] = {
        {"missing.pcx", "old.png", "quillora: missing.pcx: no such file, or not a plain file\n"},
        {"junk.png", "old.png", "quillora: junk.png: "},
        {"in.pcx", "out.jpg", "quillora: out.jpg: the name must end in .pcx, .png or .pgm\n"},
        {"in.pcx", "no/such/folder/out.png", "quillora: no/such/folder/out.png: could not be written\n"},
        {".", "old.png", "quillora: .: no such file, or not a plain file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
        const Outcome r = convert(f, c.in, c.out);
        EXPECT_EQ(r.code, 1);
        // Only the start is compared, since the junk.png case leaves its reason open; the newline
        // count then holds the message to one line.
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(f.read("old.png"), "keep me");
    }
    EXPECT_FALSE(f.exists("out.jpg"));
}

}  // namespace
