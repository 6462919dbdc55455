// The block loops of the row codec against plain byte-at-a-time reference
// codecs, in every form the processor has: rows of noise, of a picture and
// of a dithered picture, runs and high bytes at every length around the
// block sizes, odd line lengths, files long enough to be read in several
// blocks, and files cut short.
#include <cstdio>
#include <random>

#include "pcx/pcx_codec.h"
#include "pcx/pcx_writer.h"
#include "pcx_files.h"
#include "platform/threads.h"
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

// The decoding of a whole file's rows by the reader's code-at-a-time model
// (decode_pcx_row), as loaded: the row buffer starts zeroed and keeps what
// no code of a row wrote; runs stop at the width; each row goes through the
// gray map in place (pixels past a short line are mapped again each row, as
// the load leaves them). Returns the rows complete before the bytes ran out.
std::vector<std::vector<uint8_t>> reference_decode(std::string file, uint16_t width,
                                                   uint16_t bytes_per_line, uint16_t depth,
                                                   const uint8_t map[256]) {
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> buffer(width, 0);
    std::FILE* f = fmemopen(file.data() + 128, file.size() - 128, "rb");
    if (!f) return rows;
    for (uint16_t y = 0; y < depth; ++y) {
        if (!decode_pcx_row(f, buffer.data(), width, bytes_per_line)) break;
        for (uint8_t& b : buffer) b = map[b];
        rows.push_back(buffer);
    }
    std::fclose(f);
    return rows;
}

// Rows of the kinds the loops treat differently.
enum class Pattern {
    NOISE, HIGH, RUNS, PAIRS, FLAT, STRIPES, ONE_TWO, RUN63, RUN64, CROSSING, PICTURE, DITHERED
};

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
    {"one-two", Pattern::ONE_TWO},  // runs of 1 and 2 in turn, high and low
    {"run63", Pattern::RUN63},      // runs of exactly 63: one whole count each
    {"run64", Pattern::RUN64},      // runs of exactly 64: a count and a single
    {"crossing", Pattern::CROSSING},  // a run across every 32-byte boundary
    {"picture", Pattern::PICTURE},    // a gradient with text and mild noise
    {"dithered", Pattern::DITHERED},  // that picture through a 4 x 4 screen
};

// A gradient with a line of dark text strokes and mild noise, and that
// picture through a 4 x 4 ordered screen (0 or 255, runs of 1 and 2).
uint8_t picture_value(size_t x, uint32_t noise) {
    int v = int(x / 12) + int(noise & 3);
    if ((x / 7) % 5 == 1) v = 12;  // a stroke
    return uint8_t(v);
}

constexpr uint8_t SCREEN_4X4[16] = {0, 128, 32, 160, 192, 64, 224, 96, 48, 176, 16, 144, 240, 112, 208, 80};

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
        case Pattern::ONE_TWO:
            for (size_t i = 0; i < length; ++i) row[i] = (i % 3 == 0) ? 0xFF : 0x00;
            break;
        case Pattern::RUN63:
        case Pattern::RUN64: {
            const size_t n = pattern == Pattern::RUN63 ? 63 : 64;
            for (size_t i = 0; i < length; ++i) row[i] = uint8_t(i / n % 2 ? 0xC3 : 0x21);
            break;
        }
        case Pattern::CROSSING: {
            // Noise, and over the k-th multiple of 32 a run from a few bytes
            // before it to a few bytes after, each a different amount.
            for (auto& b : row) b = uint8_t(rng());
            for (size_t k = 1; 32 * k < length; ++k) {
                const size_t from = 32 * k - 1 - k % 7, to = std::min(length, 32 * k + 1 + k % 13);
                std::fill(row.begin() + long(from), row.begin() + long(to), uint8_t(0xC0 + k % 64));
            }
            break;
        }
        case Pattern::PICTURE:
        case Pattern::DITHERED: {
            const uint32_t y = rng() % 4;
            for (size_t i = 0; i < length; ++i) {
                const uint8_t v = picture_value(i + y * 5, rng() % 7 == 0 ? uint32_t(rng()) : 0);
                row[i] = pattern == Pattern::PICTURE ? v
                         : v > SCREEN_4X4[y * 4 + i % 4] ? 0xFF : 0x00;
            }
            break;
        }
    }
    return row;
}

// Lengths around the block sizes and the tail the loops copy.
const size_t LENGTHS[] = {1,  2,  3,  31, 32,  33,  34,  63,  64,   65,   95,
                          96, 97, 98, 127, 128, 129, 160, 161, 1000, 2047, 2048};

// Runs each test in every form the processor has.
class PcxCodec : public PcxTest, public ::testing::WithParamInterface<CodecForm> {
protected:
    void SetUp() override {
        if (!codec_form_available(GetParam()))
            GTEST_SKIP() << "the processor lacks the " << codec_form_name(GetParam()) << " codec form";
        saved_ = codec_form();
        use_codec_form(GetParam());
        PcxTest::SetUp();
    }
    void TearDown() override { use_codec_form(saved_); }
    CodecForm saved_ = CodecForm::PORTABLE;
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

// A save spreads its rows over the pool's threads in groups: the file is
// the same byte for byte whatever their number, in every form, for images
// of one row, of a group and a few rows, and of several groups.
TEST_P(PcxCodec, SavesTheSameBytesWhateverTheNumberOfThreads) {
    std::mt19937 rng(17);
    struct SizeCase {
        uint16_t width, depth;
    };
    for (const SizeCase& c : {SizeCase{2048, 1}, SizeCase{601, 259}, SizeCase{2048, 700}}) {
        open_store(4096);
        std::vector<std::vector<uint8_t>> rows;
        const Pattern kinds[] = {Pattern::PICTURE, Pattern::DITHERED, Pattern::NOISE, Pattern::ONE_TWO};
        for (uint16_t y = 0; y < c.depth; ++y) rows.push_back(pattern_row(kinds[y % 4], c.width, rng));
        put_image(rows, c.width);
        // The file as the reference encoder makes it: densities saved as
        // gray levels.
        std::string expected;
        for (const auto& row : rows) {
            std::vector<uint8_t> gray(row);
            for (uint8_t& b : gray) b = uint8_t(255 - b);
            const auto e = reference_encode(gray);
            expected.append(e.begin(), e.end());
        }
        for (unsigned threads = 1; threads <= 16; ++threads) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.depth) + ", " +
                         std::to_string(threads) + " threads");
            platform::set_thread_count(threads);
            ASSERT_EQ(pcx_write(path("OUT.PCX").c_str(), 0, c.width, store_layout.top_row, c.depth), 0);
            const std::string saved = read_file(folder / "OUT.PCX");
            ASSERT_EQ(saved.size(), 128 + expected.size() + 769);
            ASSERT_TRUE(saved.compare(128, expected.size(), expected) == 0);
        }
        platform::set_thread_count(0);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, PcxCodec,
                         ::testing::Values(CodecForm::PORTABLE, CodecForm::AVX2, CodecForm::AVX512),
                         [](const auto& form) {
                             switch (form.param) {
                                 case CodecForm::AVX2: return "avx2";
                                 case CodecForm::AVX512: return "avx512";
                                 default: return "portable";
                             }
                         });

}  // namespace
}  // namespace pcxtest
