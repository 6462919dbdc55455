#include "pcx/image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    if (code == ERR_NOT_PCX) {
        if (pcx_header[0] == 10)
            set_load_reason("PCX version %d is not supported", pcx_header[1]);
        else
            set_load_reason("not a PCX, PNG or netpbm image");
    }
}

}  // namespace

void report_load_failure(const char* path, uint16_t code) {
    const char* reason = load_reason();
    std::fprintf(stderr, "quillora: %s: %s\n", path, *reason ? reason : usual_reason(code));
}

uint16_t load_image_file(uint8_t* buffer, const char* name, uint32_t first_row, int mode) {
    set_load_reason("%s", "");
    std::FILE* file = std::fopen(name, "rb");
    if (!file) {
        set_load_reason("%s", std::strerror(errno));
        report_load_failure(name, ERR_READING_FILE);
        return ERR_READING_FILE;
    }
    uint8_t start[128];
    const size_t got = std::fread(start, 1, sizeof start, file);
    uint16_t result;
    bool pcx_8_bit = false;
    if (is_png(start, got)) {
        std::rewind(file);
        result = read_png(file, buffer, first_row, mode);
    } else if (is_pnm(start, got)) {
        std::rewind(file);
        result = read_pnm(file, buffer, first_row, mode);
    } else if (got == sizeof start && is_pcx_variant(start)) {
        std::memcpy(pcx_header, start, sizeof pcx_header);
        result = read_pcx_variant(file, start, buffer, first_row, mode);
    } else {
        pcx_8_bit = true;
    }
    std::fclose(file);
    if (pcx_8_bit) {
        // The 8-bit reader opens the file itself and stays as it is.
        result = pcx_read(buffer, name, first_row, mode);
        if (result) explain_pcx_result(result);
    }
    if (result) report_load_failure(name, result);
    return result;
}
