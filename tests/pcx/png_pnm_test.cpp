// Opening PNG and netpbm images: each colour type, bit depth and form made
// here (PNG through libpng's writer, netpbm byte by byte), loaded and
// compared pixel by pixel with densities computed here; broken files are
// refused without changing the image.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "pcx/gray_level.h"
#include "pcx/image_rows.h"
#include "pcx_files.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

// The expected gray for one colour. Three equal channels come back as they are, so rounding in the
// weighted sum can't lower a neutral gray by one. Otherwise each product is rounded to float, the
// three are added as doubles and the fraction is dropped: (255, 255, 0) gives 76.5 + 150.45 =
// 226.95, so 226.
uint8_t reference_gray(int r, int g, int b) {
    if (r == g && g == b) return uint8_t(r);
    const double sum = double(float(0.3 * r)) + double(float(0.59 * g)) + double(float(0.11 * b));
    return uint8_t(std::min(255, int(sum)));
}

// ---- PNG ---------------------------------------------------------------------

struct PngCase {
    // Shown in failure traces and, through name_of, used as the test's name, so entries of one
    // table need names that stay distinct after the replacement there.
    const char* what;
    int colour_type, bit_depth;
    bool interlaced;
    // 13 is no multiple of 8, so rows of 1, 2 or 4 bits end inside a byte, and both sizes pass the
    // 8 by 8 pattern of Adam7 interlacing.
    int width = 13, depth = 9;
};

// Samples stored for each pixel, alpha included; a palette image has one, the index. The default
// covers RGB with alpha.
int channels_of(int colour_type) {
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_PALETTE: return 1;
        case PNG_COLOR_TYPE_RGB: return 3;
        default: return 4;
    }
}

// Sample c of pixel (x, y), in the case's bit depth.
int sample(const PngCase& c, int x, int y, int ch) {
    // The largest value the bit depth holds; the remainder by top + 1 keeps each sample in 0..top.
    // With 8 bits, pixel (1, 0) of channel 0 is 4099 % 256 = 3.
    const int top = (1 << c.bit_depth) - 1;
    // Palette indices use smaller steps. With 2 bits, pixel (0, 1) gets index 3 while the palette
    // holds entries 0 to 2, which exercises the missing entry.
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) return (x * 5 + y * 3) % (top + 1);
    return (x * 4099 + y * 977 + ch * 7919 + x * y * 31) % (top + 1);
}

// The palette: 2^bits colours, the last entry left out so that an index
// past the palette's end occurs.
png_color palette_entry(int k) { return png_color{uint8_t(k * 41), uint8_t(255 - k * 13), uint8_t(k * k)}; }
// One less than the number of indices the bit depth allows: 1 entry for 1 bit, 15 for 4 bits.
int palette_size(const PngCase& c) { return (1 << c.bit_depth) - 1; }

// Sixteen-bit samples keep their high byte, so 0x1234 becomes 0x12. Smaller depths scale without a
// remainder, because 255 is divisible by 1, 3, 15 and 255: 10 of 15 becomes 170.
uint8_t to_8_bits(const PngCase& c, int v) {
    if (c.bit_depth == 16) return uint8_t(v >> 8);
    return uint8_t(v * 255 / ((1 << c.bit_depth) - 1));
}

// Works out the stored value from the same sample() that write_png writes, without reading the
// file back. Density is the complement of gray, so white is 0 and black is 255.
uint8_t expected_density(const PngCase& c, int x, int y) {
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) {
        const int k = sample(c, x, y, 0);
        // An index with no palette entry is expected to load as full density, the same as black.
        if (k >= palette_size(c)) return 255;
        const png_color p = palette_entry(k);
        // With 2 bits, index 1 is the colour (41, 242, 1): its gray is 155.19 cut to 155, and the
        // density is 100.
        return uint8_t(255 - reference_gray(p.red, p.green, p.blue));
    }
    // Gray with and without alpha both use channel 0 only. Alpha has no part in the expected value
    // here or for RGB below, although the samples written for it vary.
    if (channels_of(c.colour_type) <= 2) return uint8_t(255 - to_8_bits(c, sample(c, x, y, 0)));
    return uint8_t(255 - reference_gray(to_8_bits(c, sample(c, x, y, 0)), to_8_bits(c, sample(c, x, y, 1)),
                                        to_8_bits(c, sample(c, x, y, 2))));
}

// Writes the case's image with libpng and returns false if the file can't be opened, libpng
// reports an error or closing fails. The tests assert the result, so a failed write isn't mistaken
// for a loading error.
bool write_png(const std::string& path, const PngCase& c) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = channels_of(c.colour_type);
    const int bytes = c.bit_depth == 16 ? 2 : 1;
    // One byte for each sample, or two at 16 bits, whatever the packing in the file. The rows must
    // outlive png_write_image, which reads them through the pointers collected below.
    std::vector<std::vector<uint8_t>> rows(size_t(c.depth), std::vector<uint8_t>(size_t(c.width) * channels * bytes + 1));
    // With no error handler given, libpng reports a fatal error by jumping back here, where setjmp
    // then returns nonzero. This has to be set before the calls below that may fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(c.width), png_uint_32(c.depth), c.bit_depth, c.colour_type,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Filled for each colour type but handed to libpng for palette images only. It must be set
    // before png_write_info, which writes the palette chunk ahead of the image data.
    for (int k = 0; k < palette_size(c); ++k) palette.push_back(palette_entry(k));
    if (c.colour_type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), int(palette.size()));
    png_write_info(png, info);
    // The rows hold one sample per byte; libpng packs them to 1, 2 or 4 bits as it writes.
    if (c.bit_depth < 8) png_set_packing(png);
    if (c.bit_depth == 16) png_set_swap(png);  // rows below hold little-endian samples
    std::vector<png_bytep> pointers;
    for (int y = 0; y < c.depth; ++y) {
        uint8_t* out = rows[size_t(y)].data();
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                const int v = sample(c, x, y, ch);
                if (bytes == 2) *out++ = uint8_t(v), *out++ = uint8_t(v >> 8);
                else *out++ = uint8_t(v);
            }
        pointers.push_back(rows[size_t(y)].data());
    }
    // Takes the whole image at once because an interlaced file needs several passes over the same
    // rows; libpng makes those passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a failure there counts as a failed
    // write.
    return std::fclose(f) == 0;
}

// Each colour type at several depths, then interlaced forms and two extreme sizes. In the
// interlaced one-pixel image only the first Adam7 pass holds a pixel, so the other passes are
// empty.
const PngCase PNGS[] = {
    {"gray 1", PNG_COLOR_TYPE_GRAY, 1, false},
    {"gray 2", PNG_COLOR_TYPE_GRAY, 2, false},
    {"gray 4", PNG_COLOR_TYPE_GRAY, 4, false},
    {"gray 8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"gray 16", PNG_COLOR_TYPE_GRAY, 16, false},
    {"gray alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"gray alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
    {"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false},
    {"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false},
    {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false},
    {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    {"interlaced gray 8", PNG_COLOR_TYPE_GRAY, 8, true},
    {"interlaced gray 1", PNG_COLOR_TYPE_GRAY, 1, true},
    {"interlaced palette 4", PNG_COLOR_TYPE_PALETTE, 4, true},
    {"interlaced rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
    {"widest rgb", PNG_COLOR_TYPE_RGB, 8, false, 2048, 2},
    {"one pixel", PNG_COLOR_TYPE_GRAY, 8, true, 1, 1},
};

// GoogleTest accepts only letters, digits and underscores in parameter names, so "gray 16" becomes
// "gray_16".
std::string name_of(const char* what) {
    std::string n = what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

class PngFile : public PcxTest, public ::testing::WithParamInterface<PngCase> {};

// Writes the case, loads it and compares each pixel. ASSERT inside the loops stops at the first
// wrong pixel instead of reporting thousands.
TEST_P(PngFile, LoadsAsGrayPixelForPixel) {
    const PngCase& c = GetParam();
    ASSERT_TRUE(write_png(path("IN.PNG"), c));
    ASSERT_EQ(load_file("IN.PNG"), 0);
    EXPECT_EQ(store_layout.image_width, c.width);
    EXPECT_EQ(store_layout.image_depth, c.depth);
    for (int y = 0; y < c.depth; ++y) {
        // Image row y lies at top_row + y in the store, since the image needn't begin at the
        // store's first row.
        const auto row = stored_row(uint16_t(store_layout.top_row + y));
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(row[size_t(x)], expected_density(c, x, y)) << "pixel " << x << "," << y;
        // A stored row may be longer than the image is wide; what lies beyond the last pixel must
        // be 0, which is white.
        for (size_t x = size_t(c.width); x < row.size(); ++x) ASSERT_EQ(row[x], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngFile, ::testing::ValuesIn(PNGS),
                         [](const auto& p) { return name_of(p.param.what); });

// Copies the store and its layout as it is constructed, through the member initialisers. Create it
// after put_image and before the load under test; expect_unchanged then compares the current
// globals with the copies.
struct Snapshot {
    std::vector<uint8_t> store = whole_store();
    StoreLayout layout = store_layout;
    void expect_unchanged() const {
        EXPECT_EQ(whole_store(), store);
        EXPECT_EQ(store_layout.image_width, layout.image_width);
        EXPECT_EQ(store_layout.image_depth, layout.image_depth);
        EXPECT_EQ(store_layout.image_present, layout.image_present);
    }
};

// The editor's limits: as wide as --max-width says, never deeper than PCX
// can say; a refusal names the option that opens the image, where one does.
TEST_F(PcxTest, SizeRefusalsNameTheLimitAndTheWayOut) {
    // The cases sit on both sides of each limit. A width of 70000 under a limit of 2048 must name
    // the PCX maximum and not --max-width, because no option could open it.
    struct Case {
        uint32_t max_width, width, depth;
        uint16_t code;
        const char* reason;
    } cases[] = {
        {2048, 2048, 65535, 0, ""},
        {2048, 2049, 1, ERR_IMAGE_TOO_WIDE,
         "2049 pixels wide; start with --max-width 2049 (or --large) to open it"},
        {3000, 2480, 3508, 0, ""},
        {3000, 4000, 3, ERR_IMAGE_TOO_WIDE,
         "4000 pixels wide; start with --max-width 4000 (or --large) to open it"},
        {65535, 65535, 65535, 0, ""},
        {65535, 65536, 1, ERR_IMAGE_TOO_WIDE, "65536 pixels wide, more than the 65535 a PCX image can hold"},
        {2048, 70000, 1, ERR_IMAGE_TOO_WIDE, "70000 pixels wide, more than the 65535 a PCX image can hold"},
        {65535, 1, 65536, ERR_IMAGE_TOO_DEEP, "65536 rows deep, more than the 65535 a PCX image can hold"},
    };
    // The limits are global, so they are put back after the loop for later tests. The loop uses
    // EXPECT, not ASSERT, since an ASSERT would return before that.
    const ImageLimits kept = image_limits;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth) + " under " +
                     std::to_string(c.max_width));
        image_limits.max_width = c.max_width;
        // Clears the reason left by the case before, so that an accepted size can be checked for
        // an empty one.
        set_load_reason("%s", "");
        EXPECT_EQ(check_image_size(c.width, c.depth), c.code);
        EXPECT_STREQ(load_reason(), c.reason);
    }
    image_limits = kept;
}

// A netpbm file one row deeper than PCX can say is refused before a row is
// stored, and standard error says why.
TEST_F(PcxTest, AnImageDeeperThanPcxCanSayIsRefusedWhole) {
    // An image is already in place, so that a refusal which cleared or overwrote it would show.
    put_image(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(600, 55)), 600);
    const Snapshot before;
    // All 65536 pixel bytes are present, which leaves the depth as the only ground for refusal.
    write_file(folder / "TALL.PGM", "P5 1 65536 255\n" + std::string(65536, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_file("TALL.PGM"), ERR_IMAGE_TOO_DEEP);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillora: " + path("TALL.PGM") + ": 65536 rows deep, more than the 65535 a PCX image can hold\n");
    before.expect_unchanged();
}

// Damages a good file at successive points and loads each result over an existing image. The error
// code is compared exactly; of the message, only the program and path prefix and the single line
// are checked.
TEST_F(PcxTest, BrokenPngFilesAreRefusedWithTheirReason) {
    ASSERT_TRUE(write_png(path("GOOD.PNG"), PngCase{"", PNG_COLOR_TYPE_RGB, 8, false, 300, 40}));
    const std::string good = read_file(folder / "GOOD.PNG");
    ASSERT_TRUE(write_png(path("WIDE.PNG"), PngCase{"", PNG_COLOR_TYPE_GRAY, 8, false, 2049, 1}));
    // The cuts follow the PNG layout: 8 bytes of signature, then a header chunk of 4 + 4 + 13 + 4
    // bytes. Byte 29 therefore begins the header's check sum, and 33 bytes end just after it.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t code;
        bool unchanged;  // refused before any row was stored
    } cases[] = {
        {"signature only", good.substr(0, 8), ERR_READING_FILE, true},
        {"header's check sum wrong", [&] { std::string b = good; b[29] ^= 1; return b; }(), ERR_READING_FILE, true},
        {"no image data", good.substr(0, 33), ERR_READING_FILE, true},
        {"data cut short", good.substr(0, good.size() / 2), ERR_READING_FILE, false},
        {"2049 pixels wide", read_file(folder / "WIDE.PNG"), ERR_IMAGE_TOO_WIDE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case, because a file cut inside its image data may have replaced some
        // rows.
        put_image(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(600, 55)), 600);
        const Snapshot before;
        write_file(folder / "IN.PNG", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_file("IN.PNG"), c.code);
        const std::string said = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(said.rfind("quillora: " + path("IN.PNG") + ": ", 0), 0u) << said;
        // Exactly one line: a message printed by libpng's default handlers beside the program's
        // own would raise the count.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Where the flag is false nothing is claimed about the old image; it may or may not
        // survive.
        if (c.unchanged) before.expect_unchanged();
    }
}

// Loading 400 rows into a small store must report the memory error and still keep as many rows as
// max_image_depth allows, with correct pixels. Interlaced rows are complete only after the last
// pass, so the reader can't simply stop at the first row that doesn't fit.
TEST_F(PcxTest, APngDeeperThanTheStoreKeepsWhatFitsInterlacedOrNot) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        open_store(64);
        const PngCase c{"", PNG_COLOR_TYPE_RGB, 8, interlaced, 100, 400};
        ASSERT_TRUE(write_png(path("IN.PNG"), c));
        EXPECT_EQ(load_file("IN.PNG"), ERR_MEMORY_FOR_IMAGE);
        EXPECT_EQ(int32_t(store_layout.image_depth), store_layout.max_image_depth);
        // Steps of 7 alternate between even and odd rows. In Adam7, column 3 is filled by the
        // sixth pass on even rows and the seventh on odd ones, so both final passes must have been
        // read.
        for (uint16_t y = 0; y < store_layout.image_depth; y = uint16_t(y + 7))
            EXPECT_EQ(stored_row(uint16_t(store_layout.top_row + y))[3], expected_density(c, 3, y)) << y;
    }
}

// ---- netpbm ------------------------------------------------------------------

struct PnmCase {
    // Becomes the test's name through name_of, as in PngCase.
    const char* what;
    // The digit after P: 1 to 3 are plain text and 4 to 6 raw bytes, each in the order bitmap,
    // gray, colour.
    int kind;  // 1..6
    // Neither written to the file nor used for samples when the kind is a bitmap.
    int maxval;
    int width = 11, depth = 4;
    bool comments = false;
};

// Bitmaps are held to 0 and 1 whatever maxval says; other kinds stay in 0..maxval.
int pnm_sample(const PnmCase& c, int x, int y, int ch) {
    const int top = c.kind == 1 || c.kind == 4 ? 1 : c.maxval;
    return (x * 131 + y * 71 + ch * 29 + x * y) % (top + 1);
}
int pnm_channels(const PnmCase& c) { return c.kind == 3 || c.kind == 6 ? 3 : 1; }

// Scales to 0..255, rounding to the nearest by adding half of maxval first: 4 of 7 is (1020 + 3) /
// 7 = 146, where plain division would give 145. The product fits an int even at maxval 65535.
uint8_t scaled(const PnmCase& c, int v) { return uint8_t((v * 255 + c.maxval / 2) / c.maxval); }

uint8_t expected_density(const PnmCase& c, int x, int y) {
    // In a netpbm bitmap 1 is black, so a set bit is already full density and isn't inverted as
    // gray samples are.
    if (c.kind == 1 || c.kind == 4) return pnm_sample(c, x, y, 0) ? 255 : 0;
    if (pnm_channels(c) == 1) return uint8_t(255 - scaled(c, pnm_sample(c, x, y, 0)));
    return uint8_t(255 - reference_gray(scaled(c, pnm_sample(c, x, y, 0)), scaled(c, pnm_sample(c, x, y, 1)),
                                        scaled(c, pnm_sample(c, x, y, 2))));
}

// Builds the complete file in memory, so tests can also cut it short before writing it out.
std::string pnm_file(const PnmCase& c) {
    const bool bitmap = c.kind == 1 || c.kind == 4;
    std::string s = "P";
    s += std::to_string(c.kind) + (c.comments ? "\n# made by a test\n" : "\n");
    // The commented form puts a comment between width and height and a tab after it, so the reader
    // must skip mixed white space and comments inside the header.
    s += std::to_string(c.width) + (c.comments ? " #width\n\t" : " ") + std::to_string(c.depth) + "\n";
    // The bitmap formats have no maxval field; their data follows the height directly.
    if (!bitmap) s += std::to_string(c.maxval) + "\n";
    for (int y = 0; y < c.depth; ++y) {
        if (c.kind == 4) {
            // Each raw bitmap row starts on a new byte: 13 pixels take 2 bytes, the last 3 bits
            // being zero padding.
            std::string row(size_t((c.width + 7) / 8), '\0');
            // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
            for (int x = 0; x < c.width; ++x)
                if (pnm_sample(c, x, y, 0)) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
            s += row;
            continue;
        }
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < pnm_channels(c); ++ch) {
                // Plain kinds write v as text, separated by spaces and newlines. Raw kinds write
                // one byte, or two with the high byte first once maxval passes 255, so 256 is
                // written as 01 00.
                const int v = pnm_sample(c, x, y, ch);
                if (c.kind == 1) s += char('0' + v);  // plain bits need no spaces
                else if (c.kind <= 3) s += std::to_string(v) + (x % 5 == 4 ? "\n" : " ");
                else if (c.maxval > 255) s += char(v >> 8), s += char(v & 0xFF);
                else s += char(v);
            }
        // Raw rows get no line end, since the reader would take it for a sample.
        if (c.kind <= 3) s += "\n";
    }
    return s;
}

// Maxval 255 and 256 lie on either side of the change from one byte to two, and 7, 100 and 1000
// need real scaling. Widths of 11 and 13 leave part of a bitmap byte unused, while 2048 fills its
// bytes exactly.
const PnmCase PNMS[] = {
    {"plain bitmap", 1, 1, 11, 4, true},
    {"plain gray", 2, 255},
    {"plain gray maxval 7", 2, 7, 11, 4, true},
    {"plain colour", 3, 255},
    {"plain colour maxval 1000", 3, 1000},
    {"raw bitmap", 4, 1, 13, 5},
    {"raw bitmap widest", 4, 1, 2048, 2},
    {"raw gray", 5, 255, 11, 4, true},
    {"raw gray maxval 1", 5, 1},
    {"raw gray maxval 256", 5, 256},
    {"raw gray maxval 65535", 5, 65535},
    {"raw colour", 6, 255},
    {"raw colour maxval 100", 6, 100},
    {"raw colour maxval 65535", 6, 65535},
};

class PnmFile : public PcxTest, public ::testing::WithParamInterface<PnmCase> {};

// The same comparison as for PNG; the type of the case selects the netpbm form of
// expected_density.
TEST_P(PnmFile, LoadsAsGrayPixelForPixel) {
    const PnmCase& c = GetParam();
    write_file(folder / "IN.PNM", pnm_file(c));
    ASSERT_EQ(load_file("IN.PNM"), 0);
    EXPECT_EQ(store_layout.image_width, c.width);
    EXPECT_EQ(store_layout.image_depth, c.depth);
    for (int y = 0; y < c.depth; ++y) {
        const auto row = stored_row(uint16_t(store_layout.top_row + y));
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(row[size_t(x)], expected_density(c, x, y)) << "pixel " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PnmFile, ::testing::ValuesIn(PNMS),
                         [](const auto& p) { return name_of(p.param.what); });

// Header faults must leave the old image untouched; faults in the pixel data may come after rows
// were stored, so those cases check only the code and the message's prefix.
TEST_F(PcxTest, BrokenNetpbmFilesAreRefusedWithTheirReason) {
    // A 13-byte header and 5400 bytes of pixels. Half of the 5413 bytes leaves 2693 of pixels: two
    // whole rows of 900 and part of a third.
    const std::string good = pnm_file(PnmCase{"", 6, 255, 300, 6});
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t code;
        bool unchanged;
    } cases[] = {
        {"magic only", "P5", ERR_READING_FILE, true},
        {"no maxval", "P5 3 3\n", ERR_READING_FILE, true},
        {"maxval 0", "P5 3 3 0\n\1\1\1\1\1\1\1\1\1", ERR_READING_FILE, true},
        {"maxval 65536", "P5 3 3 65536\n", ERR_READING_FILE, true},
        {"width 0", "P5 0 3 255\n", ERR_READING_FILE, true},
        {"height 0", "P6 3 0 255\n", ERR_READING_FILE, true},
        {"letters for a size", "P2 a 3 255\n", ERR_READING_FILE, true},
        {"size past 32 bits", "P5 99999999999 1 255\n", ERR_READING_FILE, true},
        {"2049 pixels wide", "P4 2049 1\n", ERR_IMAGE_TOO_WIDE, true},
        {"raw data cut short", good.substr(0, good.size() / 2), ERR_READING_FILE, false},
        {"plain bitmap with a 2", "P1 2 1\n0 2\n", ERR_READING_FILE, false},
        {"plain gray ends early", "P2 3 2 255\n1 2 3 4\n", ERR_READING_FILE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restored for each case, as the data faults may leave a partly loaded image behind.
        put_image(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(600, 55)), 600);
        const Snapshot before;
        write_file(folder / "IN.PNM", c.bytes);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load_file("IN.PNM"), c.code);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("quillora: " + path("IN.PNM") + ": ", 0), 0u) << said;
        if (c.unchanged) before.expect_unchanged();
    }
}

// The failure comes from opening the file, before any format is recognised, and the whole of
// standard error must be this one line with the system's text for a missing file.
TEST_F(PcxTest, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_file("MISSING.PNG"), ERR_READING_FILE);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillora: " + path("MISSING.PNG") + ": No such file or directory\n");
}

}  // namespace
}  // namespace pcxtest
