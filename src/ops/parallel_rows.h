// Whole-image operations on the thread pool. An operation whose rows (or
// row pairs) are independent of each other hands them out in chunks to the
// pool's threads, which move them in the store's memory directly. The
// calling thread polls Esc before every item in the order of the one-thread
// loop and lets a chunk go only once each of its items has passed its poll,
// so a run stopped by Esc has done exactly the items the one-thread loop
// would have done, and the bytes are the same whatever the thread count.
// Small work stays on the calling thread: the pool's start and wake cost
// more than they give there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/operation.h"
#include "ops/point_ops.h"
#include "store/row_frame.h"

// Rows of the store mapped for the pool: rows first .. first + count - 1.
struct MappedRows {
    uint8_t* memory = nullptr;  // row first
    uint32_t first = 0;
    uint32_t count = 0;
    size_t stride = 0;
    uint32_t result_offset = 0;
    uint8_t* row(uint32_t r) const { return memory + size_t(r - first) * stride; }
    uint8_t* source(uint32_t r) const { return row(r); }
    uint8_t* result(uint32_t r) const { return row(r + result_offset); }
};

// How a kind of work pays on more threads (measured on 2048 x 16 000).
enum class RowWorkKind : uint8_t {
    MOVE,     // a byte loop as fast as a copy: bound by memory soon
    COMPUTE,  // several operations a byte: keeps more threads busy
};

// The threads (the caller's included) that work of this many store bytes
// moved is worth: 1 keeps it on the calling thread.
unsigned row_work_threads(uint64_t bytes, RowWorkKind kind);
// For tests: the bytes a thread's share must reach, for every kind (0: the
// measured ones), so that a small image takes the pool's path.
void set_row_work_share(uint64_t bytes);

// Work of items 0 .. items - 1, done in that order by the one-thread loop,
// none reading what another writes.
struct RowJob {
    uint32_t items = 0;
    uint64_t bytes_per_item = 0;  // store bytes an item moves
    RowWorkKind kind = RowWorkKind::MOVE;
    // Does items from .. to - 1; scratch is stride bytes of the thread's own.
    void (*run)(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t* scratch,
                const void* context) = nullptr;
    // On the calling thread after item's Esc poll passed (may be null).
    void (*progress)(uint32_t item, const void* context) = nullptr;
    // On the calling thread before chunk's items from .. to - 1 may be
    // worked, none of its rows nor the next chunk's written yet (may be null).
    void (*before_release)(const MappedRows& rows, uint32_t chunk, uint32_t from, uint32_t to,
                           const void* context) = nullptr;
    uint32_t chunk_items = 0;  // items a chunk; 0: chosen from the bytes
    size_t scratch_bytes = 0;  // each thread's scratch; 0: a row
    const void* context = nullptr;
    // The store rows the items touch, source and result halves alike.
    uint32_t first_row = 0, row_count = 0;
};

// A job of items that each move bytes_per_item of the store at a copy's
// speed (the table look-ups too, measured), over store rows y .. y + count
// - 1 and their result rows.
RowJob move_job(const OperationRows& rows, uint32_t items, uint64_t bytes_per_item,
                decltype(RowJob::run) run, decltype(RowJob::progress) progress,
                const void* context, uint32_t y, uint32_t count);

// Runs the job on the pool when it is worth it: true then, with done set
// to the items done (all of them, or those before the poll that saw Esc)
// and stopped to whether Esc was seen. False, having done nothing, when the
// work is small, the pool has one thread or the rows cannot be mapped: the
// caller runs its own loop.
bool run_rows_parallel(const RowJob& job, uint32_t& done, bool& stopped);

// The operations' parallel forms. Each returns false, having done nothing,
// where its one-thread loop is to run; otherwise result holds what that
// loop would have given.
bool point_rows_parallel(const OperationRows& rows, uint32_t first, uint32_t count, uint32_t y,
                         uint32_t row_end, uint32_t depth, const PointSettings& settings,
                         OperationResult& result);
bool mirror_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, OperationResult& result);
// Pairs of rows from both ends, then the middle row of an odd depth; adds
// the rows done to result and sets stopped.
bool rotate_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, OperationResult& result);
// The copy's rows, item k being row k from the top when ascending, else
// from the bottom. Only where no item reads a row another writes.
struct BandJob;
// A band-frame job's rows first .. end - 1 (cut to the source, columns x ..
// x + width - 1): in place, the rows around each chunk's ends are kept
// before either chunk writes, for the windows that reach across.
bool band_rows_parallel(const BandJob& job, const OperationRows& rows, uint32_t width,
                        uint32_t first, uint32_t end, OperationResult& result);
bool copy_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                        uint32_t depth, uint32_t dest_x, uint32_t dest_y, int mode,
                        bool ascending, OperationResult& result);
