// Opening images of every kind: PCX files of each bit and plane layout, PNG
// and netpbm images. Each fixture is written here, independently of the
// program, and the loaded densities are compared with gray levels computed
// here from the fixture's own colours.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <functional>

#include "pcx/gray_level.h"
#include "pcx_files.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

// A colour as the fixtures write it and the tools return it, 8 bits a channel; tests compare
// densities only after it goes through reference_gray.
struct Rgb {
    uint8_t r, g, b;
};

// The brightness rule as the floating-point formula states it.
uint8_t reference_gray(uint8_t r, uint8_t g, uint8_t b) {
    // Equal channels must bypass the sum, because truncation can lose a level: for white the three
    // floats add up to just under 255, which would give 254 and a density of 1 instead of 0.
    if (r == g && g == b) return r;
    const double sum = double(float(0.3 * r)) + double(float(0.59 * g)) + double(float(0.11 * b));
    return uint8_t(std::min(255, int(sum)));
}
// Density runs opposite to brightness: black is stored as 255 and white as 0.
uint8_t reference_density(Rgb c) { return uint8_t(255 - reference_gray(c.r, c.g, c.b)); }

// Covers all 2^24 colours. FAIL returns from the test, so only the first colour that differs is
// reported.
TEST(GrayLevel, EqualsTheFloatingPointFormulaForEveryColour) {
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
                if (gray_level(uint8_t(r), uint8_t(g), uint8_t(b)) != reference_gray(uint8_t(r), uint8_t(g), uint8_t(b)))
                    FAIL() << r << "," << g << "," << b;
}

// ---- PCX files of the other kinds -------------------------------------------

constexpr Rgb EGA[16] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                         {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                         {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                         {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// A header palette that is no standard one, so that its use shows.
Rgb header_colour(int k) { return Rgb{uint8_t(17 * k), uint8_t(200 - 9 * k), uint8_t(k * k)}; }

// One kind of PCX file, from which both the file bytes and the expected densities are computed.
// width and depth are true sizes, while the header stores the last coordinate; bytes_per_line
// counts a single plane, so a whole line takes planes times as many bytes.
struct Variant {
    const char* what;
    uint8_t version, bits, planes;
    uint16_t width, depth;
    uint16_t bytes_per_line;  // 0: the fewest that hold the width
    bool both_black = false;  // a 1-bit header palette of two black entries
};

// Rounds the bits up to whole bytes but not to an even count: 13 pixels at 1 bit need 2 bytes, 5
// at 4 bits need 3, and 37 at 8 bits stay at 37.
uint16_t fewest_bytes(const Variant& v) { return uint16_t((v.width * v.bits + 7) / 8); }
uint16_t line_bytes(const Variant& v) { return v.bytes_per_line ? v.bytes_per_line : fewest_bytes(v); }

// The pixel colours: an index for the palette kinds, a colour for 24-bit.
int index_at(const Variant& v, int x, int y) { return (x * 7 + y * 3 + x * y) % (1 << (v.bits * v.planes)); }
// Channels wrap modulo 256, which is harmless since file and expectation share this function. On
// the diagonal x ^ y is 0, so blue takes x * 5 there to keep it from being constant.
Rgb colour_at(int x, int y) {
    return Rgb{uint8_t(x * 37 + y), uint8_t(255 - x * 5), uint8_t(x == y ? x * 5 : (x ^ y) * 29)};
}

// Must choose colours by the rules the loader is held to. A 1-bit, single-plane pixel ignores the
// header palette, so a file with two black entries still expects 0 for a set bit. Otherwise
// version 3 means the standard colours: index 1 is (0, 0, 170), gray 18, density 237, while any
// other version gives (17, 191, 1), gray 117, density 138. The index stays below 16 for every kind
// in the table.
uint8_t expected_density(const Variant& v, int x, int y) {
    if (v.bits == 8) return reference_density(colour_at(x, y));
    const int k = index_at(v, x, y);
    if (v.bits == 1 && v.planes == 1) return k ? 0 : 255;
    return reference_density(v.version == 3 ? EGA[k] : header_colour(k));
}

// Runs of up to 63 equal bytes, across the planes of a line, and single
// bytes from C0h up escaped: what the common writers do.
void encode_runs(const std::vector<uint8_t>& line, std::string& out) {
    // No increment here, as i moves on by the length of each run.
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        while (i + n < line.size() && n < 63 && line[i + n] == line[i]) ++n;
        // The count sits in the low six bits, hence the limit of 63: 70 equal bytes v become FF v
        // C7 v. A lone C5 has to go out as C1 C5, because a reader would take C5 itself for a
        // count of 5; a lone 40 goes out as it is.
        if (n > 1 || line[i] >= 0xC0) out += char(0xC0 | n);
        out += char(line[i]);
        i += n;
    }
}

std::string variant_header(const Variant& v) {
    // Zero filling also sets the window's minimum x and y, at offsets 4 and 6, to 0, so the maxima
    // below are simply the size less one.
    std::string h(128, '\0');
    auto word = [&](int at, int value) {
        // PCX words are little-endian: low byte first.
        h[size_t(at)] = char(value & 0xFF);
        h[size_t(at) + 1] = char(value >> 8);
    };
    // Byte 0 is the PCX signature and byte 2 selects run-length coding; the plane count stands
    // apart, at 65, behind the palette.
    h[0] = 10, h[1] = char(v.version), h[2] = 1, h[3] = char(v.bits), h[65] = char(v.planes);
    // The window's edges are inclusive, so 13 pixels are stored as a maximum of 12.
    word(8, v.width - 1);
    word(10, v.depth - 1);
    word(66, line_bytes(v));
    word(68, 1);
    // Sixteen entries of three bytes fill offsets 16 to 63. Every kind gets them, so a version 3
    // file also carries a palette, one the loader must not use.
    for (int k = 0; k < 16; ++k) {
        // A 1-bit file's palette as most writers leave it: black, white.
        const bool bitmap = v.bits == 1 && v.planes == 1;
        const Rgb c = v.both_black ? Rgb{0, 0, 0}
                      : bitmap     ? (k == 1 ? Rgb{255, 255, 255} : Rgb{0, 0, 0})
                                   : header_colour(k);
        h[size_t(16 + 3 * k)] = char(c.r), h[size_t(17 + 3 * k)] = char(c.g), h[size_t(18 + 3 * k)] = char(c.b);
    }
    return h;
}

// Builds each line as whole planes one after another and codes it separately, so a run may cross
// from plane to plane but not from row to row.
std::string variant_file(const Variant& v) {
    std::string s = variant_header(v);
    const uint16_t bpl = line_bytes(v);
    for (int y = 0; y < v.depth; ++y) {
        // Starts from zeros because the packed kinds only OR bits in, and because padding bytes
        // past the width are never written.
        std::vector<uint8_t> line(size_t(bpl) * v.planes, 0);
        for (int x = 0; x < v.width; ++x) {
            if (v.bits == 8) {
                const Rgb c = colour_at(x, y);
                line[x] = c.r, line[bpl + x] = c.g, line[2 * bpl + x] = c.b;
                // The fourth plane is filled with values that expected_density leaves out, so a
                // loader that mixed it into the colour would fail.
                if (v.planes == 4) line[3 * bpl + x] = uint8_t(x * 3);
            } else if (v.bits == 1) {
                // Plane p holds bit p of the index, leftmost pixel in the top bit. Index 5 at x =
                // 9 sets mask 40h in byte 1 of planes 0 and 2.
                for (int p = 0; p < v.planes; ++p)
                    if (index_at(v, x, y) >> p & 1) line[size_t(p) * bpl + x / 8] |= uint8_t(0x80 >> (x % 8));
            } else {
                const int per_byte = 8 / v.bits;
                // The leftmost pixel takes the highest bits: at 4 bits the shifts are 4 and 0, at
                // 2 bits they are 6, 4, 2 and 0.
                line[x / per_byte] |= uint8_t(index_at(v, x, y) << (8 - v.bits * (x % per_byte + 1)));
            }
        }
        encode_runs(line, s);
    }
    return s;
}

// Each description also becomes a test name through name_of, so no two may differ in punctuation
// alone. A nonzero last number pads the line: 9 pixels at 1 bit need 2 bytes and get 3. The widest
// entry has 2048 pixels; the header test below expects 2049 to be refused.
const Variant VARIANTS[] = {
    {"1 bit", 5, 1, 1, 13, 6, 0},
    {"1 bit, both entries black", 2, 1, 1, 16, 4, 0, true},
    {"1 bit, version 0, padded", 0, 1, 1, 9, 3, 3},
    {"2 bits", 5, 2, 1, 7, 5, 0},
    {"1 bit x 2 planes", 5, 1, 2, 11, 4, 0},
    {"1 bit x 3 planes", 4, 1, 3, 10, 4, 0},
    {"1 bit x 4 planes", 5, 1, 4, 21, 5, 0},
    {"1 bit x 4 planes, no palette", 3, 1, 4, 21, 5, 4},
    {"4 bits", 5, 4, 1, 5, 6, 3},
    {"4 bits, no palette", 3, 4, 1, 16, 3, 0},
    {"24 bits, odd line", 5, 8, 3, 37, 7, 0},
    {"24 bits, padded", 5, 8, 3, 30, 3, 40},
    {"32 bits", 5, 8, 4, 10, 4, 0},
    {"24 bits, widest", 5, 8, 3, 2048, 2, 0},
};

// GoogleTest accepts only letters, digits and underscores in parameter names. The cast matters
// because isalnum is undefined for negative char values.
std::string name_of(const char* what) {
    std::string n = what;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

class PcxVariant : public PcxTest, public ::testing::WithParamInterface<Variant> {};

// Checks entire store rows, not just the image's width. A failed ASSERT returns from this helper
// only; the calling test carries on.
void expect_image(const Variant& v, uint32_t first_store_row) {
    for (int y = 0; y < v.depth; ++y) {
        const auto row = stored_row(first_store_row + y);
        for (int x = 0; x < v.width; ++x)
            ASSERT_EQ(row[size_t(x)], expected_density(v, x, y)) << "pixel " << x << "," << y;
        // Everything from the width to the stride must be zero: a 13-pixel image in a 592-byte row
        // leaves 579 such bytes.
        for (size_t x = v.width; x < row.size(); ++x) ASSERT_EQ(row[x], 0) << "padding " << x;
    }
}

TEST_P(PcxVariant, LoadsAsGrayPixelForPixel) {
    const Variant& v = GetParam();
    write_file(folder / "IN.PCX", variant_file(v));
    ASSERT_EQ(load_file("IN.PCX"), 0);
    EXPECT_EQ(store_layout.image_width, v.width);
    EXPECT_EQ(store_layout.image_depth, v.depth);
    // The stride is the width rounded up to even, but at least 592: 37 pixels give 592 and 2048
    // give 2048.
    EXPECT_EQ(store_layout.row_stride, std::max(592, (v.width + 1) & ~1));
    expect_image(v, store_layout.top_row);
}

TEST_P(PcxVariant, AppendsBelowAnImage) {
    const Variant& v = GetParam();
    if (v.width > 640) GTEST_SKIP() << "cut to the stride, as any wide append";
    // The nonzero filling tells old rows from new ones: the last old row must keep its 9, and the
    // appended rows must hold zeros beyond their own width up to the stride.
    put_image(std::vector<std::vector<uint8_t>>(3, std::vector<uint8_t>(640, 9)), 640);
    write_file(folder / "IN.PCX", variant_file(v));
    ASSERT_EQ(load_file("IN.PCX", LOAD_APPEND), 0);
    // A narrower file does not shrink the image; only the depth grows.
    EXPECT_EQ(store_layout.image_width, 640);
    EXPECT_EQ(store_layout.image_depth, 3 + v.depth);
    EXPECT_EQ(stored_row(store_layout.top_row + 2)[0], 9);
    expect_image(v, store_layout.top_row + 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PcxVariant, ::testing::ValuesIn(VARIANTS),
                         [](const auto& p) { return name_of(p.param.what); });

// The state a refused file must leave as it was.
struct Snapshot {
    std::vector<uint8_t> store;
    StoreLayout layout;
    // Copies the state when constructed, so it has to be made after the image is put in place and
    // before the load under test.
    explicit Snapshot() : store(whole_store()), layout(store_layout) {}
    // Uses EXPECT so that one refused file reports every difference at once.
    void expect_unchanged() const {
        EXPECT_EQ(whole_store(), store);
        EXPECT_EQ(store_layout.image_width, layout.image_width);
        EXPECT_EQ(store_layout.image_depth, layout.image_depth);
        EXPECT_EQ(store_layout.row_stride, layout.row_stride);
        EXPECT_EQ(store_layout.image_present, layout.image_present);
    }
};

// A sound file made from base, then damaged by change, which receives the whole file with the
// header at its start; code is what load_file must return.
struct Hostile {
    const char* what;
    Variant base;
    std::function<void(std::string&)> change;
    uint16_t code;
};

// Masks both bytes, so values up to 65535 fit. The offsets used here are 4 and 6 for the minimum x
// and y, 8 and 10 for the maximum, and 66 for bytes per line.
void set_word(std::string& h, int at, int value) {
    h[size_t(at)] = char(value & 0xFF);
    h[size_t(at) + 1] = char((value >> 8) & 0xFF);
}

// With these widths the lines need exactly 20, 3, 3, 11 and 6 bytes, in the order declared; the
// "one byte short" cases pass one less, so a change of width here must be carried over to them.
const Variant RGB_BASE{"", 5, 8, 3, 20, 4, 0};
const Variant BIT_BASE{"", 5, 1, 1, 20, 4, 0};
const Variant EGA_BASE{"", 5, 1, 4, 20, 4, 0};
const Variant NIBBLE_BASE{"", 5, 4, 1, 21, 4, 0};
const Variant CGA_BASE{"", 5, 2, 1, 21, 4, 0};

TEST_F(PcxTest, RefusesHeadersThatDoNotHoldTogetherAndChangesNothing) {
    // Captures by value, since the returned closure runs after bits and planes have gone out of
    // scope.
    auto kind = [](int bits, int planes) {
        return [=](std::string& h) { h[3] = char(bits), h[65] = char(planes); };
    };
    auto line = [](int bytes) { return [=](std::string& h) { set_word(h, 66, bytes); }; };
    // Each case leaves the rest of the header plausible, so that only the named fault can cause
    // the refusal. A maximum of 0 with a minimum of 65535 would come out as a width of 2 in 16-bit
    // arithmetic, and 65536 pixels as 0. The too-wide cases also raise bytes per line to fit, so
    // the width alone is at fault.
    const Hostile cases[] = {
        {"8 bits x 2 planes", RGB_BASE, kind(8, 2), ERR_NOT_GRAY_PCX},
        {"8 bits x 5 planes", RGB_BASE, kind(8, 5), ERR_NOT_GRAY_PCX},
        {"8 bits x 0 planes", RGB_BASE, kind(8, 0), ERR_NOT_GRAY_PCX},
        {"8 bits x 255 planes", RGB_BASE, kind(8, 255), ERR_NOT_GRAY_PCX},
        {"1 bit x 5 planes", BIT_BASE, kind(1, 5), ERR_NOT_GRAY_PCX},
        {"1 bit x 0 planes", BIT_BASE, kind(1, 0), ERR_NOT_GRAY_PCX},
        {"2 bits x 2 planes", CGA_BASE, kind(2, 2), ERR_NOT_GRAY_PCX},
        {"4 bits x 2 planes", NIBBLE_BASE, kind(4, 2), ERR_NOT_GRAY_PCX},
        {"0 bits", BIT_BASE, kind(0, 1), ERR_NOT_GRAY_PCX},
        {"3 bits", BIT_BASE, kind(3, 1), ERR_NOT_GRAY_PCX},
        {"16 bits", BIT_BASE, kind(16, 1), ERR_NOT_GRAY_PCX},
        {"255 bits", BIT_BASE, kind(255, 1), ERR_NOT_GRAY_PCX},
        {"x maximum below the minimum", RGB_BASE,
         [](std::string& h) { set_word(h, 4, 10), set_word(h, 8, 9); }, ERR_NOT_GRAY_PCX},
        {"y maximum below the minimum", EGA_BASE,
         [](std::string& h) { set_word(h, 6, 1), set_word(h, 10, 0); }, ERR_NOT_GRAY_PCX},
        {"x maximum 0, minimum 65535", BIT_BASE,
         [](std::string& h) { set_word(h, 4, 65535), set_word(h, 8, 0); }, ERR_NOT_GRAY_PCX},
        {"24 bits, line one byte short", RGB_BASE, line(19), ERR_NOT_GRAY_PCX},
        {"1 bit, line one byte short", BIT_BASE, line(2), ERR_NOT_GRAY_PCX},
        {"1 bit x 4 planes, line one byte short", EGA_BASE, line(2), ERR_NOT_GRAY_PCX},
        {"4 bits, line one byte short", NIBBLE_BASE, line(10), ERR_NOT_GRAY_PCX},
        {"2 bits, line one byte short", CGA_BASE, line(5), ERR_NOT_GRAY_PCX},
        {"no bytes per line", RGB_BASE, line(0), ERR_NOT_GRAY_PCX},
        {"2049 pixels wide", RGB_BASE,
         [](std::string& h) { set_word(h, 4, 100), set_word(h, 8, 2148), set_word(h, 66, 2049); },
         ERR_IMAGE_TOO_WIDE},
        {"65536 pixels wide", BIT_BASE,
         [](std::string& h) { set_word(h, 4, 0), set_word(h, 8, 65535), set_word(h, 66, 8192); },
         ERR_IMAGE_TOO_WIDE},
        {"version 6", BIT_BASE, [](std::string& h) { h[1] = 6; }, ERR_NOT_PCX},
    };
    // 600 pixels exceed the 592 floor, whereas the 20- and 21-pixel files would load with a stride
    // of 592, so a layout changed before the refusal shows.
    const auto before_image = std::vector<std::vector<uint8_t>>(5, std::vector<uint8_t>(600, 77));
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.what);
        // The image is put back for every case, so damage done by one cannot hide in the snapshot
        // of the next.
        put_image(before_image, 600);
        const Snapshot before;
        std::string bytes = variant_file(c.base);
        c.change(bytes);
        write_file(folder / "IN.PCX", bytes);
        testing::internal::CaptureStderr();
        // EXPECT rather than ASSERT: leaving here would keep the stderr capture open, and
        // GoogleTest allows one at a time.
        EXPECT_EQ(load_file("IN.PCX"), c.code);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind from position 0 can match only at the start, which makes this a prefix test; the
        // next check demands exactly one line of message.
        EXPECT_EQ(said.rfind("quillora: " + path("IN.PCX") + ": ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        before.expect_unchanged();
    }
}

// The first case shrinks the window to one pixel but keeps 20 bytes per line and all four rows of
// data, so surplus of both kinds must be accepted. The second spans 65530 to 65535 and 65533 to
// 65535, giving 6 by 3 pixels.
TEST_F(PcxTest, HeadersAtTheEdgesOfTheirFieldsLoad) {
    struct Edge {
        const char* what;
        Variant base;
        std::function<void(std::string&)> change;
        uint16_t width, depth;
    } cases[] = {
        {"one pixel", RGB_BASE, [](std::string& h) { set_word(h, 8, 0), set_word(h, 10, 0); }, 1, 1},
        {"window away from the origin", BIT_BASE,
         [](std::string& h) { set_word(h, 4, 65530), set_word(h, 8, 65535), set_word(h, 6, 65533),
                              set_word(h, 10, 65535); }, 6, 3},
    };
    for (const Edge& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = variant_file(c.base);
        c.change(bytes);
        write_file(folder / "IN.PCX", bytes);
        ASSERT_EQ(load_file("IN.PCX"), 0);
        EXPECT_EQ(store_layout.image_width, c.width);
        EXPECT_EQ(store_layout.image_depth, c.depth);
        // Pixels count from the window's corner, not from its absolute coordinates, so the
        // expectation still starts at x = 0.
        const auto row = stored_row(store_layout.top_row);
        for (int x = 0; x < c.width; ++x) {
            const Variant& v = c.base;
            EXPECT_EQ(row[size_t(x)], expected_density(v, x, 0)) << x;
        }
    }
}

TEST_F(PcxTest, TwentyFourBitFileWithAPaletteMarkerWhereEightBitFilesHaveItLoadsItsColours) {
    const Variant v{"", 5, 8, 3, 37, 5, 0};
    std::string bytes = variant_file(v);
    // Some writers leave a 256-colour palette behind the planes.
    bytes += char(12);
    // Marker and palette together take 769 bytes, which puts the marker exactly where a reader of
    // 8-bit files looks for it, counting from the end.
    bytes.append(768, char(0x40));
    write_file(folder / "IN.PCX", bytes);
    ASSERT_EQ(load_file("IN.PCX"), 0);
    expect_image(v, store_layout.top_row);
}

TEST_F(PcxTest, AVariantFileThatEndsEarlyKeepsTheRowsReadAndSaysSo) {
    const Variant v{"", 5, 8, 3, 300, 6, 0};
    std::string bytes = variant_file(v);
    // Keeps the header and half of the coded data, so the cut falls among the rows.
    bytes.resize(128 + (bytes.size() - 128) / 2);
    write_file(folder / "IN.PCX", bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_file("IN.PCX"), ERR_READING_FILE);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("ends in row"), std::string::npos) << said;
    // Runs make the coded rows differ in length, so the test asks for a range and not an exact
    // count: some rows kept, but not all 6.
    EXPECT_GE(store_layout.image_depth, 1);
    EXPECT_LT(store_layout.image_depth, 6);
    // One pixel per kept row is enough to need bytes from all three planes of its line.
    for (uint16_t y = 0; y < store_layout.image_depth; ++y)
        EXPECT_EQ(stored_row(store_layout.top_row + y)[5], expected_density(v, 5, y));
}

TEST_F(PcxTest, AVariantDeeperThanTheStoreKeepsWhatFits) {
    open_store(64);  // 64 KB: a few dozen rows of 592
    // 400 rows at the 592-byte stride take 236,800 bytes, far more than the 65,536 of the store.
    const Variant v{"", 5, 8, 3, 100, 400, 0};
    write_file(folder / "IN.PCX", variant_file(v));
    EXPECT_EQ(load_file("IN.PCX"), ERR_MEMORY_FOR_IMAGE);
    EXPECT_EQ(int32_t(store_layout.image_depth), store_layout.max_image_depth);
    // Pixel colours depend on x and y but not on depth, so a shorter variant describes the rows
    // that were kept.
    expect_image(Variant{"", 5, 8, 3, 100, uint16_t(store_layout.image_depth), 0}, store_layout.top_row);
}

// Our fixtures read the same in the other tools (when they are installed),
// so that what the tests write is what those tools mean by each kind.
std::string run_command(const std::string& command, bool& ok) {
    std::string out;
    // The parentheses make the redirection cover a whole pipeline, keeping the tools' warnings out
    // of the test log.
    std::FILE* p = ::popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!p) return ok = false, out;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    // For a pipeline the shell reports the last command's status, so a failed pcxtoppm in front of
    // tail can still count as ok; the size check on the output catches that.
    ok = ::pclose(p) == 0;
    return out;
}

TEST_F(PcxTest, OurFixturesDecodeAlikeInImageMagickAndPillow) {
    bool have_im = true, have_pil = true;
    run_command("convert -version", have_im);
    // The system's Python, which has Pillow when it is installed.
    run_command("/usr/bin/python3 -c 'import PIL'", have_pil);
    bool have_netpbm = true;
    run_command("command -v pcxtoppm", have_netpbm);
    if (!have_im && !have_pil) GTEST_SKIP() << "neither ImageMagick nor Pillow is installed";
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.what);
        write_file(folder / "IN.PCX", variant_file(v));
        std::string file = "'";
        // Single quotes let the folder's path contain spaces, though not a single quote.
        file += path("IN.PCX") + "'";
        std::vector<std::string> commands;
        // ImageMagick reads its own meaning into the palettes of the kinds
        // below 24 bits; those are checked against netpbm and Pillow.
        if (have_im && v.bits == 8) commands.push_back("convert " + file + " -depth 8 rgb:-");
        // Version 3 files carry no palette, which only this program then
        // takes as the standard 16 colours; netpbm reads no 4th plane.
        if (have_netpbm && v.version != 3 && !(v.bits == 8 && v.planes == 4))
            commands.push_back("pcxtoppm " + file + " | tail -c " + std::to_string(v.width * v.depth * 3));
        // Pillow reads black and white and 24 bits, lines without padding
        // (it takes a padded line's planes apart elsewhere).
        const bool pillow_reads = ((v.bits == 1 && v.planes == 1) || (v.bits == 8 && v.planes == 3)) &&
                                  line_bytes(v) == fewest_bytes(v);
        if (have_pil && pillow_reads)
            commands.push_back("/usr/bin/python3 -c 'import sys; from PIL import Image; sys.stdout.buffer.write("
                               "Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' " + file);
        if (v.both_black) commands.clear();  // the tools show such a file black
        for (const std::string& command : commands) {
            bool ok = true;
            const std::string rgb = run_command(command, ok);
            // Also guards the indexing below: each command must yield exactly three bytes per
            // pixel, with no image header left in front.
            ASSERT_TRUE(ok && rgb.size() == size_t(v.width) * v.depth * 3) << command;
            for (int y = 0; y < v.depth; ++y)
                for (int x = 0; x < v.width; ++x) {
                    const size_t at = 3 * (size_t(y) * v.width + size_t(x));
                    const Rgb c{uint8_t(rgb[at]), uint8_t(rgb[at + 1]), uint8_t(rgb[at + 2])};
                    // Compares densities rather than colours, since density is all the loader
                    // keeps.
                    EXPECT_EQ(reference_density(c), expected_density(v, x, y))
                        << command << " pixel " << x << "," << y;
                }
        }
    }
}

}  // namespace
}  // namespace pcxtest
