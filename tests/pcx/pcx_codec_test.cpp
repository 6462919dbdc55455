// The block loops of the row codec against plain byte-at-a-time reference
// codecs, in both the wide and the portable form: rows of noise, runs and
// high bytes at every length around the block sizes, odd line lengths,
// files long enough to be read in several blocks, and files cut short.
#include <random>

#include "pcx/pcx_codec.h"
#include "pcx_files.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

// The encoding, one byte at a time: runs of 2 to 63, singles from C0h up
// escaped by a count of one.
std::vector<uint8_t> reference_encode(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    for (size_t p = 0; p < row.size();) {
        size_t n = 1;
        while (n < 63 && p + n < row.size() && row[p + n] == row[p]) ++n;
        if (n >= 2 || row[p] >= 0xC0) out.push_back(uint8_t(0xC0 | n));
        out.push_back(row[p]);
        p += n;
    }
    return out;
}

// The decoding of a whole file's rows, one code at a time, as loaded: the
// row buffer starts zeroed and keeps what no code of a row wrote; runs stop
// at the width; each row goes through the gray map. Returns the rows
// complete before the bytes ran out.
std::vector<std::vector<uint8_t>> reference_decode(const std::string& file, uint16_t width,
                                                   uint16_t bytes_per_line, uint16_t depth,
                                                   const uint8_t map[256]) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> buffer(width, 0);
    size_t at = 128;
    for (uint16_t y = 0; y < depth; ++y) {
        uint32_t i = 0;
        do {
            if (at >= file.size()) return rows;
            const uint8_t c = uint8_t(file[at++]);
            if ((c & 0xC0) == 0xC0) {
                if (at >= file.size()) return rows;
                const uint8_t v = uint8_t(file[at++]);
                for (uint32_t k = 0; k < uint32_t(c & 0x3F); ++k)
                    if (i + k < width) buffer[i + k] = v;
                i += c & 0x3F;
            } else {
                if (i < width) buffer[i] = c;
                ++i;
            }
        } while (i < bytes_per_line);
        for (uint8_t& b : buffer) b = map[b];
        rows.push_back(buffer);
    }
    return rows;
}

// Rows of the kinds the loops treat differently.
enum class Pattern { NOISE, HIGH, RUNS, PAIRS, FLAT, STRIPES };

struct PatternCase {
    const char* what;
    Pattern pattern;
};

const PatternCase PATTERNS[] = {
    {"noise", Pattern::NOISE},   // few runs, a quarter of the bytes escaped
    {"high", Pattern::HIGH},     // every byte escaped
    {"runs", Pattern::RUNS},     // runs of 1 to 80, longer ones split at 63
    {"pairs", Pattern::PAIRS},   // a run of two at every other byte
    {"flat", Pattern::FLAT},     // one value
    {"stripes", Pattern::STRIPES},  // runs ending at the blocks' edges
};

std::vector<uint8_t> pattern_row(Pattern pattern, size_t length, std::mt19937& rng) {
    std::vector<uint8_t> row(length);
    switch (pattern) {
        case Pattern::NOISE:
            for (auto& b : row) b = uint8_t(rng());
            break;
        case Pattern::HIGH:
            for (auto& b : row) b = uint8_t(0xC0 | (rng() & 0x3F));
            break;
        case Pattern::RUNS:
            for (size_t i = 0; i < length;) {
                const size_t n = std::min<size_t>(length - i, 1 + rng() % 80);
                std::fill_n(row.begin() + long(i), n, uint8_t(rng()));
                i += n;
            }
            break;
        case Pattern::PAIRS:
            for (size_t i = 0; i < length; ++i) row[i] = uint8_t(0xBE + i / 2 % 4);
            break;
        case Pattern::FLAT:
            std::fill(row.begin(), row.end(), uint8_t(0xC7));
            break;
        case Pattern::STRIPES:
            for (size_t i = 0; i < length; ++i) row[i] = uint8_t((i / 32) % 2 ? 0xFF : 0xC0);
            break;
    }
    return row;
}

// Lengths around the block sizes and the tail the loops copy.
const size_t LENGTHS[] = {1,  2,  3,  31, 32,  33,  34,  63,  64,   65,   95,
                          96, 97, 98, 127, 128, 129, 160, 161, 1000, 2047, 2048};

// Runs each test in the wide form (when the processor has it) and the
// portable one.
class PcxCodec : public PcxTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam() && !wide_codec_available()) GTEST_SKIP() << "no wide instructions here";
        use_wide_codec(GetParam());
        PcxTest::SetUp();
    }
    void TearDown() override { use_wide_codec(true); }
};

TEST_P(PcxCodec, EncodesEveryRowAsTheReferenceDoes) {
    std::mt19937 rng(11);
    for (const PatternCase& p : PATTERNS)
        for (size_t length : LENGTHS)
            for (int trial = 0; trial < 3; ++trial) {
                SCOPED_TRACE(std::string(p.what) + " of " + std::to_string(length));
                const std::vector<uint8_t> row = pattern_row(p.pattern, length, rng);
                // Exactly the room promised, so a write past it is caught
                // under the address sanitizer.
                std::vector<uint8_t> out(2 * length);
                out.resize(encode_pcx_row_to(row.data(), uint16_t(length), out.data()));
                ASSERT_EQ(out, reference_encode(row));
                // The save encodes densities as gray levels on the way.
                std::vector<uint8_t> inverted(row), flipped(2 * length);
                for (uint8_t& b : inverted) b = uint8_t(255 - b);
                flipped.resize(encode_row(row.data(), uint32_t(length), flipped.data(), 0xFF));
                ASSERT_EQ(flipped, reference_encode(inverted));
            }
}

// Encoded streams of every kind of code, made code by code: literals,
// escaped singles, runs of every count including zero.
std::string random_codes(size_t pixels, std::mt19937& rng) {
    std::string s;
    for (size_t i = 0; i < pixels;) {
        const unsigned kind = rng() % 8;
        if (kind < 4) {
            s += char(rng() % 0xC0);
            ++i;
        } else if (kind < 6) {
            s += char(0xC1);
            s += char(rng());
            ++i;
        } else {
            const unsigned n = rng() % 64;
            s += char(0xC0 | n);
            s += char(rng());
            i += n;
        }
    }
    return s;
}

struct ShapeCase {
    const char* what;
    uint16_t width, bytes_per_line, depth;
};

const ShapeCase SHAPES[] = {
    {"widest", 2048, 2048, 300},     // several blocks of the file
    {"padded", 2047, 2048, 100},     // one padding byte per line
    {"short line", 2048, 1500, 60},  // the line ends before the width
    {"long line", 700, 1000, 100},   // pixels past the width are dropped
    {"narrow", 5, 5, 50},
};

TEST_P(PcxCodec, DecodesEveryFileAsTheReferenceDoes) {
    std::mt19937 rng(5);
    for (const ShapeCase& c : SHAPES)
        for (const PatternCase& p : PATTERNS) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.what);
            FileSpec f = gray_image(c.width, c.depth, [](int, int) { return 0; }, c.bytes_per_line);
            std::string bytes = header_bytes(f);
            for (uint16_t y = 0; y < c.depth; ++y) {
                // The writer's encoding of the pattern, and every code now
                // and then, each line's codes ending where the line does or
                // with a run past it.
                if (y % 3 == 2) {
                    bytes += random_codes(c.bytes_per_line, rng);
                } else {
                    const auto row = pattern_row(p.pattern, c.bytes_per_line, rng);
                    const auto e = reference_encode(row);
                    bytes.append(e.begin(), e.end());
                }
            }
            bytes += char(12);
            bytes.append(reinterpret_cast<const char*>(f.palette.data()), f.palette.size());
            write_file(folder / "IN.PCX", bytes);

            open_store(8192);
            const uint16_t code = load_file("IN.PCX");
            uint8_t map[256];
            for (int k = 0; k < 256; ++k) map[k] = uint8_t(255 - k);
            const auto expected = reference_decode(bytes, c.width, c.bytes_per_line, c.depth, map);
            ASSERT_EQ(code, expected.size() == c.depth ? 0 : ERR_READING_FILE);
            ASSERT_EQ(store_layout.image_depth, expected.size());
            for (size_t y = 0; y < expected.size(); ++y) {
                auto got = stored_row(uint16_t(store_layout.top_row + y));
                got.resize(c.width);
                ASSERT_EQ(got, expected[y]) << "row " << y;
            }
        }
}

// Palettes whose gray map is the inversion, the identity or neither, and
// files cut at every few bytes of their last rows.
TEST_P(PcxCodec, DecodesThroughEveryPaletteAndStopsWhereTheFileEnds) {
    std::mt19937 rng(3);
    const uint16_t width = 640, depth = 20;
    std::string rows;
    for (uint16_t y = 0; y < depth; ++y) rows += random_codes(width, rng);

    struct PaletteCase {
        const char* what;
        std::vector<uint8_t> palette;
    };
    std::vector<uint8_t> reversed(768), colour(768);
    for (int k = 0; k < 768; ++k) {
        reversed[size_t(k)] = uint8_t(255 - k / 3);
        colour[size_t(k)] = uint8_t(k * 7);
    }
    const PaletteCase palettes[] = {{"ramp", gray_ramp()}, {"reversed", reversed}, {"colour", colour}};
    for (const PaletteCase& pc : palettes) {
        FileSpec f = gray_image(width, depth, [](int, int) { return 0; });
        std::memcpy(pcx_palette, pc.palette.data(), 768);
        build_gray_map();
        uint8_t map[256];
        std::memcpy(map, gray_map, 256);
        // The rows cut short, the palette kept after them: the decoder then
        // reads the marker and palette as rows until they end too.
        for (size_t cut = rows.size(); cut + 4000 > rows.size() && cut > 0; cut -= 97) {
            SCOPED_TRACE(std::string(pc.what) + " cut at " + std::to_string(cut));
            std::string bytes = header_bytes(f) + rows.substr(0, cut) + char(12);
            bytes.append(reinterpret_cast<const char*>(pc.palette.data()), 768);
            write_file(folder / "IN.PCX", bytes);
            open_store();
            const uint16_t code = load_file("IN.PCX");
            const auto expected = reference_decode(bytes, width, width, depth, map);
            ASSERT_EQ(code, expected.size() == depth ? 0 : ERR_READING_FILE);
            ASSERT_EQ(store_layout.image_depth, expected.size());
            for (size_t y = 0; y < expected.size(); ++y) {
                auto got = stored_row(uint16_t(store_layout.top_row + y));
                got.resize(width);
                ASSERT_EQ(got, expected[y]) << "row " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PcxCodec, ::testing::Bool(),
                         [](const auto& form) { return form.param ? "wide" : "portable"; });

}  // namespace
}  // namespace pcxtest
