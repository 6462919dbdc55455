// Reading PCX files: the palette-to-density map, row decoding, the header
// checks and New / Append into the row store.
#include <cstdio>

#include "pcx_files.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

// One palette colour and the ink density it must map to. Density runs opposite to brightness:
// black 0,0,0 gives 255, white 255,255,255 gives 0, and pure red has a gray of 76 and so a density
// of 179.
struct GrayCase {
    uint8_t r, g, b;
    uint8_t density;
};

TEST(PcxGrayMap, ReducesEachPaletteEntryToAnInkDensity) {
    const GrayCase cases[] = {
        {255, 0, 0, 255 - 76},   {0, 0, 255, 255 - 28}, {255, 255, 254, 255 - 254},
        // Each product rounded to single precision, the sum not: 14, not 15.
        {0, 1, 131, 255 - 14},   {0, 23, 13, 255 - 14},
        {0, 0, 0, 255},          {255, 255, 255, 0},    {77, 77, 77, 255 - 77},
        {255, 255, 255 - 1, 1},
    };
    // The palette is shared global state, so it is cleared first; entries the table does not set
    // are then black, whatever an earlier test left there. Entry k occupies bytes 3k to 3k+2.
    std::memset(pcx_palette, 0, sizeof pcx_palette);
    for (size_t k = 0; k < std::size(cases); ++k) {
        pcx_palette[3 * k] = cases[k].r;
        pcx_palette[3 * k + 1] = cases[k].g;
        pcx_palette[3 * k + 2] = cases[k].b;
    }
    // Must follow the filling of pcx_palette, since the map is derived from its contents at this
    // moment.
    build_gray_map();
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(gray_map[k], cases[k].density)
            << int(cases[k].r) << "," << int(cases[k].g) << "," << int(cases[k].b);

    // The third byte lies past the count of 2. Entry 2 of the map is 1, not 2, so a mapping that
    // ran one byte too far would show.
    uint8_t row[3] = {0, 1, 2};
    apply_gray_map(row, 2);
    EXPECT_EQ(row[0], gray_map[0]);
    EXPECT_EQ(row[1], gray_map[1]);
    EXPECT_EQ(row[2], 2) << "only count bytes are mapped";
}

// One encoded row and what the decoder must make of it: the pixels stored, the result returned,
// and how far the file position moves. The position matters because the next row is read from
// there.
struct DecodeCase {
    const char* what;
    std::vector<uint8_t> encoded;
    uint16_t width, bytes_per_line;
    bool complete;
    std::vector<uint8_t> decoded;  // the first width + 1 buffer bytes
    int bytes_left;                // encoded bytes not consumed
};

class PcxDecode : public ::testing::TestWithParam<DecodeCase> {};

// The buffer is filled with 0xEE and is 8 bytes longer than the expected output. Since the
// expected bytes already include one past the width, a write beyond the row is caught in either
// part.
TEST_P(PcxDecode, DecodesOneRowAndNeverWritesPastTheWidth) {
    const DecodeCase& c = GetParam();
    std::string bytes(c.encoded.begin(), c.encoded.end());
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> buffer(c.decoded.size() + 8, 0xEE);
    EXPECT_EQ(decode_pcx_row(f, buffer.data(), c.width, c.bytes_per_line), c.complete);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.decoded.size()), c.decoded);
    for (size_t i = c.decoded.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE);
    // Counting what can still be read shows where decoding stopped: too few left means it ate into
    // the next row, too many means it left part of this one behind.
    long left = 0;
    while (std::fgetc(f) != EOF) ++left;
    EXPECT_EQ(left, c.bytes_left);
    std::fclose(f);
}

// Has to equal the value the test fills its buffer with, or the expected rows would not match
// bytes the decoder leaves alone.
constexpr uint8_t U = 0xEE;  // untouched
// A byte from 0xC0 up carries a count in its low six bits for the byte after it: 0xC5, 0x80 is
// five times 0x80, and 0xC0, 9 consumes both bytes but yields nothing. Bytes per line decide when
// a row ends, the width only what is stored: with 4 per line and width 3, 0x63 is consumed and
// dropped, leaving the 5 for the next row. A run that overshoots the line is not carried over, so
// 0xC3, 1 on a line of 2 leaves just the 2 unread.
INSTANTIATE_TEST_SUITE_P(
    Rows, PcxDecode,
    ::testing::Values(
        DecodeCase{"run", {0xC5, 0x80}, 5, 5, true, {0x80, 0x80, 0x80, 0x80, 0x80, U}, 0},
        DecodeCase{"single high byte", {0xC1, 0xC0, 7}, 2, 2, true, {0xC0, 7, U}, 0},
        DecodeCase{"count of zero", {0xC0, 9, 3, 4}, 2, 2, true, {3, 4, U}, 0},
        DecodeCase{"padding dropped", {1, 2, 3, 0x63, 5}, 3, 4, true, {1, 2, 3, U}, 1},
        DecodeCase{"run clipped at width", {0xC8, 6}, 3, 4, true, {6, 6, 6, U}, 0},
        DecodeCase{"run ends the row past the line", {0xC3, 1, 2}, 2, 2, true, {1, 1, U}, 1},
        DecodeCase{"zero bytes per line reads one", {4, 5}, 2, 0, true, {4, U, U}, 1},
        DecodeCase{"file ends inside the row", {1, 2}, 4, 4, false, {1, 2, U, U, U}, 0},
        DecodeCase{"file ends after a count", {1, 0xC3}, 4, 4, false, {1, U, U, U, U}, 0}),
    [](const auto& param_info) {
        // GoogleTest accepts only letters, digits and underscores here, so "single high byte"
        // becomes "single_high_byte". Two descriptions that differ only in punctuation or spaces
        // would collide.
        std::string n = param_info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

using PcxReader = PcxTest;

TEST_F(PcxReader, LoadsAGrayRampImageAsInvertedDensities) {
    ASSERT_EQ(load(gray_image(640, 480, [](int x, int y) { return (x + y) & 255; })), 0);
    EXPECT_EQ(store_layout.image_width, 640);
    EXPECT_EQ(store_layout.row_stride, 640);
    EXPECT_EQ(store_layout.image_depth, 480);
    EXPECT_TRUE(store_layout.image_present);
    // Image row y is stored at top_row + y. Row 1 starts at density 254 and row 255 at 0, so a
    // shift by one row or an uninverted value fails at once.
    for (uint16_t y : {uint16_t(0), uint16_t(1), uint16_t(255), uint16_t(479)}) {
        auto row = stored_row(uint16_t(store_layout.top_row + y));
        for (int x = 0; x < 640; ++x) ASSERT_EQ(row[x], 255 - ((x + y) & 255)) << x << "," << y;
    }
    // The row just below the image must be blank; load_file clears the store from image_depth +
    // top_row after a successful load.
    EXPECT_EQ(stored_row(uint16_t(store_layout.top_row + 480)), std::vector<uint8_t>(640, 0));
}

TEST_F(PcxReader, DropsThePaddingByteOfAnOddWidth) {
    // The 302nd byte of each row is 9 (density 246): it must appear nowhere.
    FileSpec f = gray_image(301, 3, [](int x, int) { return x % 100 + 100; }, 302);
    for (auto& r : f.rows) r[301] = 9;
    ASSERT_EQ(load(f), 0);
    EXPECT_EQ(store_layout.row_stride, 592);
    EXPECT_EQ(store_layout.image_width, 301);
    for (uint16_t y = 0; y < 3; ++y) {
        auto row = stored_row(uint16_t(2 + y));
        for (int x = 0; x < 301; ++x) ASSERT_EQ(row[x], 255 - (x % 100 + 100));
        for (int x = 301; x < 592; ++x) ASSERT_EQ(row[x], 0) << x;
    }
}

// Files refused before anything is changed: the current image, its layout
// and every store row stay as they were, also for New.
struct RefusedCase {
    // The description doubles as the test name without any replacement, so it may hold only
    // letters, digits and underscores. The bytes come from a function that is called when the test
    // runs.
    const char* what;
    uint16_t code;
    std::string (*bytes)();
};

std::string version_3() {
    FileSpec f = gray_image(8, 2, [](int, int) { return 1; });
    f.version = 3;
    return file_bytes(f);
}
std::string not_zsoft() {
    FileSpec f = gray_image(8, 2, [](int, int) { return 1; });
    f.manufacturer = 11;
    return file_bytes(f);
}
// The palette block is the last 769 bytes, so in a file of 800 its marker would be at offset 31,
// inside the 128-byte header.
std::string no_marker_800() {
    std::string s = header_bytes(gray_image(8, 2, [](int, int) { return 1; }));
    s.resize(800, 5);
    return s;
}
std::string marker_missing() {
    FileSpec f = gray_image(8, 2, [](int, int) { return 1; });
    f.marker = false;
    return file_bytes(f);
}
std::string exactly_128() { return header_bytes(gray_image(8, 2, [](int, int) { return 1; })); }
// One byte too short for the 769-byte palette block, so seeking back to it fails; one byte more
// and the seek succeeds but finds no marker.
std::string exactly_768() {
    std::string s = exactly_128();
    s.resize(768, 0);
    return s;
}
std::string exactly_769() {
    // The palette would begin at offset 0, where the manufacturer byte 10
    // stands instead of the marker.
    std::string s = exactly_128();
    s.resize(769, 0);
    return s;
}
std::string short_header() { return exactly_128().substr(0, 100); }
std::string empty_file() { return ""; }
// The edges are 10 and 8, giving 8 - 10 + 1 = -1. In 16 bits that would wrap to 65535, yet the
// file must be refused as too wide under any limit.
std::string x_max_below_x_min() {
    FileSpec f = gray_image(8, 2, [](int, int) { return 1; });
    f.x_min = 10;
    f.x_max = 9 - 1;
    return file_bytes(f);
}
std::string width_2049() {
    FileSpec f = gray_image(8, 1, [](int, int) { return 1; });
    f.x_max = 2048;
    return file_bytes(f);
}

// PcxTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class PcxRefused : public PcxTest, public ::testing::WithParamInterface<RefusedCase> {};

// A real image is loaded first so that there is something to damage. The layout and the whole
// store are compared after each mode, so harm done by New is reported before Append runs. For a
// refused file load_file does no clearing of its own, which leaves any difference to the load
// itself.
TEST_P(PcxRefused, LeavesImageLayoutAndStoreUnchanged) {
    ASSERT_EQ(load(gray_image(100, 10, [](int x, int y) { return x * y; })), 0);
    const StoreLayout before = store_layout;
    const std::vector<uint8_t> store_before = whole_store();
    write_file(folder / "BAD.PCX", GetParam().bytes());
    for (int mode : {LOAD_NEW, LOAD_APPEND}) {
        EXPECT_EQ(load_file("BAD.PCX", mode), GetParam().code);
        EXPECT_EQ(std::memcmp(&store_layout, &before, sizeof before), 0);
        EXPECT_EQ(whole_store(), store_before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PcxRefused,
    ::testing::Values(RefusedCase{"version3", ERR_NOT_PCX, version_3},
                      RefusedCase{"manufacturer", ERR_NOT_PCX, not_zsoft},
                      RefusedCase{"file800NoMarker", ERR_NOT_GRAY_PCX, no_marker_800},
                      RefusedCase{"markerMissing", ERR_NOT_GRAY_PCX, marker_missing},
                      RefusedCase{"exactly128", ERR_SEEKING_PALETTE, exactly_128},
                      RefusedCase{"exactly768", ERR_SEEKING_PALETTE, exactly_768},
                      RefusedCase{"exactly769", ERR_NOT_GRAY_PCX, exactly_769},
                      RefusedCase{"shortHeader", ERR_READING_FILE, short_header},
                      RefusedCase{"empty", ERR_READING_FILE, empty_file},
                      RefusedCase{"xMaxBelowXMin", ERR_IMAGE_TOO_WIDE, x_max_below_x_min},
                      RefusedCase{"width2049", ERR_IMAGE_TOO_WIDE, width_2049}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// Under the highest width limit the header's own bounds still refuse: an x
// maximum below the x minimum (no width at all, not a wrapped one), a width
// or a depth of 65536 that no PCX image can have.
TEST_F(PcxReader, TheHeadersBoundsAreRefusedUnderAnyLimit) {
    // The limits are global and open_store does not reset them, so they are put back at the end
    // for the tests that follow.
    const ImageLimits kept = image_limits;
    // With the left edge at 0 this is 65536 columns, which a 16-bit width would hold as 0. The
    // deep file does the same with rows and has its own error code.
    const auto wide = [] {
        FileSpec f = gray_image(8, 1, [](int, int) { return 1; });
        f.x_max = 65535;
        return file_bytes(f);
    };
    const auto deep = [] {
        FileSpec f = gray_image(8, 1, [](int, int) { return 1; });
        f.y_max = 65535;
        return file_bytes(f);
    };
    const struct {
        const char* what;
        std::string bytes;
        uint16_t code;
    } cases[] = {{"x max below x min", x_max_below_x_min(), ERR_IMAGE_TOO_WIDE},
                 {"65536 wide", wide(), ERR_IMAGE_TOO_WIDE},
                 {"65536 deep", deep(), ERR_IMAGE_TOO_DEEP}};
    for (const uint32_t limit : {uint32_t(MAX_WIDTH), PCX_MAX_SIDE}) {
        image_limits.max_width = limit;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under " + std::to_string(limit));
            ASSERT_EQ(load(gray_image(100, 10, [](int x, int y) { return x * y; })), 0);
            const StoreLayout before = store_layout;
            write_file(folder / "BAD.PCX", c.bytes);
            EXPECT_EQ(load_file("BAD.PCX"), c.code);
            EXPECT_EQ(std::memcmp(&store_layout, &before, sizeof before), 0);
        }
    }
    image_limits = kept;
}

TEST_F(PcxReader, AFileThatCannotBeOpenedIsAReadErrorAndChangesNothing) {
    ASSERT_EQ(load(gray_image(100, 10, [](int x, int) { return x; })), 0);
    const StoreLayout before = store_layout;
    EXPECT_EQ(load_file("MISSING.PCX"), ERR_READING_FILE);
    EXPECT_EQ(std::memcmp(&store_layout, &before, sizeof before), 0);
}

// An empty store takes the image's width rounded up to even (never below
// the window's width): the padding column is blank.
TEST_F(PcxReader, AnOddWidthWiderThanTheWindowGetsAnEvenStride) {
    // Expected strides are 594, 1002 and 2048. For 593 the last pixel, at index 592, is 592 % 200
    // + 10 = 202 and so density 53, and index 593 is the blank padding.
    for (uint16_t width : {uint16_t(593), uint16_t(1001), uint16_t(2047)}) {
        SCOPED_TRACE(width);
        open_store();
        ASSERT_EQ(load(gray_image(width, 3, [](int x, int) { return x % 200 + 10; })), 0);
        EXPECT_EQ(store_layout.row_stride, width + 1);
        EXPECT_EQ(store_layout.image_width, width);
        const auto row = stored_row(3);
        ASSERT_EQ(row.size(), size_t(width + 1));
        EXPECT_EQ(row[width - 1], 255 - ((width - 1) % 200 + 10));
        EXPECT_EQ(row[width], 0);
    }
}

// The first image fills store rows 2 to 301 and the second rows 302 to 701, 700 in all. The stride
// stays at 640, so columns 200 to 639 of the appended rows must be 0, which is no ink.
TEST_F(PcxReader, AppendsANarrowerImageBelowWithWhiteToItsRight) {
    ASSERT_EQ(load(gray_image(640, 300, [](int, int) { return 10; })), 0);
    ASSERT_EQ(load(gray_image(200, 400, [](int x, int y) { return (x + y) % 200; }), LOAD_APPEND), 0);
    EXPECT_EQ(store_layout.image_width, 640);
    EXPECT_EQ(store_layout.image_depth, 700);
    EXPECT_EQ(stored_row(301), std::vector<uint8_t>(640, 245)) << "last row of the first image";
    for (uint16_t y : {uint16_t(0), uint16_t(399)}) {
        auto row = stored_row(uint16_t(302 + y));
        for (int x = 0; x < 200; ++x) ASSERT_EQ(row[x], 255 - (x + y) % 200);
        for (int x = 200; x < 640; ++x) ASSERT_EQ(row[x], 0);
    }
}

// Appending never changes the stride, so the width can grow only within it. After a 500 wide image
// the stride is 592, and a 1000 wide one is cut there; after 700 it is cut at 700. The pixel
// values run from 1 to 250, so no stored density is 0 and blank columns cannot be mistaken for
// image.
TEST_F(PcxReader, AppendingAWiderImageWidensTheImageUpToTheStride) {
    struct Case {
        uint16_t first_width, appended_width, expected_width;
    } cases[] = {{300, 500, 500}, {700, 1000, 700}, {500, 1000, 592}, {640, 640, 640}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first_width) + " then " + std::to_string(c.appended_width));
        ASSERT_EQ(load(gray_image(c.first_width, 2, [](int, int) { return 0; })), 0);
        const uint32_t stride = store_layout.row_stride;
        ASSERT_EQ(load(gray_image(c.appended_width, 2, [](int x, int) { return x % 250 + 1; }),
                       LOAD_APPEND),
                  0);
        EXPECT_EQ(store_layout.row_stride, stride);
        EXPECT_EQ(store_layout.image_width, c.expected_width);
        auto row = stored_row(4);
        for (int x = 0; x < int(stride); ++x)
            ASSERT_EQ(row[x], x < c.appended_width ? 255 - (x % 250 + 1) : 0) << x;
    }
}

// With no image present, Append takes the stride from the file, 1000 here, instead of cutting it
// to the 592 of a fresh store.
TEST_F(PcxReader, AppendToAnEmptyStoreIsANewImage) {
    ASSERT_EQ(load(gray_image(1000, 5, [](int, int) { return 3; }), LOAD_APPEND), 0);
    EXPECT_EQ(store_layout.row_stride, 1000);
    EXPECT_EQ(store_layout.image_width, 1000);
    EXPECT_EQ(store_layout.image_depth, 5);
    EXPECT_EQ(stored_row(2)[999], 252);
}

TEST_F(PcxReader, AFileDeeperThanTheStoreKeepsTheRowsThatFit) {
    open_store(64);  // 110 rows of 592 bytes: 106 image rows
    ASSERT_EQ(store_layout.max_image_depth, 106);
    EXPECT_EQ(load(gray_image(592, 200, [](int, int y) { return y; })), ERR_MEMORY_FOR_IMAGE);
    EXPECT_EQ(store_layout.image_depth, 106);
    EXPECT_TRUE(store_layout.image_present);
    // Image row 105 is the last that fits and has density 255 - 105 = 150. The row below stays
    // blank although the file had more to give.
    EXPECT_EQ(stored_row(2 + 105), std::vector<uint8_t>(592, 255 - 105));
    EXPECT_EQ(stored_row(2 + 106), std::vector<uint8_t>(592, 0));

    // An append onto the full store loads nothing more.
    EXPECT_EQ(load(gray_image(592, 5, [](int, int) { return 1; }), LOAD_APPEND),
              ERR_MEMORY_FOR_IMAGE);
    EXPECT_EQ(store_layout.image_depth, 106);
}

TEST_F(PcxReader, ALargeStoreTakesImagesAtTheNarrowestStride) {
    // 32767 KB at 592 bytes a row: 56678 rows, more than a 16-bit signed
    // depth limit can count.
    open_store(32767);
    // Read as a signed 16-bit number, 56678 would be -8858, and a depth checked against that would
    // turn away even these 20 rows.
    ASSERT_EQ(store_layout.store_rows, 56678);
    ASSERT_EQ(load(gray_image(300, 20, [](int, int) { return 9; })), 0);
    EXPECT_EQ(store_layout.image_depth, 20);
}

TEST_F(PcxReader, RowsThatEndBeforeTheImageIsCompleteAreAReadError) {
    // Ten rows announced, four present: the decoder runs through the
    // palette (769 bytes of 12 and 0, too few for a row of 1000) to the end
    // of the file.
    FileSpec f = gray_image(1000, 10, [](int, int) { return 40; });
    // Only the row data is cut; the header still announces 10. The palette is made of bytes below
    // 0xC0 so that each decodes to one pixel, where a full ramp would contain counts that expand
    // into further rows. Entry 40 keeps its gray, hence density 215.
    f.rows.resize(4);
    f.palette.assign(768, 0);
    f.palette[3 * 40] = f.palette[3 * 40 + 1] = f.palette[3 * 40 + 2] = 40;
    EXPECT_EQ(load(f), ERR_READING_FILE);
    EXPECT_EQ(store_layout.image_depth, 4);
    EXPECT_FALSE(store_layout.image_present);
    for (uint16_t r = 2; r < 6; ++r) EXPECT_EQ(stored_row(r), std::vector<uint8_t>(1000, 215));
    EXPECT_EQ(stored_row(6), std::vector<uint8_t>(1000, 0));
}

// Bytes per line come from the file and may be anything. With 0, each row consumes one byte; with
// 2, the three rows use 6 bytes and still count as loaded. With 65535, even the palette read as
// runs of up to 63 cannot fill the first row, so no row is kept.
TEST_F(PcxReader, HostileLineLengthsEndWithoutHangingOrOverrunning) {
    struct Case {
        const char* what;
        uint16_t bytes_per_line;
        uint16_t depth;
        uint16_t code;
        uint16_t rows_loaded;
    } cases[] = {
        // A line of zero bytes still takes one byte per row.
        {"zero", 0, 3, 0, 3},
        // 65535 bytes per line: the file ends inside the first row.
        {"huge", 65535, 3, ERR_READING_FILE, 0},
        // Shorter than the width: the rows decode, the file is long enough.
        {"short", 2, 3, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open_store();
        FileSpec f = gray_image(8, c.depth, [](int x, int) { return x + 1; });
        f.bytes_per_line = c.bytes_per_line;
        EXPECT_EQ(load(f), c.code);
        EXPECT_EQ(store_layout.image_depth, c.rows_loaded);
        EXPECT_LE(store_layout.image_width, store_layout.row_stride);
    }
}

// The depth is 0 - 2 + 1 = -1, or 65535 in 16 bits, and unlike a wrapped width it is not refused
// up front. After the three real rows the 769 palette bytes give one row of 600 and leave 169, too
// few for another, so the load ends with 4 rows and a read error.
TEST_F(PcxReader, ADepthThatWrapsIsBoundedByTheStoreOrTheFile) {
    // y maximum two below y minimum: 65535 rows announced.
    FileSpec f = gray_image(600, 3, [](int, int) { return 2; });
    f.y_min = 2;
    f.y_max = 0;
    f.palette.assign(768, 0);  // 769 literal bytes: one more row of 600
    EXPECT_EQ(load(f), ERR_READING_FILE);
    EXPECT_EQ(store_layout.image_depth, 3 + 1);
}

}  // namespace
}  // namespace pcxtest
