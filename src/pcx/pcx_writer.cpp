// Writing the image or an area of it as a PCX file (version 5, 8 bits, one
// plane, run-length encoded, gray-ramp palette).
#include "pcx/pcx_writer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/state.h"
#include "pcx/pcx_codec.h"
#include "pcx/pcx_reader.h"
#include "platform/platform.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

void put_word(int offset, uint16_t value) {
    pcx_header[offset] = static_cast<uint8_t>(value);
    pcx_header[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Encoded rows gather here and go to the file in large writes: one system
// call per block instead of one per few kilobytes of the stream's buffer.
constexpr size_t WRITE_BLOCK = 256 * 1024;
uint8_t write_block[WRITE_BLOCK + 2 * MAX_WIDTH];

uint16_t abandon(platform::ReplacementFile& temp) {
    platform::abandon_replacement(temp);
    show_status(STATUS_BLANK);
    return ERR_WRITING_FILE;
}

}  // namespace

size_t encode_pcx_row_to(const uint8_t* buffer, uint16_t count, uint8_t* out) {
    return encode_row(buffer, count, out, 0);
}

void encode_pcx_row(const uint8_t* buffer, std::FILE* file, uint16_t count) {
    static uint8_t encoded[2 * 65535];
    const size_t length = encode_pcx_row_to(buffer, count, encoded);
    std::fwrite(encoded, 1, length, file);
}

bool write_pcx_rows(std::FILE* file, uint16_t first_column, uint16_t width, uint16_t first_row,
                    uint16_t depth) {
    const uint16_t stride = store_layout.row_stride;
    if (static_cast<uint32_t>(first_column) + width > stride) return false;
    uint8_t* stored = buffers.row_buffer_a;
    size_t used = 0;
    const uint32_t end = static_cast<uint32_t>(first_row) + depth;
    for (uint32_t r = first_row; r < end; ++r) {
        show_progress(static_cast<uint16_t>(r - first_row), depth,
                      static_cast<uint16_t>(depth >> PROGRESS_SHIFT));
        store_read_row(stored, stride, r, 0);
        // Densities are saved as gray levels, 255 - v, taken as encoded.
        used += encode_row(stored + first_column, width, write_block + used, 0xFF);
        if (used >= WRITE_BLOCK) {
            if (std::fwrite(write_block, 1, used, file) != used) return false;
            used = 0;
        }
    }
    return used == 0 || std::fwrite(write_block, 1, used, file) == used;
}

size_t write_pcx_header(std::FILE* file, uint16_t width, uint16_t depth) {
    std::memset(pcx_header, 0, sizeof pcx_header);
    pcx_header[0] = 10;  // manufacturer
    pcx_header[1] = 5;   // version
    pcx_header[2] = 1;   // run-length encoding
    pcx_header[3] = 8;   // bits per pixel
    put_word(8, static_cast<uint16_t>(width - 1));
    put_word(10, static_cast<uint16_t>(depth - 1));
    // The resolution words hold the screen's size in pixels.
    put_word(12, static_cast<uint16_t>(shell.screen_max_x + 1));
    put_word(14, static_cast<uint16_t>(shell.screen_max_y + 1));
    pcx_header[65] = 1;  // planes
    put_word(66, width);  // bytes per line: rows carry no padding byte
    put_word(68, 1);      // palette information
    return std::fwrite(pcx_header, 1, sizeof pcx_header, file);
}

size_t write_pcx_palette(std::FILE* file) {
    if (std::fputc(12, file) == EOF) return 0;
    return std::fwrite(buffers.pcx_gray_palette, 1, sizeof buffers.pcx_gray_palette, file);
}

uint16_t pcx_write(const char* name, uint16_t first_column, uint16_t width, uint16_t first_row,
                   uint16_t depth) {
    if (platform::free_clusters() == 0) {
        report_error(ERR_DISK_SPACE);
        return 1;
    }
    const StoreLayout& s = store_layout;
    // The stored row is read whole into row_buffer_a; columns past it do
    // not exist.
    if (static_cast<uint32_t>(first_column) + width > s.row_stride) {
        show_status(STATUS_BLANK);
        return ERR_WRITING_FILE;
    }

    // Written beside the target and renamed over it only when complete, so a
    // failed save never truncates or half-writes an existing file.
    platform::ReplacementFile temp;
    if (!platform::begin_replacement(name, temp)) {
        show_status(STATUS_BLANK);
        return ERR_WRITING_FILE;
    }
    show_status(STATUS_SAVING);
    if (write_pcx_header(temp.file, width, depth) != sizeof pcx_header) return abandon(temp);

    if (!write_pcx_rows(temp.file, first_column, width, first_row, depth)) return abandon(temp);
    if (write_pcx_palette(temp.file) != sizeof buffers.pcx_gray_palette) return abandon(temp);

    const bool saved = platform::commit_replacement(temp);
    show_status(STATUS_BLANK);
    return saved ? 0 : ERR_WRITING_FILE;
}
