// Block loops of the PCX row codec. A byte whose top two bits are set is a
// count (C0h + n: the next byte n times) unless it is the value after a
// count; in a block that starts at a code the counts are found for all its
// bytes at once from the mask of such bytes.
//
// Each form is a small record of the few steps that need wide instructions
// (the masks of a block, a block of singles, a run's store); the walks over
// the masks are shared and compiled once into each form's own function, so
// the steps inline with the form's instructions.
#include "pcx/pcx_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/forms.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLORA_X86_CODEC 1
#endif

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#define CODEC_INLINE inline __attribute__((always_inline))

namespace {

constexpr uint64_t ODD_BITS = 0xAAAAAAAAAAAAAAAAull;
constexpr uint64_t EVEN_BITS = 0x5555555555555555ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t LOW_BITS = 0x0101010101010101ull;
constexpr uint32_t MAX_RUN = 63;
// A run's store may fill this many pixels from its start (the longest run
// and a spare byte): it is used only where that many remain before limit.
constexpr uint32_t RUN_STORE = 64;

// Of the bytes marked in escapes (top two bits set), those that are counts
// when bit 0 starts a code: in each stretch of marked bytes the first is a
// count, the next its value, and so on; a byte after an unmarked one starts
// a code. The subtraction carries the stretches' parity along in one step.
CODEC_INLINE uint64_t counts_among(uint64_t escapes) {
    const uint64_t after = (escapes << 1) | ODD_BITS;
    return ((after - escapes) ^ ODD_BITS) & escapes;
}

// What a decode block does first once its masks are known: the bytes up to
// the first count other than one (or the block's end) are literals and
// escaped singles; keep marks the pixels among them. at_run says a run's
// code follows inside the block.
struct DecodePlan {
    uint32_t length;
    uint64_t keep;
    uint32_t produced;
    bool at_run;
    uint64_t counts;  // the block's count bytes
};

CODEC_INLINE uint64_t low_bits(uint32_t n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

// room (at least 1) is the number of pixels left before the block must
// stop: past it the codes belong to the next line, or to the part of this
// one that the byte-at-a-time code drops. Inlined into each form, so that
// its popcount is the form's own instruction.
CODEC_INLINE DecodePlan plan_decode(uint64_t escapes, uint64_t ones, uint32_t room) {
    const uint64_t counts = counts_among(escapes);
    const uint64_t other_counts = counts & ~ones;
    uint32_t length = DECODE_BLOCK;
    if (other_counts)
        length = uint32_t(std::countr_zero(other_counts));
    else if (counts >> 63)
        length = DECODE_BLOCK - 1;  // its value lies past the block
    uint64_t keep = ~counts & low_bits(length);
    // A count at the block's last byte has its value past the block: the
    // next block starts with it.
    bool at_run = other_counts != 0 && length < DECODE_BLOCK - 1;
    uint32_t produced = uint32_t(std::popcount(keep));
    if (produced > room) {
        // The block ends with the code of the room-th pixel.
        uint64_t rest = keep;
        for (uint32_t k = 1; k < room; ++k) rest &= rest - 1;
        length = uint32_t(std::countr_zero(rest)) + 1;
        keep &= low_bits(length);
        produced = room;
        at_run = false;
    }
    // The last byte taken is always a pixel, never a count.
    return {length, keep, produced, at_run, counts};
}

CODEC_INLINE uint64_t load_word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t r = 0;
        for (int k = 0; k < 8; ++k) r |= ((w >> (8 * k)) & 0xFF) << (8 * (7 - k));
        return r;
    }
    return w;  // byte k of the memory in bits 8k .. 8k + 7
}

// The high bit of each byte, gathered into 8 bits (byte k to bit k).
CODEC_INLINE uint64_t gather_high_bits(uint64_t w) {
    return ((w >> 7) * 0x0102040810204080ull) >> 56;
}

// High bit set in each byte that is zero.
CODEC_INLINE uint64_t zero_bytes_of(uint64_t w) {
    return ~(((w & LOW_SEVEN) + LOW_SEVEN) | w | LOW_SEVEN);
}

// The code of a run of n (1 to 63) of v, literal when it is a byte below
// C0h alone: the count is stored and then the value, over the count for a
// literal. No branch: on short-run rows the choice is as good as random.
CODEC_INLINE uint8_t* put_run(uint8_t* o, uint32_t n, uint8_t v, uint32_t literal) {
    o[0] = uint8_t(0xC0 | n);
    o[1 - literal] = v;
    return o + 2 - literal;
}

// The pixels each code byte stands for when it starts a code: one for a
// literal, the count for a count.
struct CodePixels {
    uint8_t at[256];
};

constexpr CodePixels make_code_pixels() {
    CodePixels t{};
    for (uint32_t c = 0; c < 256; ++c) t.at[c] = uint8_t(c >= 0xC0 ? c & 0x3F : 1);
    return t;
}

constexpr CodePixels CODE_PIXELS = make_code_pixels();

// ---- The shared walks ----------------------------------------------------

// Encodes from p while p is below end, reading up to 65 bytes past p and
// nothing at or past count unless the bytes there differ from the row's
// last byte. Each window of 64 bytes gives the mask of the places where a
// byte differs from the next one (ends of runs); a window whose first 32
// bytes all differ from their neighbours is taken as 32 singles at once,
// any other is walked run by run, one set bit each.
template <class Form>
CODEC_INLINE void encode_walk(const uint8_t* row, uint32_t& p, uint32_t end, uint32_t count,
                              uint8_t*& out, uint8_t flip) {
    uint8_t* o = out;
    uint32_t q = p;
    while (q < end) {
        const uint8_t* base = row + q;
        const uint64_t ends = Form::run_ends(base);
        const uint32_t room = count - q;
        if (room >= 32 && uint32_t(ends) == ~0u) {
            o = Form::singles32(base, o, flip);
            q += 32;
            continue;
        }
        // Runs that end at bits 0 .. 62 are at most 63 long. A byte that
        // ends a run and follows the end of another is a single; those
        // below C0h are literals.
        uint64_t m = ends & low_bits(room < MAX_RUN ? room : MAX_RUN);
        const uint64_t literals = m & ((m << 1) | 1) & ~Form::escapes(base, flip);
        uint32_t start = 0;
        while (m) {
            const uint32_t e = uint32_t(std::countr_zero(m));
            o = put_run(o, e + 1 - start, uint8_t(base[start] ^ flip),
                        uint32_t(literals >> start) & 1);
            start = e + 1;
            m &= m - 1;
        }
        if (start == 0) {
            // No end among the first 63: a longer run, its first 63 bytes.
            o = put_run(o, MAX_RUN, uint8_t(base[0] ^ flip), 0);
            start = MAX_RUN;
        }
        q += start;
    }
    p = q;
    out = o;
}

// The whole row: the walk while a window and its next byte lie inside the
// row, then the last bytes copied where the walk may read and write past
// them: the bytes after the row differ from its last byte, so no run
// reaches past the end.
template <class Form>
CODEC_INLINE void encode_row_with(const uint8_t* row, uint32_t count, uint8_t*& out,
                                  uint8_t flip) {
    uint32_t p = 0;
    if (count > ENCODE_AHEAD) encode_walk<Form>(row, p, count - ENCODE_AHEAD, count, out, flip);
    const uint32_t n = count - p;
    if (n == 0) return;
    uint8_t in[2 * ENCODE_AHEAD], encoded[2 * ENCODE_AHEAD + 64];
    std::memcpy(in, row + p, n);
    std::memset(in + n, uint8_t(~row[count - 1]), sizeof in - n);
    uint32_t q = 0;
    uint8_t* o = encoded;
    encode_walk<Form>(in, q, n, n, o, flip);
    const size_t length = size_t(o - encoded);
    std::memcpy(out, encoded, length);
    out += length;
}

// Decodes a block at a time: its literals and escaped singles up to the
// first run at once, then every code that starts before the block's last
// byte one by one, runs stored whole while a full run's store fits before
// limit.
template <class Form>
CODEC_INLINE uint32_t decode_with(const uint8_t*& in, const uint8_t* in_end, uint8_t* row,
                                  uint32_t i, uint32_t limit, uint8_t flip) {
    const uint8_t* p = in;
    while (i < limit && in_end - p >= DECODE_BLOCK) {
        const uint8_t* block = p;
        uint64_t escapes, ones;
        Form::decode_masks(p, escapes, ones);
        const DecodePlan plan = plan_decode(escapes, ones, limit - i);
        i = Form::take_singles(p, plan, row, i, limit, flip);
        p += plan.length;
        if (!plan.at_run) continue;
        // The codes that start from there to the block's last byte but one
        // (a code at the last byte may be a count whose value is past the
        // block: the next block starts with it), found from the mask of
        // the bytes that follow counts, so no code waits for the one before.
        uint64_t starts = ~(plan.counts << 1) & low_bits(DECODE_BLOCK - 1) & ~low_bits(plan.length);
        p = block + (DECODE_BLOCK - 1) + ((plan.counts >> (DECODE_BLOCK - 2)) & 1);
        while (starts) {
            const uint32_t k = uint32_t(std::countr_zero(starts));
            // Arithmetic and a table rather than a test: literals and runs
            // alternate at random on most rows.
            const uint32_t c = block[k];
            const uint32_t is_count = (c + 0x40) >> 8;
            const uint32_t n = CODE_PIXELS.at[c];
            const uint8_t v = uint8_t(block[k + is_count] ^ flip);
            const uint32_t room = limit - i;
            if (room >= RUN_STORE) {
                Form::store_run(row + i, v, n);
            } else {
                if (n > room) {
                    in = block + k;
                    return i;
                }
                std::memset(row + i, v, n);
            }
            i += n;
            starts &= starts - 1;
            if (i >= limit) {
                p = block + k + 1 + is_count;
                break;
            }
        }
    }
    in = p;
    return i;
}

// Row ends, a block at a time from each row's start: a block whose codes
// leave the row short of bytes_per_line pixels is counted whole and
// skipped; the block where the row ends, and the last bytes, are walked
// code by code.
template <class Form>
CODEC_INLINE uint32_t scan_with(const uint8_t* data, size_t size, uint32_t bytes_per_line,
                                uint32_t max_rows, size_t* ends) {
    size_t p = 0;
    uint32_t rows = 0;
    while (rows < max_rows) {
        size_t q = p;
        uint32_t pixels = 0;
        uint64_t carry = 0;  // 1: the block starts with the value of the count before it
        while (size - q >= DECODE_BLOCK) {
            uint64_t escapes, ones;
            Form::decode_masks(data + q, escapes, ones);
            const uint64_t counts = counts_among(escapes & ~carry);
            const uint32_t n = Form::block_pixels(data + q, counts, (counts << 1) | carry);
            if (pixels + n >= bytes_per_line) break;
            pixels += n;
            carry = counts >> 63;
            q += DECODE_BLOCK;
        }
        if (carry) {
            if (q >= size) return rows;
            ++q;
        }
        // At least one code: a line of no bytes still takes one.
        do {
            if (q >= size) return rows;
            const uint32_t c = data[q];
            if (c >= 0xC0) {
                if (size - q < 2) return rows;
                pixels += c & 0x3F;
                q += 2;
            } else {
                ++pixels;
                ++q;
            }
        } while (pixels < bytes_per_line);
        ends[rows++] = q;
        p = q;
    }
    return rows;
}

// ---- Portable form -------------------------------------------------------

struct PortableForm {
    // Bit k: p[k] differs from p[k + 1], for k = 0 .. 63.
    static CODEC_INLINE uint64_t run_ends(const uint8_t* p) {
        uint64_t equal = 0;
        for (uint32_t k = 0; k < 64; k += 8)
            equal |= gather_high_bits(zero_bytes_of(load_word(p + k) ^ load_word(p + k + 1))) << k;
        return ~equal;
    }
    // Bit k: p[k] XOR flip is C0h or above, for k = 0 .. 63.
    static CODEC_INLINE uint64_t escapes(const uint8_t* p, uint8_t flip) {
        uint64_t high = 0;
        for (uint32_t k = 0; k < 64; k += 8) {
            const uint64_t w = load_word(p + k) ^ (flip * LOW_BITS);
            high |= gather_high_bits(w & (w << 1) & HIGH_BITS) << k;
        }
        return high;
    }
    static CODEC_INLINE uint8_t* singles32(const uint8_t* p, uint8_t* o, uint8_t flip) {
        for (uint32_t k = 0; k < 32; ++k) {
            const uint8_t v = uint8_t(p[k] ^ flip);
            *o = 0xC1;
            o += v >= 0xC0;
            *o++ = v;
        }
        return o;
    }
    static CODEC_INLINE void decode_masks(const uint8_t* p, uint64_t& escapes, uint64_t& ones) {
        escapes = 0;
        ones = 0;
        for (uint32_t k = 0; k < DECODE_BLOCK; k += 8) {
            const uint64_t w = load_word(p + k);
            escapes |= gather_high_bits(w & (w << 1) & HIGH_BITS) << k;
            ones |= gather_high_bits(zero_bytes_of(w ^ (0xC1 * LOW_BITS))) << k;
        }
    }
    // Every byte is stored, only the kept ones move the position on; as
    // the last byte taken is kept, nothing lands past the pixels.
    static CODEC_INLINE uint32_t take_singles(const uint8_t* p, const DecodePlan& plan,
                                              uint8_t* row, uint32_t i, uint32_t, uint8_t flip) {
        uint8_t* out = row + i;
        uint32_t o = 0;
        for (uint32_t k = 0; k < plan.length; ++k) {
            out[o] = uint8_t(p[k] ^ flip);
            o += uint32_t(plan.keep >> k) & 1;
        }
        return i + plan.produced;
    }
    // The pixels of a block's codes: one for each byte that is neither a
    // count nor a count's value, and each count's length.
    static CODEC_INLINE uint32_t block_pixels(const uint8_t* p, uint64_t counts, uint64_t values) {
        uint32_t n = uint32_t(std::popcount(~(counts | values)));
        for (uint64_t m = counts; m; m &= m - 1) n += p[std::countr_zero(m)] & 0x3F;
        return n;
    }
    static CODEC_INLINE void store_run(uint8_t* at, uint8_t v, uint32_t n) {
        const uint64_t w = v * LOW_BITS;
        std::memcpy(at, &w, sizeof w);
        if (n > 8) std::memset(at + 8, v, n - 8);
    }
};

[[maybe_unused]] uint32_t decode_span_portable(const uint8_t*& in, const uint8_t* in_end, uint8_t* row,
                              uint32_t i, uint32_t limit, uint8_t flip) {
    return decode_with<PortableForm>(in, in_end, row, i, limit, flip);
}

uint32_t scan_row_ends_portable(const uint8_t* data, size_t size, uint32_t bytes_per_line,
                                uint32_t max_rows, size_t* ends) {
    return scan_with<PortableForm>(data, size, bytes_per_line, max_rows, ends);
}

void encode_row_portable(const uint8_t* row, uint32_t count, uint8_t*& out, uint8_t flip) {
    encode_row_with<PortableForm>(row, count, out, flip);
}

// ---- Tables of the vector forms -------------------------------------------

#if defined(QUILLORA_X86_CODEC) || defined(__wasm_simd128__)

// Byte shuffles, 16 for each of the 256 masks of 8 bytes (an index of 80h
// gives a zero byte), for the x86 and the WebAssembly forms alike.
struct ShuffleTable {
    alignas(16) uint8_t at[256][16];
};

// For each mask of the bytes to keep among 8, those bytes packed together.
constexpr ShuffleTable make_keep_shuffles() {
    ShuffleTable t{};
    for (uint32_t m = 0; m < 256; ++m) {
        uint32_t j = 0;
        for (uint32_t k = 0; k < 8; ++k)
            if ((m >> k) & 1) t.at[m][j++] = uint8_t(k);
        while (j < 16) t.at[m][j++] = 0x80;
    }
    return t;
}

constexpr ShuffleTable KEEP_SHUFFLES = make_keep_shuffles();

#endif

// ---- WebAssembly form ------------------------------------------------------

#if defined(__wasm_simd128__)

// The portable form's word tricks (a multiply to gather each byte's high
// bit) are slow in WebAssembly; its SIMD has the byte compares, bit masks
// and byte shuffles of the x86 forms. Decoding only: the page writes few
// files, and the encoder keeps the portable form.
struct WasmForm {
    static CODEC_INLINE void decode_masks(const uint8_t* p, uint64_t& escapes, uint64_t& ones) {
        const v128_t high = wasm_i8x16_splat(int8_t(0xC0));
        const v128_t one = wasm_i8x16_splat(int8_t(0xC1));
        escapes = 0;
        ones = 0;
        for (uint32_t k = 0; k < DECODE_BLOCK; k += 16) {
            const v128_t v = wasm_v128_load(p + k);
            escapes |= uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(wasm_v128_and(v, high), high))) << k;
            ones |= uint64_t(wasm_i8x16_bitmask(wasm_i8x16_eq(v, one))) << k;
        }
    }
    // Groups of 8 packed by the table of their kept bytes, each stored as 8
    // bytes: only where a whole block's pixels fit before limit, since the
    // spare bytes of the last group land past the pixels.
    static CODEC_INLINE uint32_t take_singles(const uint8_t* p, const DecodePlan& plan,
                                              uint8_t* row, uint32_t i, uint32_t limit,
                                              uint8_t flip) {
        if (limit - i < DECODE_BLOCK + 8)
            return PortableForm::take_singles(p, plan, row, i, limit, flip);
        const v128_t flips = wasm_i8x16_splat(int8_t(flip));
        uint8_t* out = row + i;
        for (uint32_t g = 0; g < plan.length; g += 8) {
            const uint32_t kept = uint32_t(plan.keep >> g) & 0xFF;
            const v128_t bytes = wasm_v128_xor(wasm_v128_load64_zero(p + g), flips);
            const v128_t packed = wasm_i8x16_swizzle(bytes, wasm_v128_load(KEEP_SHUFFLES.at[kept]));
            wasm_v128_store64_lane(out, packed, 0);
            out += std::popcount(kept);
        }
        return i + plan.produced;
    }
    // A run's store has RUN_STORE bytes of room; most runs are short.
    static CODEC_INLINE void store_run(uint8_t* at, uint8_t v, uint32_t n) {
        const v128_t all = wasm_i8x16_splat(int8_t(v));
        wasm_v128_store(at, all);
        if (n > 16) {
            wasm_v128_store(at + 16, all);
            wasm_v128_store(at + 32, all);
            wasm_v128_store(at + 48, all);
        }
    }
};

uint32_t decode_span_wasm(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                          uint32_t limit, uint8_t flip) {
    return decode_with<WasmForm>(in, in_end, row, i, limit, flip);
}

#endif

// ---- x86-64 forms --------------------------------------------------------

#ifdef QUILLORA_X86_CODEC

#define AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
// The function of a form, with the shared walk and the form's steps all
// inlined into it.
#define AVX2_FORM __attribute__((target("avx2,bmi,bmi2,popcnt"), flatten))
#define AVX512_FORM \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt"), flatten))
#define AVX512_TARGET \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))

// Shuffles for 8 bytes in the low half of a register and C1h in the high
// half: for each mask of the bytes to escape, every byte in order, a C1h
// before each marked one.

constexpr ShuffleTable make_escape_shuffles() {
    ShuffleTable t{};
    for (uint32_t m = 0; m < 256; ++m) {
        uint32_t j = 0;
        for (uint32_t k = 0; k < 8; ++k) {
            if ((m >> k) & 1) t.at[m][j++] = 8;
            t.at[m][j++] = uint8_t(k);
        }
        while (j < 16) t.at[m][j++] = 0x80;
    }
    return t;
}

constexpr ShuffleTable ESCAPE_SHUFFLES = make_escape_shuffles();

struct Avx2Form {
    static AVX2_TARGET inline uint64_t mask_of(__m256i v) {
        return uint64_t(uint32_t(_mm256_movemask_epi8(v)));
    }
    static AVX2_TARGET inline uint64_t run_ends(const uint8_t* p) {
        const __m256i* at = reinterpret_cast<const __m256i*>(p);
        const __m256i* next = reinterpret_cast<const __m256i*>(p + 1);
        const uint32_t low = uint32_t(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(at), _mm256_loadu_si256(next))));
        const uint32_t high = uint32_t(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), _mm256_loadu_si256(next + 1))));
        return ~(uint64_t(low) | uint64_t(high) << 32);
    }
    static AVX2_TARGET inline uint64_t escapes(const uint8_t* p, uint8_t flip) {
        const __m256i flips = _mm256_set1_epi8(char(flip));
        const __m256i high = _mm256_set1_epi8(char(0xC0));
        const __m256i a = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), flips);
        const __m256i b = _mm256_xor_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), flips);
        return mask_of(_mm256_cmpeq_epi8(_mm256_and_si256(a, high), high)) |
               mask_of(_mm256_cmpeq_epi8(_mm256_and_si256(b, high), high)) << 32;
    }
    // Four groups of 8: each one shuffle from the table of its escapes.
    static AVX2_TARGET inline uint8_t* singles32(const uint8_t* p, uint8_t* o, uint8_t flip) {
        const __m128i flips = _mm_set1_epi8(char(flip));
        const __m128i high = _mm_set1_epi8(char(0xC0));
        const __m128i one = _mm_set1_epi8(char(0xC1));
        for (uint32_t g = 0; g < 32; g += 8) {
            const __m128i bytes =
                _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + g)), flips);
            const uint32_t escaped = uint32_t(_mm_movemask_epi8(
                                         _mm_cmpeq_epi8(_mm_and_si128(bytes, high), high))) &
                                     0xFF;
            const __m128i shuffle =
                _mm_load_si128(reinterpret_cast<const __m128i*>(ESCAPE_SHUFFLES.at[escaped]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                             _mm_shuffle_epi8(_mm_unpacklo_epi64(bytes, one), shuffle));
            o += 8 + std::popcount(escaped);
        }
        return o;
    }
    static AVX2_TARGET inline void decode_masks(const uint8_t* p, uint64_t& escapes,
                                                      uint64_t& ones) {
        const __m256i high = _mm256_set1_epi8(char(0xC0));
        const __m256i one = _mm256_set1_epi8(char(0xC1));
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        escapes = mask_of(_mm256_cmpeq_epi8(_mm256_and_si256(a, high), high)) |
                  mask_of(_mm256_cmpeq_epi8(_mm256_and_si256(b, high), high)) << 32;
        ones = mask_of(_mm256_cmpeq_epi8(a, one)) | mask_of(_mm256_cmpeq_epi8(b, one)) << 32;
    }
    // Groups of 8 packed by the table of their kept bytes, each stored as 8
    // bytes: only where a whole block's pixels fit before limit, since the
    // spare bytes of the last group land past the pixels.
    static AVX2_TARGET inline uint32_t take_singles(const uint8_t* p, const DecodePlan& plan,
                                                          uint8_t* row, uint32_t i, uint32_t limit,
                                                          uint8_t flip) {
        if (limit - i < DECODE_BLOCK + 8)
            return PortableForm::take_singles(p, plan, row, i, limit, flip);
        const __m128i flips = _mm_set1_epi8(char(flip));
        uint8_t* out = row + i;
        for (uint32_t g = 0; g < plan.length; g += 8) {
            const uint32_t kept = uint32_t(plan.keep >> g) & 0xFF;
            const __m128i bytes =
                _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + g)), flips);
            const __m128i shuffle =
                _mm_load_si128(reinterpret_cast<const __m128i*>(KEEP_SHUFFLES.at[kept]));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, shuffle));
            out += std::popcount(kept);
        }
        return i + plan.produced;
    }
    // Bytes of all ones where bit k of m is set, for 32 bytes.
    static AVX2_TARGET inline __m256i bytes_of(uint32_t m) {
        const __m256i spread = _mm256_shuffle_epi8(
            _mm256_set1_epi32(int(m)),
            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                             3, 3, 3, 3, 3, 3, 3, 3));
        const __m256i bits = _mm256_set1_epi64x(int64_t(0x8040201008040201ull));
        return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bits), bits);
    }
    // Each byte's pixels were it to start a code (its length for a count,
    // one for a literal), none for the values, summed by SAD.
    static AVX2_TARGET inline __m256i half_pixels(const uint8_t* p, uint32_t values) {
        const __m256i high = _mm256_set1_epi8(char(0xC0));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i is_count = _mm256_cmpeq_epi8(_mm256_and_si256(v, high), high);
        const __m256i pixels = _mm256_blendv_epi8(
            _mm256_set1_epi8(1), _mm256_and_si256(v, _mm256_set1_epi8(0x3F)), is_count);
        return _mm256_sad_epu8(_mm256_andnot_si256(bytes_of(values), pixels),
                               _mm256_setzero_si256());
    }
    static AVX2_TARGET inline uint32_t block_pixels(const uint8_t* p, uint64_t, uint64_t values) {
        const __m256i sums = _mm256_add_epi64(half_pixels(p, uint32_t(values)),
                                              half_pixels(p + 32, uint32_t(values >> 32)));
        const __m128i s =
            _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
        return uint32_t(_mm_cvtsi128_si32(s)) + uint32_t(_mm_extract_epi32(s, 2));
    }
    // Most runs are short: one 16-byte store, the rest only for longer
    // ones (wide stores across cache lines cost more than the branch).
    static AVX2_TARGET inline void store_run(uint8_t* at, uint8_t v, uint32_t n) {
        const __m128i all = _mm_set1_epi8(char(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), all);
        if (n > 16) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + 16), _mm256_set1_epi8(char(v)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 48), all);
        }
    }
};

AVX2_FORM uint32_t decode_span_avx2(const uint8_t*& in, const uint8_t* in_end, uint8_t* row,
                                      uint32_t i, uint32_t limit, uint8_t flip) {
    return decode_with<Avx2Form>(in, in_end, row, i, limit, flip);
}

AVX2_FORM uint32_t scan_row_ends_avx2(const uint8_t* data, size_t size,
                                       uint32_t bytes_per_line, uint32_t max_rows, size_t* ends) {
    return scan_with<Avx2Form>(data, size, bytes_per_line, max_rows, ends);
}

AVX2_FORM void encode_row_avx2(const uint8_t* row, uint32_t count, uint8_t*& out,
                                 uint8_t flip) {
    encode_row_with<Avx2Form>(row, count, out, flip);
}

struct Avx512Form {
    static AVX512_TARGET inline uint64_t run_ends(const uint8_t* p) {
        return _mm512_cmpneq_epi8_mask(_mm512_loadu_si512(p), _mm512_loadu_si512(p + 1));
    }
    static AVX512_TARGET inline uint64_t escapes(const uint8_t* p, uint8_t flip) {
        const __m512i v = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_set1_epi8(char(flip)));
        return _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(0xC0)));
    }
    // Each single byte k owns two output slots, 2k (its count of one, if it
    // is escaped) and 2k + 1 (the byte); the slots in use, packed together,
    // say where the bytes go and leave the counts between them.
    static AVX512_TARGET inline uint8_t* singles32(const uint8_t* p, uint8_t* o,
                                                         uint8_t flip) {
        const __m256i bytes =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                             _mm256_set1_epi8(char(flip)));
        const uint32_t escaped = _mm256_cmpge_epu8_mask(bytes, _mm256_set1_epi8(char(0xC0)));
        const uint64_t slots = ODD_BITS | _pdep_u64(escaped, EVEN_BITS);
        const uint64_t bytes_at = _pext_u64(ODD_BITS, slots);
        _mm512_storeu_si512(o, _mm512_mask_expand_epi8(_mm512_set1_epi8(char(0xC1)), bytes_at,
                                                       _mm512_castsi256_si512(bytes)));
        return o + 32 + std::popcount(escaped);
    }
    static AVX512_TARGET inline void decode_masks(const uint8_t* p, uint64_t& escapes,
                                                        uint64_t& ones) {
        const __m512i v = _mm512_loadu_si512(p);
        escapes = _mm512_cmpge_epu8_mask(v, _mm512_set1_epi8(char(0xC0)));
        ones = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(0xC1)));
    }
    static AVX512_TARGET inline uint32_t take_singles(const uint8_t* p,
                                                            const DecodePlan& plan, uint8_t* row,
                                                            uint32_t i, uint32_t, uint8_t flip) {
        const __m512i v = _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_set1_epi8(char(flip)));
        const __m512i pixels = _mm512_maskz_compress_epi8(plan.keep, v);
        _mm512_mask_storeu_epi8(row + i, _bzhi_u64(~0ull, plan.produced), pixels);
        return i + plan.produced;
    }
    static AVX512_TARGET inline void store_run(uint8_t* at, uint8_t v, uint32_t) {
        _mm512_storeu_si512(at, _mm512_set1_epi8(char(v)));
    }
};

AVX512_FORM uint32_t decode_span_avx512(const uint8_t*& in, const uint8_t* in_end,
                                          uint8_t* row, uint32_t i, uint32_t limit,
                                          uint8_t flip) {
    return decode_with<Avx512Form>(in, in_end, row, i, limit, flip);
}

AVX512_FORM void encode_row_avx512(const uint8_t* row, uint32_t count, uint8_t*& out,
                                     uint8_t flip) {
    encode_row_with<Avx512Form>(row, count, out, flip);
}

bool form_supported(CodecForm form) {
    __builtin_cpu_init();
    switch (form) {
        case CodecForm::PORTABLE: return true;
        case CodecForm::AVX2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                   __builtin_cpu_supports("popcnt");
        case CodecForm::AVX512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
                   __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    }
    return false;
}

#else

bool form_supported(CodecForm form) { return form == CodecForm::PORTABLE; }

#endif

CodecForm widest_form() {
    if (form_supported(CodecForm::AVX512)) return CodecForm::AVX512;
    if (form_supported(CodecForm::AVX2)) return CodecForm::AVX2;
    return CodecForm::PORTABLE;
}

const CodecForm widest = widest_form();
// QUILLORA_FORMS caps the form of the whole run; the cap's values follow
// the forms' order.
CodecForm chosen = CodecForm(std::min(uint8_t(widest), uint8_t(platform::form_cap())));
[[maybe_unused]] const bool scan_in_avx2 = form_supported(CodecForm::AVX2);

}  // namespace

uint32_t decode_span(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                     uint32_t limit, uint8_t flip) {
    switch (chosen) {
#ifdef QUILLORA_X86_CODEC
        case CodecForm::AVX512: return decode_span_avx512(in, in_end, row, i, limit, flip);
        case CodecForm::AVX2: return decode_span_avx2(in, in_end, row, i, limit, flip);
#endif
#if defined(__wasm_simd128__)
        default: return decode_span_wasm(in, in_end, row, i, limit, flip);
#else
        default: return decode_span_portable(in, in_end, row, i, limit, flip);
#endif
    }
}

uint32_t scan_row_ends(const uint8_t* data, size_t size, uint32_t bytes_per_line,
                       uint32_t max_rows, size_t* ends) {
    switch (chosen) {
#ifdef QUILLORA_X86_CODEC
        // The AVX2 scan serves the AVX-512 form as well: each processor with
        // the one has the other.
        case CodecForm::AVX512:
        case CodecForm::AVX2:
            if (scan_in_avx2) return scan_row_ends_avx2(data, size, bytes_per_line, max_rows, ends);
            break;
#endif
        default: break;
    }
    return scan_row_ends_portable(data, size, bytes_per_line, max_rows, ends);
}

size_t encode_row(const uint8_t* row, uint32_t count, uint8_t* out, uint8_t flip) {
    uint8_t* o = out;
    switch (chosen) {
#ifdef QUILLORA_X86_CODEC
        case CodecForm::AVX512: encode_row_avx512(row, count, o, flip); break;
        case CodecForm::AVX2: encode_row_avx2(row, count, o, flip); break;
#endif
        default: encode_row_portable(row, count, o, flip); break;
    }
    return size_t(o - out);
}

bool codec_form_available(CodecForm form) { return form_supported(form); }

void use_codec_form(CodecForm form) {
    if (form_supported(form)) chosen = form;
}

CodecForm codec_form() { return chosen; }

bool wide_codec_available() { return widest != CodecForm::PORTABLE; }

void use_wide_codec(bool wide) { chosen = wide ? widest : CodecForm::PORTABLE; }

const char* codec_form_name(CodecForm form) {
    return platform::form_cap_name(platform::FormCap(uint8_t(form)));
}
