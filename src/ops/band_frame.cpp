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

#include <algorithm>
#include <cstring>

#include "core/state.h"
#include "ops/parallel_rows.h"
#include "store/layout.h"
#include "store/row_frame.h"
#include "ui/input.h"
#include "ui/messages.h"

namespace {

// Gives out the source row where the kernel will not write.
void copy_source_row(const BandJob& job, uint8_t* out, const uint8_t* row, uint32_t stride,
                     uint32_t width) {
    if (!job.fills_area) {
        std::memcpy(out, row, stride);
        return;
    }
    const uint32_t right = uint32_t(job.x) + width;
    std::memcpy(out, row, job.x);
    std::memcpy(out + right, row + right, stride - right);
}

// Reads source row `row` into a band row, or zeros when the row lies outside
// the rows the source may use (past the half in preview mode, or past the
// store), so that a window never reads the result half.
void load_band_row(const OperationRows& rows, uint8_t* dest, int32_t row) {
    if (row < 0)
        std::memset(dest, 0, rows.stride);
    else
        read_source_rows(rows, dest, uint32_t(row), 1);
}

}  // namespace

OperationResult run_band_frame(const BandJob& job) {
    OperationResult result;
    const OperationRows source = operation_rows();
    const uint32_t stride = source.stride;
    const int rows_in_band = job.above + job.below + 1;
    const size_t slot = size_t(stride) + 2 * BAND_GUARD;
    if (rows_in_band > BAND_MAX_ROWS || slot * size_t(rows_in_band) > band_buffer_size())
        return result;

    // Keep the area inside the source: its rows below the limit, its first
    // row no higher than the window reaches, its columns inside the stored
    // row. The result then lands inside the result half.
    const uint32_t first = job.y < job.above ? job.above : job.y;
    uint32_t end = uint32_t(job.y) + job.depth;
    if (end > source.source_end) end = source.source_end;
    if (job.x >= stride || first >= end) return result;
    const uint32_t width = job.width > stride - job.x ? stride - job.x : job.width;
    const uint32_t depth = end - first;

    flush_keys();
    if (band_rows_parallel(job, source, width, first, end, result)) {
        if (result.rows_done)
            result.written = {job.x, width, first + source.result_offset, result.rows_done};
        return result;
    }
    std::memset(job.band, 0, slot * size_t(rows_in_band));
    uint8_t* rows[BAND_MAX_ROWS];
    for (int i = 0; i < rows_in_band; ++i) {
        rows[i] = job.band + slot * size_t(i) + BAND_GUARD;
        load_band_row(source, rows[i], int32_t(first) - job.above + i);
    }

    // Each result row goes straight to its place: in place it overwrites a
    // source row that the band already holds for every later window, and
    // only rows below it, not yet written, enter the band.
    for (uint32_t r = first; r < end; ++r) {
        if (esc_pressed()) {
            result.stopped = true;
            break;
        }
        show_progress(uint32_t(r - first), depth, uint32_t(depth >> PROGRESS_SHIFT));
        if (r != first) {
            // The oldest band row takes the row now entering the window.
            uint8_t* recycled = rows[0];
            for (int i = 1; i < rows_in_band; ++i) rows[i - 1] = rows[i];
            rows[rows_in_band - 1] = recycled;
            load_band_row(source, recycled, int32_t(r) + job.below);
        }
        copy_source_row(job, job.row, rows[job.above], stride, width);
        result.changed += job.kernel(rows, job.row, job.x, width, job.context);
        write_result_row(source, job.row, r);
        ++result.rows_done;
    }
    if (result.rows_done)
        result.written = {job.x, width, first + source.result_offset, result.rows_done};
    return result;
}
