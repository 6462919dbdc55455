// Block loops of the PCX row codec. A byte whose top two bits are set is a
// count (C0h + n: the next byte n times) unless it is the value after a
// count; in a block that starts at a code the counts are found for all its
// bytes at once from the mask of such bytes.
#include "pcx/pcx_codec.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUILLORA_WIDE_CODEC 1
#endif

namespace {

constexpr uint64_t ODD_BITS = 0xAAAAAAAAAAAAAAAAull;
constexpr uint64_t EVEN_BITS = 0x5555555555555555ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t LOW_BITS = 0x0101010101010101ull;
constexpr uint32_t MAX_RUN = 63;

// Of the bytes marked in escapes (top two bits set), those that are counts
// when bit 0 starts a code: in each stretch of marked bytes the first is a
// count, the next its value, and so on; a byte after an unmarked one starts
// a code. The subtraction carries the stretches' parity along in one step.
uint64_t counts_among(uint64_t escapes) {
    const uint64_t after = (escapes << 1) | ODD_BITS;
    return ((after - escapes) ^ ODD_BITS) & escapes;
}

// What a decode block does once its masks are known: the bytes up to the
// first count other than one (or the block's end) are literals and escaped
// singles; keep marks the pixels among them.
struct DecodePlan {
    uint32_t length;
    uint64_t keep;
    uint32_t produced;
    bool at_run;
};

uint64_t low_bits(uint32_t n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }

// room (at least 1) is the number of pixels left before the block must
// stop: past it the codes belong to the next line, or to the part of this
// one that the byte-at-a-time code drops.
DecodePlan plan_decode(uint64_t escapes, uint64_t ones, uint32_t room) {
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
    return {length, keep, produced, at_run};
}

uint64_t load_word(const uint8_t* p) {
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
uint64_t gather_high_bits(uint64_t w) { return ((w >> 7) * 0x0102040810204080ull) >> 56; }

// High bit set in each byte that is zero.
uint64_t zero_bytes_of(uint64_t w) { return ~(((w & LOW_SEVEN) + LOW_SEVEN) | w | LOW_SEVEN); }

// Whether the code at p (a code start) is a count other than one with its
// value before end.
inline bool starts_run(const uint8_t* p, const uint8_t* end) {
    return end - p >= 2 && (p[0] & 0xC0) == 0xC0 && p[0] != 0xC1;
}

// ---- Portable forms ------------------------------------------------------

uint32_t decode_span_portable(const uint8_t*& in, const uint8_t* in_end, uint8_t* row,
                              uint32_t i, uint32_t limit, uint8_t flip) {
    const uint8_t* p = in;
    while (i < limit && in_end - p >= DECODE_BLOCK) {
        uint64_t escapes = 0, ones = 0;
        for (uint32_t k = 0; k < DECODE_BLOCK; k += 8) {
            const uint64_t w = load_word(p + k);
            escapes |= gather_high_bits(w & (w << 1) & HIGH_BITS) << k;
            ones |= gather_high_bits(zero_bytes_of(w ^ (0xC1 * LOW_BITS))) << k;
        }
        const DecodePlan plan = plan_decode(escapes, ones, limit - i);
        // Every byte is stored, only the kept ones move the position on;
        // as the last byte taken is kept, nothing lands past the pixels.
        uint8_t* out = row + i;
        uint32_t o = 0;
        for (uint32_t k = 0; k < plan.length; ++k) {
            out[o] = p[k] ^ flip;
            o += uint32_t(plan.keep >> k) & 1;
        }
        i += plan.produced;
        p += plan.length;
        // Runs one after another, as smooth areas give, without a block
        // each.
        while (plan.at_run) {
            const uint32_t n = p[0] & 0x3Fu;
            if (i >= limit || i + n > limit) {
                in = p;
                return i;
            }
            std::memset(row + i, p[1] ^ flip, n);
            i += n;
            p += 2;
            if (!starts_run(p, in_end)) break;
        }
    }
    in = p;
    return i;
}

// Length of the run of row[p] from p, up to MAX_RUN and to count.
uint32_t run_length(const uint8_t* row, uint32_t p, uint32_t count) {
    uint32_t limit = count - p < MAX_RUN ? count - p : MAX_RUN;
    uint32_t n = 1;
    while (n < limit && row[p + n] == row[p]) ++n;
    return n;
}

// One step of the encoder: up to 8 single bytes, then the run that stopped
// them. Reads up to MAX_RUN + 1 bytes past p, stops at count.
void encode_step_portable(const uint8_t* row, uint32_t& p, uint32_t count, uint8_t*& out,
                          uint8_t flip) {
    uint8_t* o = out;
    const uint64_t here = load_word(row + p);
    const uint64_t next = load_word(row + p + 1);
    // Borrows reach only bytes above a true zero, so the lowest marked byte
    // is the first equal pair.
    const uint64_t z = here ^ next;
    const uint64_t equal = (z - LOW_BITS) & ~z & HIGH_BITS;
    uint32_t singles = equal ? uint32_t(std::countr_zero(equal)) / 8 : 8;
    if (singles > count - p) singles = count - p;
    for (uint32_t k = 0; k < singles; ++k) {
        const uint8_t v = row[p + k] ^ flip;
        *o = 0xC1;
        o += v >= 0xC0;
        *o++ = v;
    }
    p += singles;
    if (singles < 8 && p < count) {
        const uint32_t n = run_length(row, p, count);
        *o++ = uint8_t(0xC0 | n);
        *o++ = row[p] ^ flip;
        p += n;
    }
    out = o;
}

// The last bytes of a row, copied where the steps may read and write past
// them: the bytes after the row differ from its last byte, so no run or
// equal pair reaches past the end.
template <class Step>
void encode_tail(const uint8_t* row, uint32_t p, uint32_t count, uint8_t*& out, uint8_t flip,
                 Step step) {
    uint8_t in[2 * ENCODE_AHEAD], encoded[4 * ENCODE_AHEAD];
    const uint32_t n = count - p;
    if (n == 0) return;
    std::memcpy(in, row + p, n);
    std::memset(in + n, uint8_t(~row[count - 1]), sizeof in - n);
    uint32_t q = 0;
    uint8_t* o = encoded;
    while (q < n) step(in, q, n, o, flip);
    const size_t length = size_t(o - encoded);
    std::memcpy(out, encoded, length);
    out += length;
}

void encode_row_portable(const uint8_t* row, uint32_t count, uint8_t*& out, uint8_t flip) {
    uint32_t p = 0;
    while (count - p > ENCODE_AHEAD) encode_step_portable(row, p, count, out, flip);
    encode_tail(row, p, count, out, flip, encode_step_portable);
}

// ---- Wide forms ----------------------------------------------------------

#ifdef QUILLORA_WIDE_CODEC

#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi,bmi2,popcnt")))

WIDE_TARGET uint32_t decode_span_wide(const uint8_t*& in, const uint8_t* in_end, uint8_t* row,
                                      uint32_t i, uint32_t limit, uint8_t flip) {
    const uint8_t* p = in;
    const __m512i high = _mm512_set1_epi8(char(0xC0));
    const __m512i one = _mm512_set1_epi8(char(0xC1));
    const __m512i flips = _mm512_set1_epi8(char(flip));
    while (i < limit && in_end - p >= DECODE_BLOCK) {
        const __m512i v = _mm512_loadu_si512(p);
        const DecodePlan plan = plan_decode(_mm512_cmpge_epu8_mask(v, high),
                                            _mm512_cmpeq_epi8_mask(v, one), limit - i);
        const __m512i pixels = _mm512_maskz_compress_epi8(plan.keep, _mm512_xor_si512(v, flips));
        _mm512_mask_storeu_epi8(row + i, _bzhi_u64(~0ull, plan.produced), pixels);
        i += plan.produced;
        p += plan.length;
        while (plan.at_run) {
            const uint32_t n = p[0] & 0x3Fu;
            if (i >= limit || i + n > limit) {
                in = p;
                return i;
            }
            _mm512_mask_storeu_epi8(row + i, _bzhi_u64(~0ull, n), _mm512_set1_epi8(char(p[1] ^ flip)));
            i += n;
            p += 2;
            if (!starts_run(p, in_end)) break;
        }
    }
    in = p;
    return i;
}

// One step of the encoder: up to 32 single bytes, then the run that
// stopped them. Reads up to 64 bytes past p, stops at count; writes up to 64
// bytes. Each single byte k owns two output slots, 2k (its count of one, if
// it is escaped) and 2k + 1 (the byte); the slots in use, packed together,
// say where the bytes go and leave the counts between them.
WIDE_TARGET inline void encode_step_wide(const uint8_t* row, uint32_t& p, uint32_t count,
                                         uint8_t*& out, uint8_t flip) {
    uint8_t* o = out;
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + p + 1));
    const uint32_t equal = _mm256_cmpeq_epi8_mask(here, next);
    const __m256i bytes = _mm256_xor_si256(here, _mm256_set1_epi8(char(flip)));
    uint32_t singles = equal ? uint32_t(std::countr_zero(equal)) : 32;
    if (singles > count - p) singles = count - p;
    const uint32_t within = singles == 32 ? ~0u : (1u << singles) - 1;
    const uint32_t escaped = _mm256_cmpge_epu8_mask(bytes, _mm256_set1_epi8(char(0xC0))) & within;
    const uint64_t slots = _pdep_u64(within, ODD_BITS) | _pdep_u64(escaped, EVEN_BITS);
    const uint64_t bytes_at = _pext_u64(ODD_BITS, slots);
    _mm512_storeu_si512(o, _mm512_mask_expand_epi8(_mm512_set1_epi8(char(0xC1)), bytes_at,
                                                   _mm512_castsi256_si512(bytes)));
    o += singles + uint32_t(std::popcount(escaped));
    p += singles;
    if (singles < 32 && p < count) {
        // A run starts at p: its length is the first byte that differs.
        const __m512i block = _mm512_loadu_si512(row + p);
        const uint64_t same = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(char(row[p])));
        uint32_t n = uint32_t(std::countr_one(same));
        if (n > MAX_RUN) n = MAX_RUN;
        if (n > count - p) n = count - p;
        o[0] = uint8_t(0xC0 | n);
        o[1] = row[p] ^ flip;
        o += 2;
        p += n;
    }
    out = o;
}

WIDE_TARGET void encode_row_wide(const uint8_t* row, uint32_t count, uint8_t*& out,
                                 uint8_t flip) {
    uint32_t p = 0;
    while (count - p > ENCODE_AHEAD) encode_step_wide(row, p, count, out, flip);
    encode_tail(row, p, count, out, flip, encode_step_wide);
}

bool wide_supported() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2") &&
           __builtin_cpu_supports("bmi2");
}

#else

bool wide_supported() { return false; }
uint32_t decode_span_wide(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                          uint32_t limit, uint8_t flip) {
    return decode_span_portable(in, in_end, row, i, limit, flip);
}
void encode_row_wide(const uint8_t* row, uint32_t count, uint8_t*& out, uint8_t flip) {
    encode_row_portable(row, count, out, flip);
}

#endif

const bool wide_present = wide_supported();
bool wide_chosen = wide_present;

}  // namespace

uint32_t decode_span(const uint8_t*& in, const uint8_t* in_end, uint8_t* row, uint32_t i,
                     uint32_t limit, uint8_t flip) {
    return wide_chosen ? decode_span_wide(in, in_end, row, i, limit, flip)
                       : decode_span_portable(in, in_end, row, i, limit, flip);
}

size_t encode_row(const uint8_t* row, uint32_t count, uint8_t* out, uint8_t flip) {
    uint8_t* o = out;
    if (wide_chosen)
        encode_row_wide(row, count, o, flip);
    else
        encode_row_portable(row, count, o, flip);
    return size_t(o - out);
}

bool wide_codec_available() { return wide_present; }

void use_wide_codec(bool wide) { wide_chosen = wide && wide_present; }
