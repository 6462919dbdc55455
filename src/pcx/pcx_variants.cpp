// Reading the PCX kinds with fewer bits or more planes. A line of the file
// holds each plane's bytes_per_line bytes one after the other, and the
// whole line is run-length coded as one; pixels are packed from the high
// bit down.
#include "pcx/pcx_variants.h"

#include <cstring>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/gray_level.h"
#include "pcx/image_rows.h"
#include "pcx/pcx_codec.h"

namespace {

struct Kind {
    uint8_t bits, planes;
};
constexpr Kind KINDS[] = {{1, 1}, {2, 1}, {1, 2}, {1, 3}, {1, 4}, {4, 1}, {8, 3}, {8, 4}};

// The palette of 16-colour displays, for version 3 files, which carry none.
constexpr uint8_t DEFAULT_PALETTE[48] = {
    0,   0,   0,   0,   0,   170, 0,   170, 0,   0,   170, 170, 170, 0,   0,   170,
    0,   170, 170, 85,  0,   170, 170, 170, 85,  85,  85,  85,  85,  255, 85,  255,
    85,  85,  255, 255, 255, 85,  85,  255, 85,  255, 255, 255, 85,  255, 255, 255};

constexpr uint32_t MAX_LINE = 4u * 65535u;
constexpr size_t READ_BLOCK = 256 * 1024;

uint16_t word_at(const uint8_t* h, int offset) {
    return static_cast<uint16_t>(h[offset] | (h[offset + 1] << 8));
}

bool known_kind(uint8_t bits, uint8_t planes) {
    for (const Kind& k : KINDS)
        if (k.bits == bits && k.planes == planes) return true;
    return false;
}

// Encoded bytes read in large blocks; the last few of a block move to the
// front so that a decode block is always in one piece.
struct Source {
    std::FILE* file;
    uint8_t* data;  // READ_BLOCK + DECODE_BLOCK bytes
    const uint8_t* at;
    const uint8_t* end;
    bool ended;
    size_t fill(size_t want) {
        const size_t ready = static_cast<size_t>(end - at);
        if (ready >= want || ended) return ready;
        std::memmove(data, at, ready);
        const size_t n = std::fread(data + ready, 1, READ_BLOCK, file);
        ended = n < READ_BLOCK;
        at = data;
        end = data + ready + n;
        return ready + n;
    }
    int next() {
        if (at == end && fill(1) == 0) return EOF;
        return *at++;
    }
};

uint8_t read_block[READ_BLOCK + DECODE_BLOCK];
uint8_t line[MAX_LINE];

// One line of length bytes. A run past the line's end ends the line there,
// as in the 8-bit files. False when the file ends first.
bool decode_line(Source& in, uint8_t* out, uint32_t length) {
    uint32_t i = 0;
    while (i < length) {
        if (in.fill(DECODE_BLOCK) >= DECODE_BLOCK) {
            i = decode_span(in.at, in.end, out, i, length, 0);
            if (i >= length) break;
        }
        const int c = in.next();
        if (c == EOF) return false;
        if ((c & 0xC0) == 0xC0) {
            const int v = in.next();
            if (v == EOF) return false;
            const uint32_t n = static_cast<uint32_t>(c & 0x3F);
            const uint32_t room = length - i;
            std::memset(out + i, v, n < room ? n : room);
            i += n;
        } else {
            out[i++] = static_cast<uint8_t>(c);
        }
    }
    return true;
}

// Ink densities of the colours a pixel's index can take.
void index_densities(const uint8_t* header, Kind kind, uint8_t* density) {
    if (kind.bits == 1 && kind.planes == 1) {
        // Black where the bit is 0, white where it is 1, whatever the
        // header's palette says (some writers leave both entries black).
        density[0] = 255;
        density[1] = 0;
        return;
    }
    const uint8_t* palette = header[1] == 3 ? DEFAULT_PALETTE : header + 16;
    for (int k = 0; k < 16; ++k)
        density[k] = static_cast<uint8_t>(255 - gray_level(palette[3 * k], palette[3 * k + 1], palette[3 * k + 2]));
}

// One decoded line into width densities.
void line_to_row(const uint8_t* in, Kind kind, uint32_t bytes_per_line, const uint8_t* density,
                 uint8_t* row, uint32_t width) {
    if (kind.bits == 8) {
        planes_to_density(in, in + bytes_per_line, in + 2 * bytes_per_line, row, width);
        return;
    }
    if (kind.bits == 1) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t byte = x >> 3, shift = 7 - (x & 7);
            uint32_t index = 0;
            for (uint32_t p = 0; p < kind.planes; ++p)
                index |= ((in[p * bytes_per_line + byte] >> shift) & 1u) << p;
            row[x] = density[index];
        }
        return;
    }
    const uint32_t per_byte = 8u / kind.bits, mask = (1u << kind.bits) - 1;
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t shift = 8 - kind.bits * (x % per_byte + 1);
        row[x] = density[(in[x / per_byte] >> shift) & mask];
    }
}

}  // namespace

bool is_pcx_variant(const uint8_t* header) {
    return header[0] == 10 && header[1] <= 5 && !(header[3] == 8 && header[65] == 1);
}

uint16_t read_pcx_variant(std::FILE* file, const uint8_t* header, uint8_t* buffer,
                          uint32_t first_row, int mode) {
    const Kind kind{header[3], header[65]};
    if (!known_kind(kind.bits, kind.planes)) {
        set_load_reason("PCX images of %d bits per pixel in %d planes are not supported", kind.bits,
                        kind.planes);
        return ERR_NOT_GRAY_PCX;
    }
    const uint16_t x_min = word_at(header, 4), y_min = word_at(header, 6);
    const uint16_t x_max = word_at(header, 8), y_max = word_at(header, 10);
    const uint32_t bytes_per_line = word_at(header, 66);
    if (x_max < x_min || y_max < y_min) {
        set_load_reason("the header's image window (%u, %u) to (%u, %u) is empty", x_min, y_min, x_max, y_max);
        return ERR_NOT_GRAY_PCX;
    }
    const uint32_t width = uint32_t(x_max) - x_min + 1, depth = uint32_t(y_max) - y_min + 1;
    if (const uint16_t refused = check_image_size(width, depth)) return refused;
    if (uint32_t(bytes_per_line) * 8 < width * kind.bits) {
        set_load_reason("%u bytes per line cannot hold %u pixels of %d bits", bytes_per_line,
                        unsigned(width), kind.bits);
        return ERR_NOT_GRAY_PCX;
    }
    uint8_t density[16];
    index_densities(header, kind, density);

    ImageRows rows;
    if (uint16_t code = begin_image(rows, buffer, width, depth, first_row, mode)) return code;
    Source in{file, read_block, read_block, read_block, false};
    const uint32_t length = uint32_t(bytes_per_line) * kind.planes;
    for (uint32_t y = 0; y < depth; ++y) {
        if (image_room(rows) == 0) return put_image_row(rows);
        if (!decode_line(in, line, length) || std::ferror(file)) {
            set_load_reason("the file ends in row %u of %u", unsigned(y + 1), unsigned(depth));
            return ERR_READING_FILE;
        }
        line_to_row(line, kind, bytes_per_line, density, rows.buffer, width);
        if (uint16_t code = put_image_row(rows)) return code;
    }
    end_image(rows);
    return 0;
}
