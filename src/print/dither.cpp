// Dither/Halftone over the whole image through the band loop.
#include "print/dither.h"

#include <algorithm>

#include "store/layout.h"

// Runs the band loop with the store as its output, then reports as written the image's stored
// rows, worked out from the layout and cut to the rows the loop finished.
StoreRect dither_will_write() {
    const StoreLayout& s = store_layout;
    const uint32_t limit = source_rows_limit();
    if (s.top_row >= limit || s.image_depth == 0) return {};
    const uint32_t depth = std::min<uint32_t>(s.image_depth, limit - s.top_row);
    return {0, s.row_stride, uint32_t(s.top_row) + s.result_offset, depth};
}

OperationResult dither_image(const DitherSettings& settings) {
    OperationResult result;
    if (settings.method < METHOD_BURKES || settings.method > METHOD_HALFTONE_3) return result;
    result.stopped = run_bands(settings.method, BAND_TO_STORE, &result.rows_done) == BANDS_STOPPED;
    if (result.rows_done) {
        result.written = dither_will_write();
        // An Esc after 16 of 200 rows gives a depth of 16, so untouched rows are not reported.
        result.written.depth = std::min(result.written.depth, result.rows_done);
    }
    return result;
}
