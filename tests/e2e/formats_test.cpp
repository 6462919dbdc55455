// Images of other kinds as a user opens them: a PNG named on the command
// line, a 24-bit PCX picked in File > Load, a file that cannot be read named
// on standard error while the screen shows the program's own message.
#include <png.h>

#include <csetjmp>
#include <string>

#include "support/e2e.h"
#include "support/gray_files.h"
#include "support/gray_pcx.h"

namespace {

using e2e::gray_png;

using e2e::Folder;
using e2e::Picture;
using e2e::picture;

const std::string SAVE_ENTIRE = "menu File Save Image Entire_Image\nanswer yes\n";

const Picture P = picture(301, 40, [](int x, int y) { return (x * 3 + y * 7) & 255; });

// The picture as a 24-bit PCX: three equal planes per line.
std::string rgb_pcx(const Picture& p) {
    std::string s(128, '\0');
    auto word = [&](int at, int v) { s[size_t(at)] = char(v & 255), s[size_t(at) + 1] = char(v >> 8); };
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 8, s[65] = 3;
    word(8, p.width - 1), word(10, p.depth - 1), word(66, p.width);
    for (int y = 0; y < p.depth; ++y)
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < p.width; ++x) s += char(0xC1), s += char(p.at(x, y));
    return s;
}

Picture saved(const Folder& f, const std::string& name) {
    Picture p;
    EXPECT_TRUE(e2e::read_pcx(f.read(name), p)) << name;
    return p;
}

TEST(FormatsEndToEnd, APngNamedAtStartLoadsAndSavesAsTheSameGrays) {
    Folder f;
    f.write("photo.png", gray_png(P));
    const e2e::Result r =
        e2e::run(f, std::string(e2e::PAST_TITLE) + SAVE_ENTIRE + "type COPY\nkey Enter\nwait\nexit\n",
                 {"photo.png"});
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(saved(f, "COPY.PCX"), P);
}

TEST(FormatsEndToEnd, ATwentyFourBitPcxOpensFromTheFileList) {
    Folder f;
    f.write("RGB.PCX", rgb_pcx(P));
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) +
                                          "menu File Load Image New\nchoose RGB.PCX\nwait\n" +
                                          SAVE_ENTIRE + "type COPY\nkey Enter\nwait\nexit\n");
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "COPY.PCX"), P);
}

TEST(FormatsEndToEnd, AFileThatCannotBeLoadedIsNamedOnStandardError) {
    Folder f;
    std::string bad = rgb_pcx(P);
    bad[65] = 5;  // five planes
    f.write("bad.pcx", bad);
    const e2e::Result r = e2e::run(f, std::string(e2e::PAST_TITLE) + "shot error.png\nkey Esc\n", {"bad.pcx"});
    EXPECT_EQ(r.stderr_text, "quillora: bad.pcx: PCX images of 8 bits per pixel in 5 planes are not supported\n");
    e2e::Shot s;
    ASSERT_TRUE(e2e::read_shot(f / "error.png", s));
    EXPECT_TRUE(e2e::text_at(s, 3, 5, "ERROR - Not an 8-Bit Gray PCX Image"));
}

// A file dropped on the window loads as New: at once without an image,
// after the overwrite question with one (No keeps it), and from inside a
// menu, which it leaves as Esc would.
TEST(FormatsEndToEnd, ADroppedFileLoadsAsNewAfterTheOverwriteQuestion) {
    Folder f;
    const Picture Q = picture(120, 30, [](int x, int y) { return 255 - ((x + y) & 255); });
    f.write("first.png", gray_png(P));
    f.write("second.pcx", rgb_pcx(Q));
    const std::string script = std::string(e2e::PAST_TITLE) + "drop first.png\nidle 5\n" + SAVE_ENTIRE +
                               "type ONE\nkey Enter\nidle 5\n" +
                               // Inside File > Load, answered No: the image stays.
                               "click 24 8\nclick 24 8\ndrop second.pcx\nidle 5\nshot question.png\n" +
                               "click 84 8\nidle 5\n" + SAVE_ENTIRE + "type TWO\nkey Enter\nidle 5\n" +
                               // Answered Yes: the dropped image replaces it.
                               "drop second.pcx\nidle 5\nclick 28 8\nidle 5\n" + SAVE_ENTIRE +
                               "type THREE\nkey Enter\nwait\nexit\n";
    const e2e::Result r = e2e::run(f, script);
    EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(saved(f, "ONE.PCX"), P);
    e2e::Shot s;
    ASSERT_TRUE(e2e::read_shot(f / "question.png", s));
    EXPECT_TRUE(e2e::text_at(s, 4, 5, "Ok to Overwrite Current Image?"));
    EXPECT_EQ(saved(f, "TWO.PCX"), P);
    EXPECT_EQ(saved(f, "THREE.PCX"), Q);
}

}  // namespace
