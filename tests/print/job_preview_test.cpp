// Reading printer streams back into pages, and the PNG files of the pages.
#include <algorithm>
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print/job_preview.h"
#include "print/streams.h"
#include "support/png_file.h"

namespace {

namespace fs = std::filesystem;

// The length goes along because these streams contain zero bytes.
DecodedJob decode(const std::string& s) {
    return decode_print_job(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// One band: the density byte, the number of columns with the low byte first, a byte for each
// column, and a paper advance of 24. An advance of 3 is one dot row, so 24 moves on by the eight
// rows just printed.
std::string epson_band(int mode_byte, const std::string& columns) {
    std::string s = "\x1B*";
    s += char(mode_byte);
    s += char(columns.size() & 0xFF);
    s += char(columns.size() >> 8);
    return s + columns + "\r\r\x1BJ\x18";
}

// Each byte is a column of eight dots with the top one in the highest bit: 0x80 prints row 0 and
// 0x01 row 7. The second band begins at row 8, so its 0x40 lands in row 9. It has one column only;
// the page keeps the width of the wider band and the rest stays blank.
TEST(JobDecode, EpsonBandsStackEightDotRowsEach) {
    const std::string job = "\x1B@" + epson_band(5, std::string("\x80\x01\xFF", 3)) +
                            epson_band(5, std::string("\x40", 1)) + "\f";
    const DecodedJob d = decode(job);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pages.size(), 1u);
    const PrintedPage& p = d.pages[0];
    EXPECT_EQ(p.printer_type, PRINTER_EPSON);
    EXPECT_EQ(p.dpi_x, 72);
    EXPECT_EQ(p.dpi_y, 72);
    EXPECT_EQ(p.width, 3u);
    ASSERT_EQ(p.rows.size(), 16u);
    EXPECT_TRUE(p.dot(0, 0));
    EXPECT_FALSE(p.dot(0, 1));
    EXPECT_TRUE(p.dot(1, 7));
    for (uint32_t y = 0; y < 8; ++y) EXPECT_TRUE(p.dot(2, y)) << y;
    EXPECT_TRUE(p.dot(0, 9));
    EXPECT_FALSE(p.dot(1, 9));
}

TEST(JobDecode, EpsonDensitiesGiveTheHorizontalResolution) {
    // In the order of EPSON_DENSITIES, whose entry m is the expected resolution of mode m. The
    // loop runs to EPSON_MODES, so a density added there needs its mode here.
    const int modes[] = {5, 4, 6, 2, 3};
    for (int m = 0; m < EPSON_MODES; ++m) {
        const DecodedJob d = decode("\x1B@" + epson_band(modes[m], "\x01") + "\f");
        ASSERT_EQ(d.pages.size(), 1u) << d.error;
        EXPECT_EQ(d.pages[0].dpi_x, EPSON_DENSITIES[m]);
        EXPECT_EQ(d.pages[0].dpi_y, 72);
    }
}

// Row one has dots at both ends of its two bytes, and row two is a single blank byte. The width
// comes from the longest row, 16 dots. The second page has the rows in reverse order and its own
// resolution, so nothing may carry over from the first.
TEST(JobDecode, LaserJetRowsAtTheirResolutionAndPagesSplitAtFormFeeds) {
    // The length of 6 keeps the zero byte that is the row's only data.
    const std::string row1 = "\x1B*b2W\x80\x01", row2 = std::string("\x1B*b1W\0", 6);
    const std::string job = "\x1B*t300R\x1B*r0A" + row1 + row2 + "\x1B*rB\f" +
                            "\x1B*t150R\x1B*r0A" + row2 + row1 + "\x1B*rB\f";
    const DecodedJob d = decode(job);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pages.size(), 2u);
    EXPECT_EQ(d.pages[0].dpi_x, 300);
    EXPECT_EQ(d.pages[0].dpi_y, 300);
    EXPECT_EQ(d.pages[0].width, 16u);
    ASSERT_EQ(d.pages[0].rows.size(), 2u);
    EXPECT_TRUE(d.pages[0].dot(0, 0));
    EXPECT_TRUE(d.pages[0].dot(15, 0));
    EXPECT_FALSE(d.pages[0].dot(0, 1));
    EXPECT_EQ(d.pages[1].dpi_x, 150);
    EXPECT_TRUE(d.pages[1].dot(15, 1));
}

// Every refusal names the offset where the fault starts; the pages finished
// before it are kept.
TEST(JobDecode, RefusesWhatThisProgramNeverWritesNamingTheOffset) {
    // 14 bytes: two to reset, a band of 11 and the form feed.
    const std::string page = "\x1B@" + epson_band(5, "\x01") + "\f";
    const std::string band = epson_band(5, "\x01");  // 11 bytes
    struct Case {
        std::string tail;
        size_t at;  // the offset named, from the end of the first page
        std::string what;
    };
    // The offset is that of the first byte of the offending command, not of the byte that gave it
    // away. In the case of the long number, 7 bytes of resolution and 5 of raster start come
    // before it, so the message names 14 + 12 = 26. A page without its form feed is reported at
    // the end of the stream.
    const Case cases[] = {
        {"A", 0, "unexpected byte 0x41"},
        {"\x1B(s3B", 0, "an escape sequence this program does not write"},
        {"\x1B*t600R", 0, "a raster resolution other than 75, 100, 150 or 300"},
        {std::string("\x1B*b2W\0\0", 7), 0, "raster data outside raster graphics"},
        {"\x1BJ\x10", 0, "a paper advance that is not a whole dot row"},
        {"\x1B*r0A\x1B*b1W\x01" + band, 11,
         "Epson and LaserJet commands are mixed in one page"},
        {band + epson_band(3, "\x01"), 11, "the resolution changes inside a page"},
        {"\x1B*t300R\x1B*r0A\x1B*b123456W", 12, "a number of more than five digits"},
        // Truncated: inside a command, and a page without its form feed.
        {std::string("\x1B*\x05\x10\0\x01\x02", 7), 0, "the stream ends inside this command"},
        {"\x1B*r0A\x1B*b4W\x01", 5, "the stream ends inside this command"},
        {"\x1B", 0, "the stream ends inside this command"},
        {band, 11, "the stream ends before the page's form feed"},
    };
    for (const Case& c : cases) {
        const DecodedJob d = decode(page + c.tail);
        EXPECT_EQ(d.error, "offset " + std::to_string(page.size() + c.at) + ": " + c.what);
        // The page before the fault is kept, and the unfinished one is not added to it.
        EXPECT_EQ(d.pages.size(), 1u) << c.what;
    }
}

// Cut anywhere, a job gives the pages finished before the cut and an error,
// unless the cut falls right after a form feed.
TEST(JobDecode, EveryCutOfAJobKeepsTheFinishedPages) {
    const std::string epson = "\x1B@" + epson_band(3, "\x81\x42") + epson_band(3, "\x18") + "\f";
    const std::string hp = "\x1B*t100R\x1B*r0A\x1B*b2W\xF0\x0F\x1B*b1W\x01\x1B*rB\f";
    const std::string job = epson + hp;
    for (size_t cut = 0; cut < job.size(); ++cut) {
        const DecodedJob d = decode(job.substr(0, cut));
        // The loop stops short of the full length, so the second page never gets its form feed and
        // the count is at most one.
        const size_t finished = cut >= epson.size() ? 1 : 0;
        EXPECT_EQ(d.pages.size(), finished) << cut;
        // A cut between two complete commands is an error too: after the reset alone a page has
        // been begun but not ended. Only an empty stream and one that ends with the first page's
        // form feed are in order.
        EXPECT_EQ(d.error.empty(), cut == 0 || cut == epson.size()) << cut << ": " << d.error;
    }
    // The uncut job, which the loop leaves out.
    EXPECT_EQ(decode(job).pages.size(), 2u);
}

// A reset and a form feed with no band between them are valid, but they make neither a blank page
// nor an error.
TEST(JobDecode, AJobStoppedBeforeItsFirstBandHasNoPage) {
    const DecodedJob d = decode("\x1B@\f");
    EXPECT_EQ(d.error, "");
    EXPECT_TRUE(d.pages.empty());
}

// Bands that overlap (a paper advance of less than a band) print into the
// rows of the band before: every row is handed on only once no later band
// can print on it.
TEST(JobDecode, OverlappingBandsPrintIntoTheRowsBeforeThem) {
    // Like epson_band, but with the paper advance free to choose, at 3 units a dot row. The high
    // byte of the column count is fixed at zero, so this serves for fewer than 256 columns.
    auto band = [](const std::string& columns, int advance) {
        std::string s = "\x1B*\x05";
        s += char(columns.size()), s += '\0';
        return s + columns + "\r\x1BJ" + char(advance);
    };
    // Row y of the second band is row y + 1 of the page, the third's y + 9.
    const std::string job = "\x1B@" + band("\x80\x01", 3) + band("\x80\x80", 24) +
                            band(std::string("\0\x01", 2), 24) + "\f";
    const DecodedJob d = decode(job);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.pages.size(), 1u);
    const PrintedPage& p = d.pages[0];
    // The advances of 3 and 24 put the bands at rows 0, 1 and 9; the last one is eight rows deep,
    // which ends the page at row 16.
    ASSERT_EQ(p.rows.size(), 17u);  // the third band's rows 9 .. 16
    EXPECT_TRUE(p.dot(0, 0));   // first band, top row
    EXPECT_TRUE(p.dot(0, 1));   // second band, top row
    EXPECT_TRUE(p.dot(1, 1));
    // The second band covers this row too and is blank here. Bands add dots and must not wipe
    // those already printed.
    EXPECT_TRUE(p.dot(1, 7));   // first band, bottom row
    EXPECT_TRUE(p.dot(1, 16));  // third band, bottom row
    // Counts the whole page, so a dot printed in a wrong place fails even where no check above
    // looks.
    int dots = 0;
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 2; ++x) dots += p.dot(x, y);
    EXPECT_EQ(dots, 5);
}

// A page up to 65536 x 200000 dots (the widest row an image gives) is drawn;
// one dot more either way is refused, and nothing of it is handed on. A line
// wider than one command can count is sent as several on the same line.
TEST(JobDecode, APageLargerThanTheLimitIsRefused) {
    struct Case {
        uint32_t columns, bands;
        bool fits;
    };
    const Case cases[] = {{MAX_PAGE_WIDTH, 1, true},
                          {MAX_PAGE_WIDTH + 1, 1, false},
                          {1, MAX_PAGE_ROWS / BAND_ROWS, true},
                          {1, MAX_PAGE_ROWS / BAND_ROWS + 1, false}};
    struct Counter : PageSink {
        PageInfo info;
        uint32_t rows = 0;
        bool begin_page(const PageInfo& i) override { return info = i, true; }
        bool page_row(const uint8_t*) override { return ++rows, true; }
        bool end_page() override { return true; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.bands));
        std::string job = "\x1B@";
        for (uint32_t left = c.columns; left;) {
            const uint32_t n = std::min<uint32_t>(left, 65535);
            job += "\x1B*\x05";
            job += char(n & 0xFF), job += char(n >> 8);
            job += std::string(n, '\x01');
            left -= n;
        }
        job += "\r\x1BJ\x18";
        for (uint32_t b = 1; b < c.bands; ++b) job += std::string("\x1B*\x05\x01\0\x01\r\x1BJ\x18", 10);
        job += "\f";
        Counter sink;
        const JobResult r =
            decode_print_job(reinterpret_cast<const uint8_t*>(job.data()), job.size(), sink);
        if (c.fits) {
            EXPECT_EQ(r.error, "");
            EXPECT_EQ(r.pages, 1u);
            EXPECT_EQ(sink.rows, c.bands * BAND_ROWS);
            EXPECT_EQ(sink.info.width, c.columns);
        } else {
            EXPECT_NE(r.error.find("the page grows larger than 65536 x 200000 dots"),
                      std::string::npos)
                << r.error;
            EXPECT_EQ(sink.rows, 0u);
        }
    }
}

// A stream read from a file stops at the limit: the pages before it are
// handed on and the rest is refused as too long.
TEST(JobDecode, AFileIsReadUpToTheLimitOnly) {
    const std::string page = "\x1B@" + epson_band(5, "\x01") + "\f";
    const fs::path path =
        fs::temp_directory_path() / ("quillora_job_" + std::to_string(::getpid()) + ".prn");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    const std::string job = page + page + page;
    ASSERT_EQ(std::fwrite(job.data(), 1, job.size(), f), job.size());
    std::fclose(f);
    struct Case {
        uint64_t limit;
        size_t pages;
        bool too_long;
    };
    // A page is 14 bytes and the file 42. A limit of 42 equals the file's length and is not
    // exceeded; 32 cuts four bytes into the third page. At 28 the cut falls right after a form
    // feed, where the stream looks complete, and it is still too long because more follows.
    for (const Case& c : {Case{3 * page.size(), 3, false}, Case{2 * page.size() + 4, 2, true},
                          Case{2 * page.size(), 2, true}}) {
        SCOPED_TRACE(c.limit);
        // Opened anew for each case, so that reading starts at the beginning of the file.
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // Takes each page and keeps nothing, since the number of pages comes from the result.
        struct Pages : PageSink {
            bool begin_page(const PageInfo&) override { return true; }
            bool page_row(const uint8_t*) override { return true; }
            bool end_page() override { return true; }
        } sink;
        const JobResult r = decode_print_job_file(fd, c.limit, sink);
        ::close(fd);
        EXPECT_EQ(r.pages, c.pages);
        EXPECT_EQ(r.too_long, c.too_long);
        // Stopping at the limit is told apart from a failed read.
        EXPECT_FALSE(r.read_failed);
    }
    fs::remove(path);
}

TEST(PageFiles, FurtherPagesAreNumberedBeforeTheExtension) {
    EXPECT_EQ(page_file_name("OUT.png", 1), "OUT.png");
    EXPECT_EQ(page_file_name("OUT.png", 2), "OUT-2.png");
    EXPECT_EQ(page_file_name("dir.v2/out", 3), "dir.v2/out-3");
    EXPECT_EQ(page_file_name(".png", 2), ".png-2");
    // A dot-file in a folder is a name without an extension too.
    EXPECT_EQ(page_file_name("dir/.png", 2), "dir/.png-2");
    EXPECT_EQ(page_file_name("a.b/.png", 3), "a.b/.png-3");
    EXPECT_EQ(page_file_name("dir/out.png", 2), "dir/out-2.png");
    EXPECT_EQ(page_file_name("/.png", 2), "/.png-2");
}

TEST(PageFiles, PngIsOneBitBlackOnWhiteWithTheResolution) {
    PrintedPage p;
    p.printer_type = PRINTER_EPSON;
    p.dpi_x = 240;
    p.dpi_y = 72;
    p.width = 10;
    // Ten dots take two bytes, the leftmost in the highest bit: 0x80 is dot 0, and 0x40 in the
    // second byte is dot 9. The empty middle row stands for a blank one.
    p.rows = {{0x80, 0x40}, {}, {0x00, 0x40}};
    const fs::path path = fs::temp_directory_path() / ("quillora_page_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(write_page_png(p, path.string()));

    fixture::PngImage png;
    ASSERT_TRUE(fixture::read_png(path.string(), png));
    EXPECT_EQ(png.width, 10);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.bit_depth, 1);
    EXPECT_EQ(png.color_type, PNG_COLOR_TYPE_GRAY);
    ASSERT_TRUE(png.has_resolution);
    EXPECT_EQ(png.resolution_unit, PNG_RESOLUTION_METER);
    // Dots per metre are rounded, not cut off: 240 / 0.0254 is 9448.8 and 72 / 0.0254 is 2834.6.
    EXPECT_EQ(png.resolution_x, 9449u);  // 240 / 0.0254
    EXPECT_EQ(png.resolution_y, 2835u);  // 72 / 0.0254
    const std::vector<uint8_t>& rows = png.pixels;
    // The pixels are in memory by now, so the file can go before the checks.
    fs::remove(path);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool dot = (y == 0 && (x == 0 || x == 9)) || (y == 2 && x == 9);
            // The sense is reversed between page and picture: a printed dot is a 1 in the page's
            // rows and gray value 0, black, in the file.
            EXPECT_EQ(rows[size_t(10 * y + x)], dot ? 0 : 1) << x << "," << y;
        }
}

}  // namespace
