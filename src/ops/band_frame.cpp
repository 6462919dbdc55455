// The row-band frame: one loop for every filter whose window spans a few
// neighbouring rows.
//
// Each source row is read from the store once, into a ring of guarded band
// rows, so a row still needed by a later window is always at hand in the band
// even after its result has been written over it in the store.
//
// Outer columns: a window column left of column 0 or right of the last stored
// column (row_stride - 1) reads 0, the same white as the spare columns of a
// stored row. Each band row is held between BAND_GUARD zero bytes instead of
// borrowing bytes of the neighbouring band row, so the value does not depend
// on which row lies next to it in the buffer.
#include "ops/band_frame.h"

#include <cstring>

#include "core/state.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"

namespace {

// Reads source row `row` into a band row, or zeros when the row lies outside
// the rows the source may use (past the half in preview mode, or past the
// store), so that a window never reads the result half.
void load_band_row(uint8_t* dest, int32_t row, uint16_t limit, uint16_t stride) {
    if (row < 0 || row >= int32_t(limit))
        std::memset(dest, 0, stride);
    else
        store_read_row(dest, stride, uint32_t(row), 0);
}

bool escape_pressed() { return (poll_key() & 0xFF) == 27; }

}  // namespace

OperationResult run_band_frame(const BandJob& job) {
    OperationResult result;
    const uint16_t stride = store_layout.row_stride;
    const int rows_in_band = job.above + job.below + 1;
    const size_t slot = size_t(stride) + 2 * BAND_GUARD;
    if (rows_in_band > BAND_MAX_ROWS || slot * size_t(rows_in_band) > size_t(BAND_BUFFER_SIZE) ||
        size_t(job.above) * stride > size_t(SCRATCH_BUFFER_SIZE))
        return result;

    // Keep the area inside the source: its rows below the limit, its first
    // row low enough that the borrowed rows above it exist, its columns inside
    // the stored row. The result then lands inside the result half.
    const uint16_t limit = source_rows_limit();
    const uint32_t first = job.y < job.above ? job.above : job.y;
    uint32_t end = uint32_t(job.y) + job.depth;
    if (end > limit) end = limit;
    if (job.x >= stride || first >= end) return result;
    const uint16_t width = uint16_t(job.width > stride - job.x ? stride - job.x : job.width);
    const uint16_t depth = uint16_t(end - first);
    const uint16_t offset = store_layout.result_offset;

    flush_keys();
    std::memset(job.band, 0, slot * size_t(rows_in_band));
    uint8_t* rows[BAND_MAX_ROWS];
    for (int i = 0; i < rows_in_band; ++i) {
        rows[i] = job.band + slot * size_t(i) + BAND_GUARD;
        load_band_row(rows[i], int32_t(first) - job.above + i, limit, stride);
    }

    const uint32_t borrowed = uint32_t(job.above) * stride;
    const uint32_t borrowed_row = first - job.above + offset;
    if (job.above) store_read_row(buffers.scratch_buffer, borrowed, borrowed_row, 0);

    for (uint32_t r = first; r < end; ++r) {
        if (escape_pressed()) {
            result.stopped = true;
            break;
        }
        show_progress(uint16_t(r - first), depth, uint16_t(depth >> PROGRESS_SHIFT));
        if (r != first) {
            // The oldest band row takes the row now entering the window.
            uint8_t* recycled = rows[0];
            for (int i = 1; i < rows_in_band; ++i) rows[i - 1] = rows[i];
            rows[rows_in_band - 1] = recycled;
            load_band_row(recycled, int32_t(r) + job.below, limit, stride);
        }
        std::memcpy(job.row, rows[job.above], stride);
        result.changed += job.kernel(rows, job.row, job.x, width, job.context);
        store_write_row(job.row, stride, r - job.above + offset, 0);
        ++result.rows_done;
    }

    if (job.above) {
        // Bottom first, so that no result row is overwritten before it moved.
        for (uint32_t k = first + result.rows_done; k-- > first;) {
            store_read_row(job.row, stride, k - job.above + offset, 0);
            store_write_row(job.row, stride, k + offset, 0);
        }
        store_write_row(buffers.scratch_buffer, borrowed, borrowed_row, 0);
    }
    if (result.rows_done) result.written = {job.x, width, first + offset, result.rows_done};
    return result;
}
