// File > Print on both printers as a user runs it: the bytes written to the
// printer path, the pictures --print-preview makes of them, printer faults,
// Esc part-way, a job piped to a command, and the printer settings shown.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/bw_support.h"

namespace {

using e2e::Folder;

// 601 columns: a row stride of 602, which is not a multiple of 8. Density
// 200 lies at (6, 1) and 201 at (4, 2).
const bw::Picture FIXTURE = bw::picture(601, 13, [](int x, int y) { return (x * 7 + y * 13) & 255; });

struct Printer {
    const char* name;
    bool hp;
    int resolution_item;  // 0: the initial resolution
    int dpi;
    int epson_mode;  // the third byte of the Epson bit-image command
};
const Printer EPSON_72{"Epson 72", false, 0, 72, 0x05};
const Printer EPSON_240{"Epson 240", false, 5, 240, 0x03};
const Printer HP_300{"LaserJet 300", true, 4, 300, 0};
const Printer HP_75{"LaserJet 75", true, 0, 75, 0};

std::string setup(const Printer& p) {
    std::string s = p.hp ? bw::printer(2) : "";
    if (p.resolution_item) s += bw::resolution(p.resolution_item);
    return s;
}

constexpr int THRESHOLD = 200;

// File > Print > method; Threshold's slider moved by the keys from where it
// stands.
std::string print(int method, int from = 128, int to = THRESHOLD) {
    const char* names[] = {"Threshold", "Burkes_Dither", "Halftone_1", "Halftone_2", "Halftone_3"};
    std::string s = std::string("menu File Print ") + names[method - 1] + "\n";
    if (method == 1) {
        for (int i = from; i < to; ++i) s += "key Right\n";
        s += "key Enter\n";
    }
    return s;
}

// The dots each band row prints: stride columns, whole bands of 8 rows.
struct Dots {
    int stride = 0, rows = 0;
    std::vector<uint8_t> d;
    bool at(int x, int y) const { return d[size_t(y) * stride + x]; }
};

Dots expected_dots(const bw::Picture& p, int method, const bw::Curve& curve, int bands = -1,
                   int threshold = THRESHOLD) {
    const int rows = bands < 0 ? (p.depth + 7) / 8 * 8 : bands * 8;
    bw::Rows band_rows = bw::densities(p, rows + 1);
    if (method != 1) band_rows = bw::converted(band_rows, p.width, method, curve);
    Dots dots{band_rows.stride, rows, std::vector<uint8_t>(size_t(band_rows.stride) * rows)};
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < dots.stride; ++x) {
            const int v = band_rows.at(x, y);
            dots.d[size_t(y) * dots.stride + x] = method == 1 ? v > threshold : v == 255;
        }
    return dots;
}

std::string epson_stream(const Dots& dots, int mode) {
    std::string s = "\x1B@";
    for (int band = 0; band < dots.rows / 8; ++band) {
        s += "\x1B*";
        s += char(mode);
        s += char(dots.stride & 0xFF);
        s += char(dots.stride >> 8);
        for (int x = 0; x < dots.stride; ++x) {
            int column = 0;
            for (int k = 0; k < 8; ++k) column |= dots.at(x, band * 8 + k) << (7 - k);
            s += char(column);
        }
        s += "\r\r\x1BJ\x18";
    }
    return s + "\f";
}

std::string hp_stream(const Dots& dots, int dpi) {
    std::string s = "\x1B*t" + std::to_string(dpi) + "R\x1B*r0A";
    const int n = (dots.stride + 7) / 8;
    for (int y = 0; y < dots.rows; ++y) {
        s += "\x1B*b" + std::to_string(n) + "W";
        for (int k = 0; k < n; ++k) {
            int byte = 0;
            for (int b = 0; b < 8; ++b)
                if (8 * k + b < dots.stride) byte |= dots.at(8 * k + b, y) << (7 - b);
            s += char(byte);
        }
    }
    return s + "\x1B*rB\f";
}

// A 1-bit gray PNG: 1 where black, and the pHYs resolution in dots per inch.
struct Page {
    int width = 0, height = 0, dpi_x = 0, dpi_y = 0;
    std::vector<uint8_t> black;
};

bool read_page(const std::string& path, Page& page) {
    fixture::PngImage png;
    if (!fixture::read_png(path, png)) return false;
    page.width = png.width;
    page.height = png.height;
    page.dpi_x = int(png.resolution_x * 0.0254 + 0.5);
    page.dpi_y = int(png.resolution_y * 0.0254 + 0.5);
    for (uint8_t v : png.pixels) page.black.push_back(v == 0);
    const bool one_bit_gray = png.bit_depth == 1 && png.color_type == PNG_COLOR_TYPE_GRAY;
    return one_bit_gray && png.resolution_unit == PNG_RESOLUTION_METER;
}

int preview(const Folder& f, const std::string& job, const std::string& out) {
    const std::string command = "cd '" + f.path.string() + "' && '" QUILLORA_BINARY
                                "' --print-preview " + job + " " + out +
                                " >preview.txt 2>preview_err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrintEndToEnd : public ::testing::Test {
protected:
    Folder folder;
    bw::Curve curve;
    void SetUp() override {
        folder.write("A.PCX", bw::pcx_file(FIXTURE));
        folder.write("DITHER.PRT", curve.file());
    }
    bool message_shown(const std::string& shot) {
        e2e::Shot s;
        return e2e::read_shot(folder / shot, s) &&
               e2e::text_at(s, 3, 5, "ERROR - Printer Not Ready");
    }
};

TEST_F(PrintEndToEnd, EachMethodOnEachPrinterWritesItsStreamAndAPictureOfIt) {
    struct Case {
        Printer printer;
        int method;
    };
    std::vector<Case> cases;
    for (const Printer& p : {EPSON_72, HP_300})
        for (int method = 1; method <= 5; ++method) cases.push_back({p, method});
    cases.push_back({EPSON_240, 2});
    cases.push_back({HP_75, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer.name) + " method " + std::to_string(c.method));
        std::remove((folder / "JOB.PRN").c_str());
        e2e::Result r = e2e::run(folder, bw::LOAD + setup(c.printer) + print(c.method) + bw::YES +
                                             "wait\n" + bw::EXIT,
                                 {"--printer", "JOB.PRN"});
        ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
        const Dots dots = expected_dots(FIXTURE, c.method, curve);
        if (c.method == 1) {
            EXPECT_FALSE(dots.at(6, 1));  // 200 prints white
            EXPECT_TRUE(dots.at(4, 2));   // 201 black
        }
        const std::string want = c.printer.hp ? hp_stream(dots, c.printer.dpi)
                                              : epson_stream(dots, c.printer.epson_mode);
        const std::string got = folder.read("JOB.PRN");
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < want.size(); ++k) ASSERT_EQ(got[k], want[k]) << "byte " << k;

        ASSERT_EQ(preview(folder, "JOB.PRN", "PAGE.png"), 0) << folder.read("preview_err.txt");
        Page page;
        ASSERT_TRUE(read_page((folder / "PAGE.png").string(), page));
        EXPECT_FALSE(folder.exists("PAGE-2.png"));
        const int width = c.printer.hp ? (dots.stride + 7) / 8 * 8 : dots.stride;
        ASSERT_EQ(page.width, width);
        ASSERT_EQ(page.height, dots.rows);
        EXPECT_EQ(page.dpi_x, c.printer.dpi);
        EXPECT_EQ(page.dpi_y, c.printer.hp ? c.printer.dpi : 72);
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                ASSERT_EQ(page.black[size_t(y) * width + x], x < dots.stride && dots.at(x, y))
                    << x << "," << y;
    }
}

// Two jobs appended to one file are two pages; a stream cut short keeps the
// pages it completed and ends with an error naming where it stopped.
TEST_F(PrintEndToEnd, PreviewWritesEachPageAndStopsAtATruncatedOne) {
    const Dots dots = expected_dots(FIXTURE, 3, curve);
    const std::string job = epson_stream(dots, 5);
    folder.write("TWO.PRN", job + job);
    ASSERT_EQ(preview(folder, "TWO.PRN", "P.png"), 0) << folder.read("preview_err.txt");
    EXPECT_TRUE(folder.exists("P.png"));
    EXPECT_TRUE(folder.exists("P-2.png"));
    folder.write("CUT.PRN", job + job.substr(0, 100));
    EXPECT_EQ(preview(folder, "CUT.PRN", "C.png"), 1);
    EXPECT_TRUE(folder.exists("C.png"));
    EXPECT_FALSE(folder.exists("C-2.png"));
    EXPECT_NE(folder.read("preview_err.txt").find("CUT.PRN: offset " + std::to_string(job.size() + 2)),
              std::string::npos)
        << folder.read("preview_err.txt");
}

TEST_F(PrintEndToEnd, EscBetweenBandsStillEndsTheStream) {
    const bw::Picture deep = bw::picture(37, 40, [](int x, int y) { return (x * 5 + y * 3) & 255; });
    folder.write("A.PCX", bw::pcx_file(deep));
    // The first two bands' polls bring nothing, the third one the Esc.
    e2e::Result r = e2e::run(folder, bw::LOAD + print(3) + bw::YES + "idle 2\nkey Esc\nwait\n" + bw::EXIT,
                             {"--printer", "JOB.PRN"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(folder.read("JOB.PRN"), epson_stream(expected_dots(deep, 3, curve, 2), 5));
}

// The threshold belongs to Threshold prints only: at 255 it prints nothing,
// and the halftone printed after it still prints its black dots.
TEST_F(PrintEndToEnd, AThresholdOf255LeavesLaterPrintsAlone) {
    e2e::Result r = e2e::run(folder, bw::LOAD + print(1, 128, 255) + bw::YES + "wait\n" +
                                         print(3) + bw::YES + "wait\n" + bw::EXIT,
                             {"--printer", "JOB.PRN"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    const Dots none = expected_dots(FIXTURE, 1, curve, -1, 255);
    for (uint8_t d : none.d) ASSERT_EQ(d, 0);
    EXPECT_EQ(folder.read("JOB.PRN"),
              epson_stream(none, 5) + epson_stream(expected_dots(FIXTURE, 3, curve), 5));
}

TEST_F(PrintEndToEnd, AJobPipedToACommandReachesIt) {
    e2e::Result r = e2e::run(folder, bw::LOAD + setup(HP_300) + print(4) + bw::YES + "wait\n" + bw::EXIT,
                             {"--printer", "|cat > PIPED.PRN"});
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    EXPECT_EQ(folder.read("PIPED.PRN"), hp_stream(expected_dots(FIXTURE, 4, curve), 300));
}

// Every fault ends the job with the message and the run goes on to a normal
// exit: nothing hangs.
TEST_F(PrintEndToEnd, PrinterFaultsEndTheJobWithTheMessage) {
    ::mkfifo((folder / "UNREAD").c_str(), 0600);
    ::mkfifo((folder / "STUCK").c_str(), 0600);
    // A reader that holds the FIFO open but never reads: the writes fill it
    // and then make no progress.
    const int reader = ::open((folder / "STUCK").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The stuck FIFO needs a job larger than a pipe holds.
    const bw::Picture wide = bw::picture(2000, 600, [](int x, int y) { return (x + y) & 255; });
    ::setenv("QUILLORA_PRINTER_TIMEOUT_MS", "200", 1);
    struct Case {
        std::string path;
        bool at_open;  // refused before the Yes/No question
        bool large;
    };
    for (const Case& c : {Case{"/nonexistent-folder/LPT1.PRN", true, false}, Case{".", true, false},
                          Case{"UNREAD", true, false}, Case{"STUCK", false, true},
                          Case{"|exit 3", false, false},
                          Case{"|cat > /nonexistent-folder/X", false, false}}) {
        SCOPED_TRACE(c.path);
        folder.write("A.PCX", bw::pcx_file(c.large ? wide : FIXTURE));
        std::remove((folder / "message.png").c_str());
        e2e::Result r = e2e::run(folder, bw::LOAD + print(3) + (c.at_open ? "" : bw::YES) +
                                             "wait\nshot message.png\nkey Enter\n" + bw::EXIT,
                                 {"--printer", c.path});
        EXPECT_EQ(r.exit_code, 0) << r.stderr_text;
        EXPECT_TRUE(message_shown("message.png"));
    }
    ::unsetenv("QUILLORA_PRINTER_TIMEOUT_MS");
    ::close(reader);
}

TEST_F(PrintEndToEnd, TheChosenPrinterIsLabelledAndShownOnTheStatusScreen) {
    e2e::Result r = e2e::run(folder, std::string(e2e::PAST_TITLE) + bw::printer(2) +
                                         "menu Options Printer_Res\nshot res.png\nmenu 150\n"
                                         "menu Status\nshot status.png\nkey Esc\n" + bw::EXIT);
    ASSERT_EQ(r.exit_code, 0) << r.stderr_text;
    e2e::Shot res, status;
    ASSERT_TRUE(e2e::read_shot(folder / "res.png", res));
    ASSERT_TRUE(e2e::read_shot(folder / "status.png", status));
    // Menu lines are drawn dark on light: swap the two to compare as text.
    for (auto& p : res.pixels) p = p == 15 ? 0 : p == 0 ? 15 : p;
    // The label block starts at x 512 with the text two cells in.
    EXPECT_TRUE(e2e::text_at(res, 1, 67, "[HP_LaserJet]"));
    EXPECT_TRUE(e2e::text_at(res, 1, 3, "75  100  150  300  [Dots/Inch]"));
    EXPECT_TRUE(e2e::text_at(status, 17, 5, "Printer Selected     : HP_LaserJet"));
    EXPECT_TRUE(e2e::text_at(status, 18, 5, "Printer Resolution   : 150 DPI"));
}

}  // namespace
