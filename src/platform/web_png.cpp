// The stored-deflate PNG writer (see web_png.h).
#include "platform/web_png.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr size_t BLOCK_LIMIT = 65535;  // the most a stored block holds
constexpr uint32_t ADLER_MOD = 65521;

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc_update(uint32_t crc, const uint8_t* bytes, size_t n) {
    const std::array<uint32_t, 256>& t = crc_table();
    for (size_t i = 0; i < n; ++i) crc = t[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

bool write_chunk(StoredPngWriter& w, const char* type, const uint8_t* data, size_t n) {
    if (!w.ok) return false;
    uint8_t head[8];
    put32(head, uint32_t(n));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = crc_update(0xFFFFFFFFu, head + 4, 4);
    crc = crc_update(crc, data, n) ^ 0xFFFFFFFFu;
    uint8_t tail[4];
    put32(tail, crc);
    w.ok = std::fwrite(head, 1, 8, w.file) == 8 && (n == 0 || std::fwrite(data, 1, n, w.file) == n) &&
           std::fwrite(tail, 1, 4, w.file) == 4;
    return w.ok;
}

// One stored block as an IDAT chunk of its own; the zlib header leads the
// first, the Adler-32 of all the data follows the last.
bool flush_block(StoredPngWriter& w, bool last) {
    const size_t n = w.block.size() - 5;
    w.block[0] = last ? 1 : 0;
    w.block[1] = uint8_t(n);
    w.block[2] = uint8_t(n >> 8);
    w.block[3] = uint8_t(~n);
    w.block[4] = uint8_t(~n >> 8);
    if (last) {
        uint8_t adler[4];
        put32(adler, w.adler_b << 16 | w.adler_a);
        w.block.insert(w.block.end(), adler, adler + 4);
    }
    const bool written = write_chunk(w, "IDAT", w.block.data(), w.block.size());
    w.block.assign(5, 0);
    return written;
}

void add_bytes(StoredPngWriter& w, const uint8_t* bytes, size_t n) {
    while (n && w.ok) {
        const size_t room = BLOCK_LIMIT - (w.block.size() - 5);
        const size_t take = n < room ? n : room;
        for (size_t i = 0; i < take; ++i) {
            w.adler_a = (w.adler_a + bytes[i]) % ADLER_MOD;
            w.adler_b = (w.adler_b + w.adler_a) % ADLER_MOD;
        }
        w.block.insert(w.block.end(), bytes, bytes + take);
        bytes += take;
        n -= take;
        if (w.block.size() - 5 == BLOCK_LIMIT) flush_block(w, false);
    }
}

}  // namespace

bool stored_png_begin(StoredPngWriter& w, std::FILE* file, const StoredPngHeader& h) {
    w = StoredPngWriter{};
    w.file = file;
    const int channels_bits = h.bit_depth;  // gray and palette: one sample a pixel
    w.row_bytes = (size_t(h.width) * size_t(channels_bits) + 7) / 8;
    w.rows_left = h.height;
    static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    w.ok = std::fwrite(SIGNATURE, 1, 8, file) == 8;
    uint8_t ihdr[13] = {};
    put32(ihdr, h.width);
    put32(ihdr + 4, h.height);
    ihdr[8] = h.bit_depth;
    ihdr[9] = h.colour_type;
    write_chunk(w, "IHDR", ihdr, sizeof ihdr);
    if (h.dots_per_metre_x && h.dots_per_metre_y) {
        uint8_t phys[9];
        put32(phys, h.dots_per_metre_x);
        put32(phys + 4, h.dots_per_metre_y);
        phys[8] = 1;  // the unit is the metre
        write_chunk(w, "pHYs", phys, sizeof phys);
    }
    if (h.colour_type == 3) write_chunk(w, "PLTE", h.palette, size_t(h.palette_entries) * 3);
    // zlib header: deflate with a 32 KB window, no dictionary, the lowest
    // level (the check bits make 0x7801 a multiple of 31).
    static const uint8_t ZLIB_HEADER[2] = {0x78, 0x01};
    w.block.assign(ZLIB_HEADER, ZLIB_HEADER + 2);
    if (w.ok) {
        // The zlib header opens the first IDAT, ahead of the first block.
        w.ok = write_chunk(w, "IDAT", w.block.data(), 2);
    }
    w.block.assign(5, 0);
    return w.ok;
}

bool stored_png_add_row(StoredPngWriter& w, const uint8_t* row, size_t bytes) {
    if (!w.ok || bytes != w.row_bytes || w.rows_left == 0) return w.ok = false;
    const uint8_t no_filter = 0;
    add_bytes(w, &no_filter, 1);
    add_bytes(w, row, bytes);
    --w.rows_left;
    return w.ok;
}

bool stored_png_finish(StoredPngWriter& w) {
    if (w.rows_left) w.ok = false;
    if (w.ok) flush_block(w, true);
    write_chunk(w, "IEND", nullptr, 0);
    return w.ok;
}

}  // namespace platform
