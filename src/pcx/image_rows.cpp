/*
 * Takes decoded rows from an image reader and passes them to the row store or to a row sink; the
 * file-level sink pointer is consulted anew in each call. A reader checks the size, calls
 * begin_image, then fills rows.buffer and calls put_image_row for each row, and closes with
 * end_image. The sink must therefore not change between the size check and the end.
 */
#include "pcx/image_rows.h"

#include <cstdarg>
#include <cstdio>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_report.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

struct LoadReport {
    char reason[200] = "";
};
LoadReport report;
const RowSink* sink = nullptr;

}  // namespace

void set_row_sink(const RowSink* s) { sink = s; }

const RowSink* row_sink() { return sink; }

uint32_t image_width_limit() { return sink ? sink->max_width : image_limits.max_width; }

uint16_t begin_image(ImageRows& rows, uint8_t* buffer, uint32_t width, uint32_t depth,
                     uint32_t first_row, int mode) {
    rows.buffer = buffer;
    rows.width = width;
    rows.depth = depth;
    rows.mode = mode;
    rows.stored = 0;
    rows.first_row = 0;
    // The sink may replace rows.buffer here; first_row stays 0, as a sink has no rows before the
    // image.
    if (sink) return sink->begin(sink->context, width, depth, &rows.buffer);
    // The store path: the size was checked against the editor's limits.
    rows.first_row = begin_image_rows(width, first_row, mode);
    prepare_image_rows(rows.first_row, depth);
    // The whole stride is cleared, not only width, because put_image_row hands over row_stride
    // bytes.
    zero_bytes(buffer, 0, store_layout.row_stride);
    return 0;
}

uint32_t image_room(const ImageRows&) {
    if (sink) return UINT32_MAX;
    // Signed, so that a store already past its limit gives 0: a limit of 100 with 103 rows gives
    // -3, not a huge count.
    const int64_t room = store_layout.max_image_depth - int64_t(store_layout.image_depth);
    return room > 0 ? uint32_t(room < int64_t(UINT32_MAX) ? room : UINT32_MAX) : 0;
}

uint16_t check_image_size(uint32_t width, uint32_t depth) {
    // A sink takes any depth, and as wide as it says.
    if (sink) {
        if (width <= sink->max_width) return 0;
        set_load_reason("%u pixels wide, more than %u", unsigned(width), unsigned(sink->max_width));
        return ERR_IMAGE_TOO_WIDE;
    }
    if (width > image_limits.max_width) {
        if (width > PCX_MAX_SIDE)
            set_load_reason("%u pixels wide, more than the %u a PCX image can hold",
                            unsigned(width), unsigned(PCX_MAX_SIDE));
        else
            set_load_reason("%u pixels wide; start with --max-width %u (or --large) to open it",
                            unsigned(width), unsigned(width));
        return ERR_IMAGE_TOO_WIDE;
    }
    if (depth > image_limits.max_depth) {
        set_load_reason("%u rows deep, more than the %u a PCX image can hold", unsigned(depth),
                        unsigned(image_limits.max_depth));
        return ERR_IMAGE_TOO_DEEP;
    }
    return 0;
}

uint16_t put_image_row(ImageRows& rows) {
    if (sink) {
        ++rows.stored;
        return sink->put(sink->context, rows.buffer);
    }
    StoreLayout& s = store_layout;
    // Tested before anything is written, so a refusal keeps the rows already stored and both
    // counters agree with them.
    if (int64_t(s.image_depth) >= s.max_image_depth) {
        set_load_reason("only the first %u rows fit in memory", unsigned(rows.stored));
        return ERR_MEMORY_FOR_IMAGE;
    }
    pcx_progress(rows.stored, rows.depth);
    // With first_row 200, 5 rows stored and top_row 2 this writes row 207; the counters must move
    // only afterwards.
    store_write_row(rows.buffer, s.row_stride, rows.first_row + rows.stored + s.top_row, 0);
    ++s.image_depth;
    ++rows.stored;
    return 0;
}

void end_image(const ImageRows& rows) {
    if (!sink) end_image_rows(rows.width, rows.mode);
}

void set_load_reason(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Longer text is cut to 199 characters; the reason stays until the next call replaces it.
    std::vsnprintf(report.reason, sizeof report.reason, format, args);
    va_end(args);
}

const char* load_reason() { return report.reason; }
