// --print-preview given what no print of this program makes: folders,
// devices, FIFOs and oversized files as the job; links, FIFOs and devices as
// the picture; a job stopped before its first band; a page too large to show.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/bw_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::Folder;

struct Outcome {
    int exit_code = -1;
    std::string out, err;
};

Outcome preview(const Folder& f, const std::string& job, const std::string& picture) {
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                "' --print-preview '" + job + "' '" + picture +
                                "' >preview.txt 2>preview_err.txt </dev/null";
    const int status = std::system(command.c_str());
    Outcome o;
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = f.read("preview.txt");
    o.err = f.read("preview_err.txt");
    return o;
}

// The size a PNG file gives in its header (0 x 0 when it is no PNG).
void png_size(const fs::path& path, uint32_t& width, uint32_t& height) {
    width = height = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

// One band of `columns` dots wide (every dot printed), then `bands` - 1
// bands of one column each, one below the other.
std::string tall_job(uint32_t columns, uint32_t bands) {
    std::string s = "\x1B@\x1B*\x05";
    s += char(columns & 0xFF), s += char(columns >> 8);
    s += std::string(columns, '\xFF') + "\r\x1BJ\x18";
    for (uint32_t b = 1; b < bands; ++b) s += std::string("\x1B*\x05\x01\0\x01\r\x1BJ\x18", 10);
    return s + "\f";
}

const std::string ONE_PAGE = std::string("\x1B@\x1B*\x05\x02\0\x81\x18\r\x1BJ\x18\f", 14);

TEST(PreviewHostile, AJobThatIsNoRegularFileOrTooLongIsRefused) {
    Folder f;
    fs::create_directory(f / "FOLDER");
    ASSERT_EQ(::mkfifo((f / "FIFO").c_str(), 0600), 0);
    {
        // Sparse: a file one byte longer than the limit, without the disk.
        std::FILE* big = std::fopen((f / "BIG.PRN").c_str(), "wb");
        ASSERT_TRUE(big);
        ASSERT_EQ(::ftruncate(::fileno(big), off_t(64ll << 20) + 1), 0);
        std::fclose(big);
    }
    struct Case {
        std::string job, message;
    };
    const Case cases[] = {
        {"FOLDER", "quillora: FOLDER: not a regular file\n"},
        {"/dev/zero", "quillora: /dev/zero: not a regular file\n"},
        {"FIFO", "quillora: FIFO: not a regular file\n"},
        {"BIG.PRN", "quillora: BIG.PRN: more than 67108864 bytes of printer data\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        const Outcome o = preview(f, c.job, "P.png");
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(o.err, c.message);
        EXPECT_FALSE(f.exists("P.png"));
    }
}

// Esc at the first band still ends the job properly: the printer reset and
// a form feed. That job is well formed; it printed nothing.
TEST(PreviewHostile, AJobStoppedAtItsFirstBandWritesNoPageAndSucceeds) {
    Folder f;
    f.write("A.PCX", bw::pcx_file(bw::picture(40, 30, [](int x, int y) { return (x * y) & 255; })));
    const std::string print = bw::item(1) + bw::item(3) + bw::item(3) + bw::YES;
    const e2e::Result r =
        e2e::run(f, bw::LOAD + print + "key Esc\nidle 5\n" + bw::EXIT, {"--printer", "JOB.PRN"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    ASSERT_EQ(f.read("JOB.PRN"), "\x1B@\f");
    const Outcome o = preview(f, "JOB.PRN", "P.png");
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.out, "JOB.PRN: no page was printed in this job\n");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(f.exists("P.png"));
}

// A link is followed: the file it names, in its own folder, becomes the
// page, and the link stays. What is no regular file is left alone.
TEST(PreviewHostile, ThePictureFollowsLinksAndRefusesWhatIsNoFile) {
    Folder f;
    f.write("JOB.PRN", ONE_PAGE);
    fs::create_directory(f / "other");
    f.write("other/REAL.png", "old");
    fs::create_symlink("other/REAL.png", f / "LINK.png");
    Outcome o = preview(f, "JOB.PRN", "LINK.png");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(f / "LINK.png"));
    uint32_t w, h;
    png_size(f / "other/REAL.png", w, h);
    EXPECT_EQ(w, 2u);
    EXPECT_EQ(h, 8u);
    for (const auto& entry : fs::directory_iterator(f / "other"))
        EXPECT_EQ(entry.path().filename(), "REAL.png");  // no temporary left

    ASSERT_EQ(::mkfifo((f / "FIFO.png").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", f / "NULL.png");
    fs::create_symlink("other/NONE.png", f / "DANGLING.png");
    struct Case {
        std::string name, message;
    };
    for (const Case& c : {Case{"FIFO.png", "quillora: FIFO.png: not a regular file\n"},
                          Case{"NULL.png", "quillora: NULL.png: not a regular file\n"},
                          Case{"DANGLING.png", "quillora: cannot write DANGLING.png\n"}}) {
        SCOPED_TRACE(c.name);
        o = preview(f, "JOB.PRN", c.name);
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(o.err, c.message);
    }
    EXPECT_TRUE(fs::is_fifo(f / "FIFO.png"));
    EXPECT_TRUE(fs::is_symlink(f / "NULL.png"));
    EXPECT_FALSE(fs::exists(f / "other/NONE.png"));
}

// One wide band and then thousands of one-column bands: a tall page written
// row by row. A page past 200 000 dot rows is refused before any of it is
// written.
TEST(PreviewHostile, TallPagesAreWrittenAndTooTallOnesRefused) {
    Folder f;
    f.write("TALL.PRN", tall_job(20000, 4000));
    Outcome o = preview(f, "TALL.PRN", "T.png");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    uint32_t w, h;
    png_size(f / "T.png", w, h);
    EXPECT_EQ(w, 20000u);
    EXPECT_EQ(h, 32000u);

    f.write("HUGE.PRN", tall_job(1, 200000 / 8 + 1));
    o = preview(f, "HUGE.PRN", "H.png");
    EXPECT_EQ(o.exit_code, 1);
    EXPECT_NE(o.err.find("the page grows larger than 65536 x 200000 dots"), std::string::npos)
        << o.err;
    EXPECT_FALSE(f.exists("H.png"));
}

}  // namespace
