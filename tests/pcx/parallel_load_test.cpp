// Loads that decode rows on many threads: the scan for where rows end
// against the one-code-at-a-time decoder, and whole loads with 2 to 16
// threads against the one-thread load (the image, the store, the result
// and the progress reports), on realistic, black-and-white and hostile
// rows, with the reader's pieces made small so that their ends fall
// everywhere, and on files cut short at many points.
#include <algorithm>
#include <cstdio>
#include <random>

#include "pcx/pcx_codec.h"
#include "pcx/pcx_report.h"
#include "pcx_files.h"
#include "platform/threads.h"
#include "ui/messages.h"

namespace pcxtest {
namespace {

enum class Style { REALISTIC, BLACK_WHITE, HOSTILE };

// Encoded rows of the given style, each made of codes until it holds
// bytes_per_line pixels; the last run of a row may reach past its end (the
// decoder drops the excess). Hostile rows mix counts of zero, escaped
// singles, runs of 63 and literals at random.
std::string encode_rows(Style style, uint16_t bytes_per_line, int depth, uint32_t seed) {
    std::mt19937 random(seed);
    auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
    std::string s;
    for (int y = 0; y < depth; ++y) {
        uint32_t pixels = 0;
        do {
            uint32_t run = 1;
            uint8_t value = 0;
            switch (style) {
                case Style::REALISTIC:
                    value = uint8_t(40 + (pixels / 8 + y) % 150 + pick(4));
                    run = pick(3) ? 1 : 2 + pick(6);
                    break;
                case Style::BLACK_WHITE:
                    value = pick(2) ? 255 : 0;
                    run = 1 + pick(2);
                    break;
                case Style::HOSTILE:
                    value = uint8_t(pick(256));
                    switch (pick(5)) {
                        case 0: run = 0; break;
                        case 1: run = 63; break;
                        case 2: run = 1 + pick(63); break;
                        default: run = 1; break;
                    }
                    break;
            }
            if (run == 1 && value < 0xC0) {
                s += char(value);
            } else {
                s += char(0xC0 | run);
                s += char(value);
            }
            pixels += run;
        } while (pixels < bytes_per_line);
    }
    return s;
}

// Where each row ends, by the plain decoder reading one code at a time.
std::vector<size_t> reference_ends(const std::string& codes, uint16_t width,
                                   uint16_t bytes_per_line) {
    std::string bytes = codes;
    std::vector<size_t> ends;
    if (bytes.empty()) return ends;
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    std::vector<uint8_t> row(width + 64);
    while (decode_pcx_row(f, row.data(), width, bytes_per_line)) ends.push_back(size_t(std::ftell(f)));
    std::fclose(f);
    return ends;
}

struct ScanCase {
    const char* what;
    Style style;
    uint16_t bytes_per_line;
};

const ScanCase SCAN_CASES[] = {
    {"realistic", Style::REALISTIC, 2048},
    {"black_and_white", Style::BLACK_WHITE, 1000},
    {"hostile", Style::HOSTILE, 777},
    {"hostile_short_lines", Style::HOSTILE, 65},
    {"one_pixel_lines", Style::HOSTILE, 1},
    {"no_bytes_per_line", Style::HOSTILE, 0},
};

// Whether a count is the last byte of some block counted from a row's
// start: the case where the scan carries a count's value into the next
// block.
bool count_ends_a_block(const std::string& codes, const std::vector<size_t>& ends) {
    size_t start = 0;
    for (size_t end : ends) {
        for (size_t q = start; q < end;) {
            const bool count = uint8_t(codes[q]) >= 0xC0;
            if (count && (q - start) % DECODE_BLOCK == DECODE_BLOCK - 1) return true;
            q += count ? 2 : 1;
        }
        start = end;
    }
    return false;
}

class RowScan : public ::testing::TestWithParam<CodecForm> {
  protected:
    void SetUp() override {
        if (!codec_form_available(GetParam()))
            GTEST_SKIP() << "the processor lacks the " << codec_form_name(GetParam()) << " codec form";
        saved_ = codec_form();
        use_codec_form(GetParam());
    }
    void TearDown() override { use_codec_form(saved_); }
    CodecForm saved_ = CodecForm::PORTABLE;
};

TEST_P(RowScan, FindsTheRowEndsOfThePlainDecoderAndStopsAtAnUnfinishedRow) {
    constexpr size_t ROWS = 2000;
    bool carried = false;
    for (const ScanCase& c : SCAN_CASES) {
        SCOPED_TRACE(c.what);
        const std::string codes = encode_rows(c.style, c.bytes_per_line, ROWS, c.bytes_per_line);
        const auto* data = reinterpret_cast<const uint8_t*>(codes.data());
        const std::vector<size_t> want = reference_ends(codes, 600, c.bytes_per_line);
        ASSERT_EQ(want.size(), ROWS);
        carried = carried || count_ends_a_block(codes, want);

        std::vector<size_t> ends(want.size() + 1);
        ASSERT_EQ(scan_row_ends(data, codes.size(), c.bytes_per_line, ROWS + 1, ends.data()), ROWS);
        ends.pop_back();
        EXPECT_EQ(ends, want);
        // No more rows than asked for.
        EXPECT_EQ(scan_row_ends(data, codes.size(), c.bytes_per_line, 7, ends.data()), 7u);

        // Cut anywhere, the bytes hold the rows that end inside them: 400
        // cuts spread over the bytes, and at the end of each of the first
        // rows and a byte either side of it. Each scan starts two rows
        // before the cut.
        std::vector<size_t> cuts;
        for (size_t cut = 0; cut < codes.size(); cut += codes.size() / 400 + 1) cuts.push_back(cut);
        for (size_t r = 0; r < 20; ++r)
            for (size_t d : {want[r] - 1, want[r], want[r] + 1}) cuts.push_back(d);
        for (size_t cut : cuts) {
            const auto whole = uint32_t(std::upper_bound(want.begin(), want.end(), cut) - want.begin());
            const uint32_t skipped = whole < 2 ? 0 : whole - 2;
            const size_t from = skipped ? want[skipped - 1] : 0;
            ASSERT_EQ(scan_row_ends(data + from, cut - from, c.bytes_per_line, ROWS + 1, ends.data()),
                      whole - skipped)
                << cut;
        }
    }
    EXPECT_TRUE(carried) << "no count fell on a block's last byte";
}

INSTANTIATE_TEST_SUITE_P(Forms, RowScan,
                         ::testing::Values(CodecForm::PORTABLE, CodecForm::AVX2, CodecForm::AVX512),
                         [](const auto& form) {
                             switch (form.param) {
                                 case CodecForm::PORTABLE: return std::string("portable");
                                 case CodecForm::AVX2: return std::string("avx2");
                                 default: return std::string("avx512");
                             }
                         });

// ---- Whole loads ------------------------------------------------------------

std::vector<uint32_t> progress_seen;

struct Outcome {
    uint16_t code = 0;
    uint32_t width = 0, depth = 0, stride = 0;
    std::vector<uint8_t> store;
    std::vector<uint32_t> progress;
    bool operator==(const Outcome&) const = default;
};

struct LoadCase {
    const char* what;
    Style style;
    uint16_t width, bytes_per_line, depth;
    uint32_t memory_kb = 1024;
    uint16_t base_width = 0;  // appended below an image this wide (0: a new load)
    uint8_t palette = 0;      // 0 gray ramp, 1 densities, 2 a table
};

const LoadCase LOAD_CASES[] = {
    {"realistic", Style::REALISTIC, 1200, 1200, 300},
    {"black_and_white", Style::BLACK_WHITE, 800, 800, 400},
    {"hostile", Style::HOSTILE, 700, 700, 500},
    {"odd_line_longer_than_width", Style::HOSTILE, 701, 703, 300},
    {"width_beyond_the_line", Style::HOSTILE, 700, 651, 300},
    {"store_fills_up", Style::REALISTIC, 1000, 1000, 900, 512},
    {"appended_below_an_image", Style::REALISTIC, 900, 900, 200, 1024, 900},
    {"appended_wider_than_the_store", Style::HOSTILE, 1500, 1500, 150, 1024, 600},
    {"densities_palette", Style::HOSTILE, 640, 640, 200, 1024, 0, 1},
    {"table_palette", Style::REALISTIC, 640, 641, 200, 1024, 0, 2},
};

std::vector<uint8_t> palette_for(uint8_t kind) {
    std::vector<uint8_t> p(768);
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c)
            p[3 * k + c] = kind == 0 ? uint8_t(k) : kind == 1 ? uint8_t(255 - k) : uint8_t(k * 7 + c);
    return p;
}

std::string pcx_file(uint16_t width, uint16_t bytes_per_line, uint16_t depth,
                     const std::string& codes, uint8_t palette) {
    std::string s = header_bytes(FileSpec{10, 5, 0, 0, uint16_t(width - 1), uint16_t(depth - 1),
                                          bytes_per_line, {}});
    s += codes;
    s += char(12);
    for (uint8_t b : palette_for(palette)) s += char(b);
    return s;
}

struct ParallelLoad : PcxTest {
    void TearDown() override {
        platform::set_thread_count(0);
        set_load_piece_bytes(0);
        set_pcx_report(PcxReport{});
    }
    // Loads bytes as c says with the given threads and piece size, from a
    // fresh store (with the base image first for an append).
    // limit: at most that many, as QUILLORA_THREADS gives (the load times
    // its first rows and takes as many as the rest is worth).
    Outcome load_with(const LoadCase& c, const std::string& bytes, unsigned threads,
                      size_t piece, bool limit = false) {
        open_store(c.memory_kb);
        progress_seen.clear();
        PcxReport report;
        report.progress = [](uint32_t done, uint32_t, uint32_t) { progress_seen.push_back(done); };
        set_pcx_report(report);
        if (limit) platform::set_thread_limit(threads);
        else platform::set_thread_count(threads);
        set_load_piece_bytes(piece);
        int mode = LOAD_NEW;
        if (c.base_width) {
            write_file(folder / "BASE.PCX",
                       pcx_file(c.base_width, c.base_width, 40,
                                encode_rows(Style::REALISTIC, c.base_width, 40, 7), 0));
            EXPECT_EQ(load_file("BASE.PCX"), 0);
            mode = LOAD_APPEND;
        }
        write_file(folder / "IN.PCX", bytes);
        Outcome o;
        o.code = load_file("IN.PCX", mode);
        o.width = store_layout.image_width;
        o.depth = store_layout.image_depth;
        o.stride = store_layout.row_stride;
        o.store = whole_store();
        o.progress = progress_seen;
        return o;
    }
    // Every thread count and piece size gives what one thread gives.
    // want_code < 0: whatever one thread gives.
    void expect_same_loads(const LoadCase& c, const std::string& bytes, int want_code) {
        const Outcome one = load_with(c, bytes, 1, 0);
        if (want_code >= 0) {
            EXPECT_EQ(one.code, want_code);
        }
        for (unsigned threads : {2u, 5u, 16u, 8u})
            for (size_t piece : {size_t(0), size_t(777), size_t(5000), size_t(40000)}) {
                const bool limit = threads == 8;
                SCOPED_TRACE(::testing::Message() << threads << (limit ? " threads at most" : " threads")
                                                  << ", pieces of " << piece);
                const Outcome many = load_with(c, bytes, threads, piece, limit);
                EXPECT_EQ(many.code, one.code);
                EXPECT_EQ(many.depth, one.depth);
                EXPECT_EQ(many.width, one.width);
                EXPECT_EQ(many.stride, one.stride);
                EXPECT_EQ(many.progress, one.progress);
                EXPECT_TRUE(many.store == one.store) << "the stored rows differ";
            }
    }
};

TEST_F(ParallelLoad, GivesTheImageAndResultOfTheOneThreadLoad) {
    for (const LoadCase& c : LOAD_CASES) {
        SCOPED_TRACE(c.what);
        const std::string codes = encode_rows(c.style, c.bytes_per_line, c.depth, c.width);
        const uint16_t code = c.memory_kb < 1024 ? ERR_MEMORY_FOR_IMAGE : 0;
        expect_same_loads(c, pcx_file(c.width, c.bytes_per_line, c.depth, codes, c.palette), code);
    }
}

TEST_F(ParallelLoad, AFileCutShortKeepsTheSameRowsAndFailsTheSameWay) {
    const LoadCase c{"hostile", Style::HOSTILE, 700, 701, 200};
    const std::string codes = encode_rows(c.style, c.bytes_per_line, c.depth, 3);
    const std::vector<size_t> ends = reference_ends(codes, c.width, c.bytes_per_line);
    // Cuts inside the first rows, at a row's end and a byte either side,
    // and in the middle: the palette's bytes, read as codes, cannot finish
    // the image there.
    const std::vector<size_t> cuts = {0, 1, ends[0] - 1, ends[0], ends[0] + 1, ends[57] - 1,
                                      ends[57] + 1, codes.size() / 2};
    for (size_t cut : cuts) {
        SCOPED_TRACE(cut);
        expect_same_loads(c, pcx_file(c.width, c.bytes_per_line, c.depth, codes.substr(0, cut), 0),
                          ERR_READING_FILE);
    }
    // In the last rows the palette may finish a row or the image: the same
    // rows and result all the same.
    for (size_t cut : {ends[190], codes.size() - 1}) {
        SCOPED_TRACE(cut);
        expect_same_loads(c, pcx_file(c.width, c.bytes_per_line, c.depth, codes.substr(0, cut), 0),
                          -1);
    }
}

TEST_F(ParallelLoad, DecodingBytesInMemoryGivesTheSameRowsWhateverTheThreads) {
    const std::string codes = encode_rows(Style::REALISTIC, 1024, 500, 11);
    const auto* data = reinterpret_cast<const uint8_t*>(codes.data());
    std::vector<uint8_t> first;
    for (unsigned threads : {1u, 3u, 16u}) {
        SCOPED_TRACE(threads);
        platform::set_thread_count(threads);
        open_store(2048);
        begin_image_rows(1024, 0, LOAD_NEW);
        std::memcpy(pcx_palette, palette_for(0).data(), 768);
        build_gray_map();
        EXPECT_EQ(decode_pcx_rows(data, codes.size(), row_a, 1024, 1024, 500, 0), 0);
        EXPECT_EQ(store_layout.image_depth, 500);
        // Short by a byte: the last row fails, the ones before it stay.
        store_layout.image_depth = 0;
        EXPECT_EQ(decode_pcx_rows(data, codes.size() - 1, row_a, 1024, 1024, 500, 0),
                  ERR_READING_FILE);
        EXPECT_EQ(store_layout.image_depth, 499);
        if (first.empty()) first = whole_store();
        EXPECT_TRUE(whole_store() == first);
    }
}

}  // namespace
}  // namespace pcxtest
