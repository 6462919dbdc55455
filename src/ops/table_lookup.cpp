// The table look-ups of compare_lookups and map_bytes in each form.
#include "ops/table_lookup.h"

#include "ops/row_forms.h"

#if QUILLORA_ROW_FORMS
#include <immintrin.h>
#endif

namespace {

// Also finishes the rows of the vector forms: they pass the first index they did not reach as
// from, and when from equals count nothing is touched.
void compare_portable(const uint8_t* index, const uint8_t* value, uint8_t* out, int from,
                      int count, const uint8_t* low, const uint8_t* high) {
    for (int i = from; i < count; ++i) out[i] = low[index[i]] < high[value[i]] ? 255 : 0;
}

// A byte bound reaches 255 at most, so an index of 255 is never below it; top is what lets that
// index pass, and it does so for the whole call, whatever value[i] holds.
void bounds_portable(const uint8_t* index, const uint8_t* value, uint8_t* out, int from,
                     int count, const uint8_t* bound, bool top) {
    for (int i = from; i < count; ++i)
        out[i] = index[i] < bound[value[i]] || (top && index[i] == 255) ? 255 : 0;
}

void map_portable(uint8_t* p, int from, int count, const uint8_t* table) {
    for (int i = from; i < count; ++i) p[i] = table[p[i]];
}

#if QUILLORA_ROW_FORMS

#define AVX2_LOOKUP __attribute__((target("avx2")))
// These functions may run only where the processor has the named instruction sets. The helpers
// carry the same target as their callers so that they can be inlined into them.
#define VBMI_LOOKUP __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A table as sixteen 16-byte slices, each XORed with the one before it
// within its half (0-7, 8-15), in both lanes. Shuffling slice k by the index
// less 16k gives its byte while that difference is 0..127 and nothing once
// it is negative, so the XOR of the shuffles of slices 0 .. h telescopes to
// slice h's byte for an index 16h + l in the low half; the high half is the
// same on the index less 128, and the index's top bit picks the half.
struct NibbleTable {
    __m256i slice[16];
};

AVX2_LOOKUP inline void nibble_table(const uint8_t* table, NibbleTable& t) {
    for (int k = 0; k < 16; ++k) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * k));
        // Slices 0 and 8 stay plain, as each begins the chain of its half. The neighbour is loaded
        // again from the table because t.slice[k - 1] may already be an XOR.
        if (k % 8)
            s = _mm_xor_si128(s, _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * (k - 1))));
        t.slice[k] = _mm256_broadcastsi128_si256(s);
    }
}

// Take index 35: x runs 35, 19, 3 and then negative, with low nibble 3 throughout, so the shuffles
// give s0[3], s1[3] ^ s0[3], s2[3] ^ s1[3] and then zeros. Their XOR is s2[3], which is table[35].
AVX2_LOOKUP inline __m256i nibble_lookup(const NibbleTable& t, __m256i index) {
    const __m256i sixteen = _mm256_set1_epi8(16);
    __m256i x = index;
    __m256i y = _mm256_xor_si256(index, _mm256_set1_epi8(char(0x80)));
    __m256i low = _mm256_shuffle_epi8(t.slice[0], x);
    __m256i high = _mm256_shuffle_epi8(t.slice[8], y);
    for (int k = 1; k < 8; ++k) {
        // The seven steps take off 112 in all, so a byte that has gone negative ends no lower than
        // 144 unsigned: its top bit stays set and the later shuffles keep giving 0.
        x = _mm256_sub_epi8(x, sixteen);
        y = _mm256_sub_epi8(y, sixteen);
        low = _mm256_xor_si256(low, _mm256_shuffle_epi8(t.slice[k], x));
        high = _mm256_xor_si256(high, _mm256_shuffle_epi8(t.slice[k + 8], y));
    }
    // Both halves are computed for all 32 bytes; the half that does not fit an index holds a
    // meaningless value, which this blend drops by the index's top bit.
    return _mm256_blendv_epi8(low, high, index);
}

// 255 where a < b (unsigned): a is not the larger of the two.
AVX2_LOOKUP inline __m256i below_avx2(__m256i a, __m256i b) {
    // AVX2 compares bytes for order only as signed numbers, so the unsigned test goes through the
    // maximum. With a = b = 7 the maximum equals a and the inversion gives 0: equal values are not
    // below.
    return _mm256_xor_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(a, b), a), _mm256_set1_epi8(-1));
}

AVX2_LOOKUP void compare_avx2(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                              const uint8_t* low, const uint8_t* high) {
    NibbleTable lows, highs;
    nibble_table(low, lows);
    nibble_table(high, highs);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = nibble_lookup(
            lows, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i)));
        const __m256i b = nibble_lookup(
            highs, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), below_avx2(a, b));
    }
    // With count 70 the loop covers 0..63 and this call 64..69; a row under 32 pixels is done here
    // entirely.
    compare_portable(index, value, out, i, count, low, high);
}

AVX2_LOOKUP void bounds_avx2(const uint8_t* index, const uint8_t* value, uint8_t* out,
                             int count, const uint8_t* bound, bool top) {
    NibbleTable bounds;
    nibble_table(bound, bounds);
    const __m256i top_mask = _mm256_set1_epi8(top ? -1 : 0);
    const __m256i all = _mm256_set1_epi8(-1);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + i));
        const __m256i b = nibble_lookup(
            bounds, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(value + i)));
        const __m256i at_top = _mm256_and_si256(_mm256_cmpeq_epi8(a, all), top_mask);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_or_si256(below_avx2(a, b), at_top));
    }
    bounds_portable(index, value, out, i, count, bound, top);
}

AVX2_LOOKUP void map_avx2(uint8_t* p, int count, const uint8_t* table) {
    NibbleTable t;
    nibble_table(table, t);
    int i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i* at = reinterpret_cast<__m256i*>(p + i);
        // The 32 bytes are loaded before the store to the same place, and the tail starts at i, so
        // no byte is mapped twice.
        _mm256_storeu_si256(at, nibble_lookup(t, _mm256_loadu_si256(at)));
    }
    map_portable(p, i, count, table);
}

// A table in four 64-byte registers: two byte permutes take the low and
// the high 128 entries, and the index's top bit picks between them.
struct PermuteTable {
    __m512i part[4];
};

VBMI_LOOKUP inline __m512i permute_lookup(const PermuteTable& t, __m512i index) {
    // The permute uses the low seven bits of an index byte: bit 6 picks the register, bits 0..5
    // the byte. Index 200 has 72 there, so high takes byte 8 of part[3], entry 192 + 8 = 200.
    const __m512i low = _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.part[2], index, t.part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

VBMI_LOOKUP void compare_vbmi(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                              const uint8_t* low, const uint8_t* high) {
    PermuteTable lows, highs;
    for (int k = 0; k < 4; ++k) {
        lows.part[k] = _mm512_loadu_si512(low + 64 * k);
        highs.part[k] = _mm512_loadu_si512(high + 64 * k);
    }
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i a = permute_lookup(lows, _mm512_loadu_si512(index + i));
        const __m512i b = permute_lookup(highs, _mm512_loadu_si512(value + i));
        _mm512_storeu_si512(out + i, _mm512_movm_epi8(_mm512_cmplt_epu8_mask(a, b)));
    }
    compare_portable(index, value, out, i, count, low, high);
}

VBMI_LOOKUP void bounds_vbmi(const uint8_t* index, const uint8_t* value, uint8_t* out,
                             int count, const uint8_t* bound, bool top) {
    PermuteTable bounds;
    for (int k = 0; k < 4; ++k) bounds.part[k] = _mm512_loadu_si512(bound + 64 * k);
    const __m512i all = _mm512_set1_epi8(-1);
    int i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i a = _mm512_loadu_si512(index + i);
        const __m512i b = permute_lookup(bounds, _mm512_loadu_si512(value + i));
        __mmask64 m = _mm512_cmplt_epu8_mask(a, b);
        if (top) m |= _mm512_cmpeq_epi8_mask(a, all);
        _mm512_storeu_si512(out + i, _mm512_movm_epi8(m));
    }
    bounds_portable(index, value, out, i, count, bound, top);
}

VBMI_LOOKUP void map_vbmi(uint8_t* p, int count, const uint8_t* table) {
    PermuteTable t;
    for (int k = 0; k < 4; ++k) t.part[k] = _mm512_loadu_si512(table + 64 * k);
    int i = 0;
    for (; i + 64 <= count; i += 64)
        _mm512_storeu_si512(p + i, permute_lookup(t, _mm512_loadu_si512(p + i)));
    map_portable(p, i, count, table);
}

// The AVX512 row form stands for x86-64-v4, which does not include VBMI, so the byte permutes need
// a test of their own. The init call comes first because this runs during static initialisation.
bool vbmi_present() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
}

const bool has_vbmi = vbmi_present();

#endif

}  // namespace

void compare_lookups(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                     const uint8_t* low, const uint8_t* high) {
#if QUILLORA_ROW_FORMS
    switch (row_form()) {
        case RowForm::AVX512:
            if (has_vbmi) return compare_vbmi(index, value, out, count, low, high);
            // Without VBMI the AVX2 path serves; the processor can run it because a form implies
            // the ones below it.
            return compare_avx2(index, value, out, count, low, high);
        case RowForm::AVX2: return compare_avx2(index, value, out, count, low, high);
        case RowForm::PORTABLE: break;
    }
#endif
    compare_portable(index, value, out, 0, count, low, high);
}

void compare_bounds(const uint8_t* index, const uint8_t* value, uint8_t* out, int count,
                    const uint8_t* bound, bool top) {
#if QUILLORA_ROW_FORMS
    switch (row_form()) {
        case RowForm::AVX512:
            if (has_vbmi) return bounds_vbmi(index, value, out, count, bound, top);
            return bounds_avx2(index, value, out, count, bound, top);
        case RowForm::AVX2: return bounds_avx2(index, value, out, count, bound, top);
        case RowForm::PORTABLE: break;
    }
#endif
    bounds_portable(index, value, out, 0, count, bound, top);
}

void map_bytes(uint8_t* p, int count, const uint8_t* table) {
#if QUILLORA_ROW_FORMS
    switch (row_form()) {
        case RowForm::AVX512:
            if (has_vbmi) return map_vbmi(p, count, table);
            return map_avx2(p, count, table);
        case RowForm::AVX2: return map_avx2(p, count, table);
        case RowForm::PORTABLE: break;
    }
#endif
    map_portable(p, 0, count, table);
}

// Has to mirror the switches above: a change to the form they fall back to must be made here too,
// or the answer would no longer name the form that runs.
RowForm lookup_form() {
#if QUILLORA_ROW_FORMS
    if (row_form() == RowForm::AVX512 && !has_vbmi) return RowForm::AVX2;
#endif
    return row_form();
}
