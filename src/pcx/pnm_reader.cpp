// The header is a magic number and whitespace-separated decimal fields with
// comments from '#' to the end of the line; a raw image's samples follow
// one whitespace byte after the last field, one byte each up to a maximum
// of 255 and two (high byte first) above; a plain image's are decimal
// numbers (a PBM's single digits, which need no space between them). PBM
// marks black with 1. Samples are scaled to 0..255, rounded.
#include "pcx/pnm_reader.h"

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/gray_level.h"
#include "pcx/image_rows.h"

namespace {

constexpr size_t READ_BLOCK = 64 * 1024;

struct Input {
    std::FILE* file;
    uint8_t data[READ_BLOCK];
    size_t at = 0, end = 0;
    int next() {
        if (at == end) {
            end = std::fread(data, 1, READ_BLOCK, file);
            at = 0;
            if (end == 0) return EOF;
        }
        return data[at++];
    }
    // Copies count bytes; false when the file ends first.
    bool read(uint8_t* out, size_t count) {
        while (count > 0) {
            if (at == end) {
                end = std::fread(data, 1, READ_BLOCK, file);
                at = 0;
                if (end == 0) return false;
            }
            const size_t n = end - at < count ? end - at : count;
            std::memcpy(out, data + at, n);
            at += n;
            out += n;
            count -= n;
        }
        return true;
    }
};

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips whitespace and comments; returns the first other byte (or EOF).
int skip_to_token(Input& in) {
    int c = in.next();
    for (;;) {
        if (c == '#') {
            while (c != EOF && c != '\n' && c != '\r') c = in.next();
        } else if (is_space(c)) {
            c = in.next();
        } else {
            return c;
        }
    }
}

// A decimal field up to limit; false for anything else. The byte after the
// digits is consumed (the single whitespace before raw samples).
bool read_number(Input& in, uint32_t limit, uint32_t& value) {
    int c = skip_to_token(in);
    if (c < '0' || c > '9') return false;
    uint64_t v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + uint32_t(c - '0');
        if (v > limit) return false;
        c = in.next();
    }
    if (c != EOF && !is_space(c) && c != '#') return false;
    if (c == '#')  // a comment straight after the number runs to the line's end
        while (c != EOF && c != '\n' && c != '\r') c = in.next();
    value = uint32_t(v);
    return true;
}

struct Header {
    int kind = 0;  // 1..6
    uint32_t width = 0, height = 0, maxval = 1;
    bool bitmap() const { return kind == 1 || kind == 4; }
    bool colour() const { return kind == 3 || kind == 6; }
    bool raw() const { return kind >= 4; }
};

// Sample value to 8 bits for maxval; the table covers the common maxvals.
struct Scale {
    uint32_t maxval;
    uint8_t table[256];
    explicit Scale(uint32_t m) : maxval(m) {
        for (uint32_t v = 0; v < 256; ++v) table[v] = v <= m ? to_8(v) : 255;
    }
    uint8_t to_8(uint32_t v) const {
        if (v >= maxval) return 255;
        return static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
    }
    uint8_t operator()(uint32_t v) const { return v < 256 ? table[v] : to_8(v); }
};

// One row of samples (width x channels) into densities.
void samples_to_row(const uint32_t* samples, const Header& h, const Scale& scale, uint8_t* out) {
    if (h.bitmap()) {
        for (uint32_t x = 0; x < h.width; ++x) out[x] = samples[x] ? 255 : 0;
    } else if (h.colour()) {
        for (uint32_t x = 0; x < h.width; ++x) {
            const uint32_t* p = samples + 3 * x;
            out[x] = static_cast<uint8_t>(255 - gray_level(scale(p[0]), scale(p[1]), scale(p[2])));
        }
    } else {
        for (uint32_t x = 0; x < h.width; ++x) out[x] = static_cast<uint8_t>(255 - scale(samples[x]));
    }
}

// One row's samples from a plain file.
bool read_plain_row(Input& in, const Header& h, uint32_t* samples) {
    const uint32_t count = h.width * (h.colour() ? 3 : 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (h.bitmap()) {
            const int c = skip_to_token(in);
            if (c != '0' && c != '1') return false;
            samples[i] = uint32_t(c - '0');
        } else if (!read_number(in, 65535, samples[i])) {
            return false;
        }
    }
    return true;
}

// One row's samples from a raw file.
bool read_raw_row(Input& in, const Header& h, std::vector<uint8_t>& bytes, uint32_t* samples) {
    if (h.bitmap()) {
        const uint32_t n = (h.width + 7) / 8;
        if (!in.read(bytes.data(), n)) return false;
        for (uint32_t x = 0; x < h.width; ++x) samples[x] = (bytes[x >> 3] >> (7 - (x & 7))) & 1u;
        return true;
    }
    const uint32_t count = h.width * (h.colour() ? 3 : 1);
    const bool wide = h.maxval > 255;
    if (!in.read(bytes.data(), size_t(count) * (wide ? 2 : 1))) return false;
    for (uint32_t i = 0; i < count; ++i)
        samples[i] = wide ? uint32_t(bytes[2 * i] << 8 | bytes[2 * i + 1]) : bytes[i];
    return true;
}

uint16_t read_header(Input& in, Header& h) {
    if (in.next() != 'P') return ERR_READING_FILE;
    const int k = in.next();
    if (k < '1' || k > '6') return ERR_READING_FILE;
    h.kind = k - '0';
    if (!read_number(in, 0x7FFFFFFF, h.width) || !read_number(in, 0x7FFFFFFF, h.height) ||
        (!h.bitmap() && !read_number(in, 65535, h.maxval))) {
        set_load_reason("the netpbm header does not hold together");
        return ERR_READING_FILE;
    }
    if (h.width == 0 || h.height == 0 || h.maxval == 0) {
        set_load_reason("an image of %u x %u pixels with maximum %u holds nothing", unsigned(h.width),
                        unsigned(h.height), unsigned(h.maxval));
        return ERR_READING_FILE;
    }
    if (const uint16_t refused = check_image_size(h.width, h.height)) return refused;
    return 0;
}

}  // namespace

bool is_pnm(const uint8_t* start, size_t size) {
    return size >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '6';
}

uint16_t read_pnm(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode) {
    std::vector<Input> input(1, Input{file});  // 64 KB: not on the stack
    Input& in = input[0];
    Header h;
    if (uint16_t code = read_header(in, h)) return code;
    const Scale scale(h.maxval);
    std::vector<uint32_t> samples(size_t(h.width) * 3);
    std::vector<uint8_t> bytes(size_t(h.width) * 6);

    ImageRows rows;
    if (uint16_t code = begin_image(rows, buffer, h.width, h.height, first_row, mode)) return code;
    for (uint32_t y = 0; y < h.height; ++y) {
        if (image_room(rows) == 0) return put_image_row(rows);
        const bool complete = h.raw() ? read_raw_row(in, h, bytes, samples.data())
                                      : read_plain_row(in, h, samples.data());
        if (!complete || std::ferror(file)) {
            set_load_reason("the image data ends or breaks off in row %u of %u", unsigned(y + 1),
                            unsigned(h.height));
            return ERR_READING_FILE;
        }
        samples_to_row(samples.data(), h, scale, rows.buffer);
        if (uint16_t code = put_image_row(rows)) return code;
    }
    end_image(rows);
    return 0;
}
