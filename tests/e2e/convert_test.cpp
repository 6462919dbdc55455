// quillora --convert IN OUT, run as a batch user runs it: in a folder without
// default files, no window; round trips, each output kind, and failures that
// say why on one line and leave an existing OUT alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/e2e.h"
#include "e2e/gray_fixture.h"
#include "support/gray_files.h"
#include "support/gray_pcx.h"
#include "support/pcx_file.h"
#include "support/png_file.h"

namespace {

using e2e::Folder;
using e2e::Picture;
using e2e::picture;
namespace fs = std::filesystem;

// Runs the built program's --convert as a child process in a scratch folder and checks its exit
// code, its error text and the files it leaves. Each test writes its inputs into a Folder, calls
// convert(), then decodes the output with the reader for its format and compares pixels. Names are
// relative to that folder, and err.txt there is overwritten by each run, so convert() reads it
// back at once into the Outcome.
struct Outcome {
    int code = -1;
    std::string err;
};

// quillora --convert IN OUT [extra], with environment settings env before it
// and its standard input and output redirected as the shell text says.
Outcome convert(const Folder& f, const std::string& in, const std::string& out, const std::string& extra = "",
                const std::string& env = "", const std::string& redirect = "</dev/null") {
    const std::string command = "cd '" + f.path.string() + "' && " + env + " '" QUILLORA_BINARY "' --convert '" +
                                in + "' '" + out + "' " + extra + " 2>err.txt " + redirect;
    const int status = std::system(command.c_str());
    return Outcome{WIFEXITED(status) ? WEXITSTATUS(status) : -1, f.read("err.txt")};
}

// The start of an 8-bit gray interlaced PNG of width x depth pixels: the
// signature, the header, a few bytes of image data and the end.
std::string interlaced_png_header(uint32_t width, uint32_t depth) {
    auto chunk = [](const std::string& type, const std::string& body) {
        auto be = [](uint32_t v) {
            return std::string{char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)};
        };
        const std::string typed = type + body;
        return be(uint32_t(body.size())) + typed +
               be(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    };
    std::string ihdr(13, '\0');
    for (int k = 0; k < 4; ++k) ihdr[size_t(k)] = char(width >> (24 - 8 * k)), ihdr[4 + size_t(k)] = char(depth >> (24 - 8 * k));
    ihdr[8] = 8, ihdr[12] = 1;  // 8 bits of gray, Adam7
    const std::string rows(100, '\0');
    std::string data(200, '\0');
    uLongf size = uLongf(data.size());
    compress(reinterpret_cast<Bytef*>(data.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
             uLong(rows.size()));
    data.resize(size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", data) + chunk("IEND", "");
}

// An 8-bit PCX whose lines are shorter than its width (the last pixels of
// each row keep the row before's) and whose palette is not a gray ramp.
std::string short_line_pcx(int width, int depth, int line) {
    fixture::FileSpec layout;
    layout.x_max = uint16_t(width - 1);
    layout.y_max = uint16_t(depth - 1);
    layout.bytes_per_line = uint16_t(line);
    for (int y = 0; y < depth; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(line));
        for (int x = 0; x < line; ++x) row[size_t(x)] = uint8_t(x * 37 + y * 11);
        layout.rows.push_back(row);
    }
    for (int k = 0; k < 768; ++k) layout.palette[size_t(k)] = uint8_t(k * 7 + (k % 3) * 50);
    return fixture::file_bytes(layout);
}

// A 4-bit PCX (one plane, two pixels a byte, the header's 16 colours).
std::string four_bit_pcx(int width, int depth) {
    std::string s(128, '\0');
    const int line = ((width + 1) / 2 + 1) & ~1;
    s[0] = 10, s[1] = 5, s[2] = 1, s[3] = 4, s[65] = 1;
    s[8] = char((width - 1) & 255), s[9] = char((width - 1) >> 8);
    s[10] = char((depth - 1) & 255), s[11] = char((depth - 1) >> 8);
    s[66] = char(line);
    for (int k = 0; k < 48; ++k) s[16 + size_t(k)] = char(k * 5);
    for (int y = 0; y < depth; ++y)
        for (int b = 0; b < line; ++b) s += char(0xC1), s += char((b * 3 + y) & 0xFF);
    return s;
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
    f.write("junk.png", "\x89PNG\r\n\x1a\nnot really");
    // Rows that end half-way: the output is begun before the read fails.
    const std::string whole = e2e::gray_pcx_file(P);
    f.write("cut.pcx", whole.substr(0, 128 + (whole.size() - 128 - 769) / 2));
    f.write("cut.pgm", e2e::gray_pgm(P).substr(0, 400));
    f.write("huge.pgm", "P5\n1000001 1\n255\n");
    fs::create_directories(f / "folder.png");
    for (const char* name : {"old.png", "old.pcx", "old.pgm"}) f.write(name, "keep me");
    struct Case {
        const char* in;
        const char* out;
        std::string said;
        std::string extra = "", env = "";
    } cases[] = {
        {"missing.pcx", "old.png", "quillora: missing.pcx: no such file, or not a plain file\n"},
        {"junk.png", "old.png", "quillora: junk.png: "},
        {"cut.pcx", "old.pcx", "quillora: cut.pcx: "},
        {"cut.pgm", "old.png", "quillora: cut.pgm: the image data ends or breaks off in row 11 of 23\n"},
        {"huge.pgm", "old.png", "quillora: huge.pgm: 1000001 pixels wide, more than 1000000\n"},
        {"in.pcx", "out.jpg", "quillora: out.jpg: the name must end in .pcx, .png or .pgm\n"},
        {"in.pcx", ".pcx", "quillora: .pcx: no name before .pcx\n"},
        {"in.pcx", "sub/.PNG", "quillora: sub/.PNG: no name before .PNG\n"},
        {"in.pcx", "old.png", "quillora: old.png: the name ends in .png but --to says pgm\n", "--to pgm"},
        {"in.pcx", "-", "quillora: standard output: needs --to pgm, png or pcx\n"},
        {"in.pcx", "no/such/folder/out.png", "quillora: no/such/folder/out.png: No such file or directory\n"},
        {"in.pcx", "folder.png", "quillora: folder.png: is a folder\n"},
        {"in.pcx", "old.pgm", "quillora: old.pgm: Input/output error\n", "", "QUILLORA_SAVE_FAULT=write:1"},
        {"in.pcx", "old.pcx", "quillora: old.pcx: ", "", "QUILLORA_SAVE_FAULT=sync:1"},
        {".", "old.png", "quillora: .: no such file, or not a plain file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
        const Outcome r = convert(f, c.in, c.out, c.extra, c.env);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.rfind(c.said, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const char* name : {"old.png", "old.pcx", "old.pgm"}) EXPECT_EQ(f.read(name), "keep me") << name;
    }
    for (const auto& entry : fs::directory_iterator(f.path))
        EXPECT_EQ(entry.path().filename().string().rfind(".quillora-save", 0), std::string::npos) << entry.path();
    EXPECT_FALSE(f.exists("out.jpg"));
    EXPECT_FALSE(f.exists(".pcx"));
    EXPECT_FALSE(f.exists("sub"));
}

// The file --convert writes is the file the editor saves after loading the
// same image: the rows stream past the store, through the same readers,
// with one thread and with several.
TEST(ConvertEndToEnd, WritesWhatTheEditorSaves) {
    const Picture q = picture(123, 45, [](int x, int y) { return (x * 5 + y * 9 + x * y / 7) & 255; });
    const Picture tall = picture(333, 1500, [](int x, int y) { return (x * 131 + y * 71 + (x ^ y)) & 255; });
    const struct {
        const char* name;
        std::string bytes;
    } inputs[] = {
        {"GRAY.PNG", e2e::gray_png(q, false, false)},
        {"INTER.PNG", e2e::gray_png(q, true, true)},
        {"SHORT.PCX", short_line_pcx(50, 30, 36)},
        {"FOUR.PCX", four_bit_pcx(61, 9)},
        // Taller than four groups of rows in flight.
        {"TALL.PCX", e2e::gray_pcx_file(tall)},
        {"RAW.PGM", e2e::gray_pgm(q)},
    };
    for (const auto& in : inputs) {
        Folder f;
        f.write(in.name, in.bytes);
        const e2e::Result saved = e2e::run(f, grayfix::save_image("SAVED") + "exit\n", {in.name});
        ASSERT_EQ(saved.exit_code, 0) << in.name << ": " << saved.stderr_text;
        const std::string expected = f.read("SAVED.PCX");
        ASSERT_FALSE(expected.empty()) << in.name;
        for (const char* threads : {"QUILLORA_THREADS=1", "QUILLORA_THREADS=4"}) {
            SCOPED_TRACE(std::string(in.name) + " " + threads);
            const Outcome r = convert(f, in.name, "c.pcx", "", threads);
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_TRUE(f.read("c.pcx") == expected);
        }
        if (std::string(in.name) == "TALL.PCX") {
            // Row for row, not only as the editor's writer has it.
            Picture back;
            ASSERT_TRUE(e2e::read_pcx(f.read("c.pcx"), back));
            EXPECT_TRUE(back == tall);
        }
    }
}

// "-" is standard input or output, and a pipe is not a file: a PCX, whose
// palette is at its end, is read whole; the others stream.
TEST(ConvertEndToEnd, StandardInputAndOutputGiveTheFilesBytes) {
    Folder f(false);
    f.write("in.pcx", e2e::gray_pcx_file(P));
    f.write("in.png", e2e::gray_png(P, true, false));
    f.write("in.pgm", e2e::gray_pgm(P));
    f.write("four.pcx", four_bit_pcx(20, 7));
    for (const char* in : {"in.pcx", "in.png", "in.pgm", "four.pcx"})
        for (const char* kind : {"pcx", "png", "pgm"}) {
            SCOPED_TRACE(std::string(in) + " to " + kind);
            const std::string file = std::string("file.") + kind;
            ASSERT_EQ(convert(f, in, file).code, 0);
            Outcome r = convert(f, "-", "-", std::string("--to ") + kind, "cat '" + std::string(in) + "' |",
                                ">piped.out");
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_TRUE(f.read("piped.out") == f.read(file));
            r = convert(f, "-", std::string("named.") + kind, "", "", std::string("<") + in);
            EXPECT_EQ(r.code, 0) << r.err;
            EXPECT_TRUE(f.read(std::string("named.") + kind) == f.read(file));
        }
}

// No limit but the formats': any depth and width a PNG or PGM holds, PCX up
// to the 65535 x 65535 its header can say, refused beyond with nothing
// written.
TEST(ConvertEndToEnd, SizesPastTheEditorsLimits) {
    const struct {
        int width, depth;
        const char* out;
        bool written;
        const char* in = "in.pgm";
    } cases[] = {
        {3, 65536, "deep.png", true},  {3, 65536, "deep.pgm", true},  {3, 65536, "deep.pcx", false},
        {2, 65535, "deep.pcx", true},  {70000, 2, "wide.png", true},  {70000, 2, "wide.pcx", false},
        {65535, 20, "wide.pcx", true}, {2049, 3, "wide.pcx", true},
        // Held whole until its last pass, every row of it.
        {3, 70000, "deep.pgm", true, "interlaced.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth) + " from " + c.in + " to " + c.out);
        Folder f(false);
        const Picture p = picture(c.width, c.depth, [](int x, int y) { return (x * 7 + y * 3 + (y >> 8)) & 255; });
        f.write("in.pgm", e2e::gray_pgm(p));
        if (std::string(c.in) == "interlaced.png") f.write(c.in, e2e::gray_png(p, false, true));
        const Outcome r = convert(f, c.in, c.out);
        if (!c.written) {
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, std::string("quillora: ") + c.out + ": a PCX file holds at most 65535 x 65535 pixels, " +
                                 "and the image is " + std::to_string(c.width) + " x " + std::to_string(c.depth) +
                                 "; write a .png or .pgm\n");
            EXPECT_FALSE(f.exists(c.out));
            continue;
        }
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string out = c.out;
        Picture back;
        if (out.ends_with(".png")) {
            fixture::PngImage png;
            ASSERT_TRUE(fixture::read_png((f / out).string(), png));
            back = Picture{png.width, png.height, png.pixels};
        } else if (out.ends_with(".pcx")) {
            ASSERT_TRUE(e2e::read_pcx(f.read(out), back));
        } else {
            EXPECT_TRUE(f.read(out) == f.read("in.pgm"));
            continue;
        }
        EXPECT_EQ(back.width, p.width);
        EXPECT_EQ(back.depth, p.depth);
        EXPECT_TRUE(back == p);
    }
}

// An image with no pixels is refused about IN, and nothing is written:
// a file no reader takes would be worse than none.
TEST(ConvertEndToEnd, AnImageWithNoPixelsIsRefused) {
    auto empty_window = [](uint16_t x_min, uint16_t x_max, uint16_t y_min, uint16_t y_max) {
        fixture::FileSpec layout;
        layout.x_min = x_min, layout.x_max = x_max, layout.y_min = y_min, layout.y_max = y_max;
        layout.bytes_per_line = 4;
        layout.rows.assign(4, std::vector<uint8_t>(4, 9));
        return fixture::file_bytes(layout);
    };
    const struct {
        std::string file;
        const char* said;
    } cases[] = {
        {empty_window(5, 4, 0, 3), "the image has no pixels (width 0)"},
        {empty_window(0, 3, 6, 5), "the image has no pixels (depth 0)"},
        {empty_window(9, 2, 0, 3), "the header's image window (9, 0) to (2, 3) is empty"},
        {empty_window(0, 3, 9, 2), "the header's image window (0, 9) to (3, 2) is empty"},
    };
    for (const auto& c : cases)
        for (const char* out : {"old.pgm", "old.png", "old.pcx", "new.pgm"}) {
            SCOPED_TRACE(std::string(c.said) + " to " + out);
            Folder f(false);
            f.write("IN.PCX", c.file);
            if (std::string(out).starts_with("old")) f.write(out, "keep me");
            const Outcome r = convert(f, "IN.PCX", out);
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, std::string("quillora: IN.PCX: ") + c.said + "\n");
            if (std::string(out).starts_with("old"))
                EXPECT_EQ(f.read(out), "keep me");
            else
                EXPECT_FALSE(f.exists(out));
        }
}

// The rows go from the reader to the writer without the store: the peak
// memory stays a few megabytes whatever the image's size. Each input is
// 160 MB of pixels, cheap to make: a PGM generated into a pipe, and a PCX of
// long runs.
TEST(ConvertEndToEnd, StreamingStaysWithinAFewMegabytes) {
    constexpr int W = 8000, D = 20000;
    Folder f(false);
    fixture::FileSpec layout;
    layout.x_max = W - 1, layout.y_max = D - 1, layout.bytes_per_line = W;
    std::string pcx = fixture::header_bytes(layout);
    for (int y = 0; y < D; ++y) {
        for (int x = 0; x + 63 <= W; x += 63) pcx += char(0xFF), pcx += char(y & 255);
        for (int x = W - W % 63; x < W; ++x) pcx += char(0xC1), pcx += char(x & 255);
    }
    pcx += char(12);
    pcx += std::string(reinterpret_cast<const char*>(fixture::gray_ramp().data()), 768);
    f.write("big.pcx", pcx);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer's shadow and its own allocator come on top.
    constexpr long LIMIT_KB = 96 * 1024;
#else
    constexpr long LIMIT_KB = 48 * 1024;
#endif
    // A short interlaced PNG that claims 12 000 x 12 000 pixels: held whole,
    // but only as far as its data goes.
    f.write("claims.png", interlaced_png_header(12000, 12000));
    const struct {
        const char* in;
        const char* to;
        int code = 0;
    } cases[] = {{"-", "pcx"}, {"-", "png"}, {"big.pcx", "pgm"}, {"big.pcx", "pcx"}, {"claims.png", "pgm", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in) + " to " + c.to);
        int feed[2];
        ASSERT_EQ(::pipe(feed), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(feed[0], 0);
            ::close(feed[0]);
            ::close(feed[1]);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (::chdir(f.path.c_str()) != 0) ::_exit(99);
            ::execl(QUILLORA_BINARY, QUILLORA_BINARY, "--convert", c.in, "-", "--to", c.to, nullptr);
            ::_exit(98);
        }
        ::close(feed[0]);
        if (std::string(c.in) == "-") {
            const std::string header = "P5\n" + std::to_string(W) + " " + std::to_string(D) + "\n255\n";
            bool fed = ::write(feed[1], header.data(), header.size()) == ssize_t(header.size());
            std::string row(W, '\0');
            for (int y = 0; y < D && fed; ++y) {
                for (int x = 0; x < W; ++x) row[size_t(x)] = char((x / 16 + y) & 255);
                fed = ::write(feed[1], row.data(), row.size()) == ssize_t(row.size());
            }
            EXPECT_TRUE(fed);
        }
        ::close(feed[1]);
        int status = 0;
        struct rusage usage {};
        ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        EXPECT_LE(usage.ru_maxrss, LIMIT_KB);
        std::printf("peak %ld KB converting %s to %s\n", usage.ru_maxrss, c.in, c.to);
    }
}

}  // namespace
