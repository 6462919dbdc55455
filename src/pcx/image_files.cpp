/*
 * Loads an image from a named file or an open stream, choosing the reader by the first bytes and
 * not by the name. A named file can seek and goes straight to that choice. A stream that starts as
 * PNG or netpbm is replayed to its reader without seeking, while anything else is first collected
 * in memory and then read like a file. Both entries clear the shared load reason at the start, let
 * the readers fill it in, and print one message to stderr for a non-zero code, unless a row sink
 * refused the rows.
 */
#include "pcx/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "pcx/image_rows.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_variants.h"
#include "pcx/png_reader.h"
#include "pcx/pnm_reader.h"

namespace {

// The reason for a code when the reader gave none.
const char* usual_reason(uint16_t code) {
    switch (code) {
        case ERR_MEMORY_FOR_IMAGE: return "the image does not fit in memory; the rows that fit were loaded";
        case ERR_NOT_GRAY_PCX: return "no 256-colour palette at the end of the file";
        case ERR_SEEKING_PALETTE: return "too short to hold a 256-colour palette";
        case ERR_READING_FILE: return "the file could not be read to its end";
        case ERR_SEEKING_IMAGE: return "the image data could not be found";
        case ERR_IMAGE_TOO_WIDE: return "too wide";
        case ERR_IMAGE_TOO_DEEP: return "too deep";
        default: return "the image could not be loaded";
    }
}

// The 8-bit reader's own refusals, from the header it read.
void explain_pcx_result(uint16_t code) {
    // A reason the reader has set is more exact than one drawn from the header, so it stays.
    if (*load_reason()) return;
    if (code == ERR_NOT_PCX) {
        if (pcx_header[0] == 10)
            set_load_reason("PCX version %d is not supported", pcx_header[1]);
        else
            set_load_reason("not a PCX, PNG or netpbm image");
    }
}

// Reads the image from file, which stands at its start and can seek.
uint16_t read_seekable(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode) {
    uint8_t start[128];
    const size_t got = std::fread(start, 1, sizeof start, file);
    if (is_png(start, got)) {
        std::rewind(file);
        return read_png(file, buffer, first_row, mode);
    }
    if (is_pnm(start, got)) {
        std::rewind(file);
        return read_pnm(file, buffer, first_row, mode);
    }
    // The variant test gets no length, so it is asked only when all 128 bytes were read. The file
    // is not rewound on this path: it stands just past the header, which is handed on in start.
    if (got == sizeof start && is_pcx_variant(start)) {
        std::memcpy(pcx_header, start, sizeof pcx_header);
        return read_pcx_variant(file, start, buffer, first_row, mode);
    }
    // Besides going back to the start, rewind clears the end-of-file mark that a file under 128
    // bytes has left.
    std::rewind(file);
    const uint16_t result = pcx_read_file(file, buffer, first_row, mode);
    if (result) explain_pcx_result(result);
    return result;
}

// The bytes of a stream already read, then the rest of the stream: a reader
// that cannot seek back sees the stream from its start.
struct Replay {
    // Both pointers are borrowed: the array and the stream must outlive the FILE opened on this
    // Replay.
    const uint8_t* start;
    size_t size, at;
    std::FILE* rest;
};

ssize_t replay_read(void* cookie, char* out, size_t count) {
    Replay& r = *static_cast<Replay*>(cookie);
    if (r.at < r.size) {
        // One call never mixes the two sources. With size 128, at 100 and count 4096 it returns 28
        // bytes, and the next call reads the stream.
        const size_t n = count < r.size - r.at ? count : r.size - r.at;
        std::memcpy(out, r.start + r.at, n);
        r.at += n;
        return ssize_t(n);
    }
    const size_t n = std::fread(out, 1, count, r.rest);
    // Bytes that arrived before an error are still delivered; -1 is returned only when none came,
    // and 0 means the end.
    return n == 0 && std::ferror(r.rest) ? -1 : ssize_t(n);
}

// A PCX from a stream: read whole, since its palette is at its end.
uint16_t read_whole(std::FILE* stream, const uint8_t* start, size_t got, uint8_t* buffer,
                    uint32_t first_row, int mode) {
    std::vector<uint8_t> bytes(start, start + got);
    uint8_t block[64 * 1024];
    for (size_t n; (n = std::fread(block, 1, sizeof block, stream)) > 0;) bytes.insert(bytes.end(), block, block + n);
    if (std::ferror(stream)) {
        set_load_reason("%s", std::strerror(errno));
        return ERR_READING_FILE;
    }
    if (bytes.empty()) {
        set_load_reason("no data");
        return ERR_READING_FILE;
    }
    // The FILE reads the vector's own memory, so bytes must neither grow nor go away before
    // fclose.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (!file) {
        set_load_reason("%s", std::strerror(errno));
        return ERR_READING_FILE;
    }
    const uint16_t result = read_seekable(file, buffer, first_row, mode);
    std::fclose(file);
    return result;
}

// A refusal by a row sink is the sink's to explain.
void report_unless_sink(const char* path, uint16_t code) {
    // ERR_WRITING_FILE stays silent only while a row sink is set; without one it is reported like
    // other codes.
    if (code && !(code == ERR_WRITING_FILE && row_sink())) report_load_failure(path, code);
}

}  // namespace

void report_load_failure(const char* path, uint16_t code) {
    const char* reason = load_reason();
    std::fprintf(stderr, "quillora: %s: %s\n", path, *reason ? reason : usual_reason(code));
}

uint16_t load_image_file(uint8_t* buffer, const char* name, uint32_t first_row, int mode) {
    // Without this, a reason left by an earlier load would be printed for this one and would keep
    // explain_pcx_result from setting its own.
    set_load_reason("%s", "");
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        set_load_reason("%s", std::strerror(errno));
        report_load_failure(name, ERR_READING_FILE);
        return ERR_READING_FILE;
    }
    const uint16_t result = read_seekable(file, buffer, first_row, mode);
    std::fclose(file);
    report_unless_sink(name, result);
    return result;
}

uint16_t load_image_stream(std::FILE* stream, const char* name, uint8_t* buffer, uint32_t first_row,
                           int mode) {
    set_load_reason("%s", "");
    uint8_t start[128];
    size_t got = 0;
    for (size_t n; got < sizeof start && (n = std::fread(start + got, 1, sizeof start - got, stream)) > 0;)
        got += n;
    uint16_t result;
    if (is_png(start, got) || is_pnm(start, got)) {
        Replay replay{start, got, 0, stream};
        cookie_io_functions_t io{};
        // Only read is supplied, so seeking fails and fclose leaves the caller's stream open.
        io.read = replay_read;
        std::FILE* file = fopencookie(&replay, "rb", io);
        if (!file) {
            set_load_reason("%s", std::strerror(errno));
            result = ERR_READING_FILE;
        } else {
            result = is_png(start, got) ? read_png(file, buffer, first_row, mode)
                                        : read_pnm(file, buffer, first_row, mode);
            std::fclose(file);
        }
    } else {
        result = read_whole(stream, start, got, buffer, first_row, mode);
    }
    report_unless_sink(name, result);
    return result;
}
