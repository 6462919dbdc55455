// Fuzzes the row codec's block loops in every form the processor has
// against each other and against plain byte-at-a-time codecs: the input is both a row to encode and the encoded
// rows of an image to decode.
//
// The first input byte picks the image's width (1 to 2048 in steps of 8,
// plus 0 to 7), the second its line length relative to the width; the rest
// is the row and the encoded bytes.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "pcx/pcx_codec.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"

namespace {

constexpr uint32_t MEMORY_KB = 256;

std::vector<uint8_t> reference_encode(const uint8_t* row, size_t count) {
    std::vector<uint8_t> out;
    for (size_t p = 0; p < count;) {
        size_t n = 1;
        while (n < 63 && p + n < count && row[p + n] == row[p]) ++n;
        if (n >= 2 || row[p] >= 0xC0) out.push_back(uint8_t(0xC0 | n));
        out.push_back(row[p]);
        p += n;
    }
    return out;
}

constexpr CodecForm WIDE_FORMS[] = {CodecForm::AVX2, CodecForm::AVX512};

std::vector<uint8_t> encode_with(CodecForm form, const uint8_t* row, size_t count, uint8_t flip = 0) {
    use_codec_form(form);
    std::vector<uint8_t> out(2 * count);
    out.resize(flip ? encode_row(row, uint32_t(count), out.data(), flip)
                    : encode_pcx_row_to(row, uint16_t(count), out.data()));
    return out;
}

// Decodes the bytes as rows into the store and returns what it holds.
std::vector<uint8_t> decode_with(CodecForm form, const uint8_t* data, size_t size, uint16_t width,
                                 uint16_t bytes_per_line, uint16_t& code) {
    use_codec_form(form);
    StoreLayout& s = store_layout;
    s.image_width = width;
    s.image_depth = 0;
    s.row_stride = uint16_t(width < 592 ? 592 : (width + 1) & ~1);
    compute_capacity();
    // Every row decoded is stored whole, so the store needs no clearing.
    const uint16_t depth = uint16_t(s.max_image_depth <= 0 ? 0 : s.max_image_depth < 64 ? s.max_image_depth : 64);
    code = decode_pcx_rows(data, size, buffers.row_buffer_a, width, bytes_per_line, depth, 0);
    std::vector<uint8_t> stored(size_t(s.image_depth) * s.row_stride);
    for (uint32_t r = 0; r < s.image_depth; ++r)
        store_read_row(stored.data() + size_t(r) * s.row_stride, s.row_stride, s.top_row + r, 0);
    return stored;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(MEMORY_KB);
    for (int k = 0; k < 768; ++k) pcx_palette[k] = uint8_t(k / 3);
    build_gray_map();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t width = uint16_t(1 + (data[0] * 8 + data[1] % 8) % 2048);
    const uint16_t bytes_per_line = uint16_t(width + data[1] / 32 - 2);  // width - 2 .. width + 5
    data += 2;
    size -= 2;

    const size_t count = size < 2048 ? size : 2048;
    const std::vector<uint8_t> expected = reference_encode(data, count);
    FUZZ_CHECK(encode_with(CodecForm::PORTABLE, data, count) == expected);
    const auto inverted = encode_with(CodecForm::PORTABLE, data, count, 0xFF);
    for (CodecForm form : WIDE_FORMS) {
        if (!codec_form_available(form)) continue;
        FUZZ_CHECK(encode_with(form, data, count) == expected);
        // As the save does, with the bytes inverted on the way.
        FUZZ_CHECK(encode_with(form, data, count, 0xFF) == inverted);
    }

    uint16_t code_portable = 0, code_wide = 0;
    const auto portable = decode_with(CodecForm::PORTABLE, data, size, width, bytes_per_line, code_portable);
    const uint32_t depth_portable = store_layout.image_depth;
    for (CodecForm form : WIDE_FORMS) {
        if (!codec_form_available(form)) continue;
        const auto wide = decode_with(form, data, size, width, bytes_per_line, code_wide);
        FUZZ_CHECK(code_wide == code_portable);
        FUZZ_CHECK(store_layout.image_depth == depth_portable);
        FUZZ_CHECK(wide == portable);
    }
    use_wide_codec(true);
    return 0;
}
