// The row-band frame shared by the neighbourhood and spot filters: it streams
// an area's rows through a band of source rows, polls Esc and shows progress
// between rows, and writes each result row to its place, in place or into the
// preview result half.
#pragma once

#include <cstdint>

#include "core/operation.h"

// Bytes of zeros kept on each side of every band row, so that a window
// reaching up to this many columns past either edge of a stored row reads 0.
constexpr int BAND_GUARD = 16;
// The most source rows one window spans (5 x 5).
constexpr int BAND_MAX_ROWS = 5;

// Computes the result of one area row. rows[i] is source row r - above + i,
// readable from column -BAND_GUARD to row_stride + BAND_GUARD - 1; out holds a
// copy of source row r, of which columns x .. x + width - 1 are to be replaced.
// Returns the number of pixels it counts as changed (the spot filters' count;
// the other filters return 0).
using BandRowKernel = uint32_t (*)(const uint8_t* const* rows, uint8_t* out, uint32_t x,
                                   uint32_t width, const void* context);

struct BandJob {
    uint8_t* band = nullptr;  // room for (above + below + 1) guarded rows
    uint8_t* row = nullptr;   // the result row, row_stride bytes
    uint8_t above = 0;        // rows the window reaches above the current row
    uint8_t below = 0;        // and below it
    uint32_t x = 0, width = 0, y = 0, depth = 0;
    BandRowKernel kernel = nullptr;
    const void* context = nullptr;
    // The kernel reads only its rows and context and writes only out, so
    // rows may be computed on several threads at once.
    bool parallel = false;
    // The kernel writes every column of the area, so out needs the source
    // row only outside it.
    bool fills_area = false;
};

// Runs the job over rows y .. y + depth - 1 (the area is first kept inside the
// half of the store that holds the source), writing each result row to its
// place as soon as it is made; Esc between every two rows stops it, the rows
// done staying done. The result's count is the sum of the kernel's counts.
// A parallel job large enough to pay runs its rows in chunks on the pool
// (ops/parallel_rows.h); Esc is still polled and progress shown one row at a
// time in order, so the bytes and the rows done are the same whatever the
// number of threads.
OperationResult run_band_frame(const BandJob& job);
