// The row-parallel runner and the operations' parallel forms.
//
// One word holds the items let go so far (their Esc polls passed) and
// whether that count is final. Chunks are claimed in order; a chunk may be
// worked once every item in it is let go, or, when the count is final, up
// to the last item let go. The calling thread polls ahead of the workers by
// a few chunks only, so an Esc pressed by hand still stops the run soon.
#include "ops/parallel_rows.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "ops/band_frame.h"
#include "ops/geometry.h"
#include "platform/threads.h"
#include "store/row_store.h"
#include "ui/input.h"
#include "ui/messages.h"

namespace {

// The store bytes moved that make one more thread pay its wake-up and its
// share of the chunks' hand-offs (a few tenths of a millisecond here): a
// copy-speed loop moves them in about a millisecond.
constexpr uint64_t MOVE_BYTES_PER_THREAD = uint64_t(12) << 20;
constexpr uint64_t COMPUTE_BYTES_PER_THREAD = uint64_t(4) << 20;
// Past these many threads memory is the bound, and more threads only compete
// with the other work of the machine (2048 x 16 000, medians).
constexpr unsigned MAX_MOVE_THREADS = 6;
constexpr unsigned MAX_COMPUTE_THREADS = 8;
// A chunk: enough bytes that claiming it costs nothing beside its work.
constexpr uint64_t CHUNK_BYTES = uint64_t(1) << 20;
// Chunks let go and not yet done, per thread.
constexpr uint32_t AHEAD_PER_THREAD = 2;

constexpr uint64_t FINAL = uint64_t(1) << 32;

uint64_t share_for_tests = 0;

struct Runner {
    const RowJob* job = nullptr;
    MappedRows rows;
    uint32_t chunk_items = 1;
    std::atomic<uint64_t> released{0};  // items let go; FINAL once no more come
    std::atomic<uint32_t> next_chunk{0};
    std::atomic<uint32_t> chunks_done{0};
    std::vector<uint8_t> scratch;  // for each thread
    size_t scratch_bytes = 0;
    std::atomic<uint32_t> next_scratch{0};
    platform::TaskSet workers;
};
Runner runner;

// Claims the next chunk that may be worked: its items from .. to - 1.
// Returns false when none is left; wait: block until one may be worked,
// else give up when the next is not yet let go.
bool claim_chunk(Runner& r, bool wait, uint32_t& from, uint32_t& to) {
    for (;;) {
        const uint64_t word = r.released.load(std::memory_order_acquire);
        const uint32_t let_go = uint32_t(word);
        const bool final = (word & FINAL) != 0;
        uint32_t c = r.next_chunk.load(std::memory_order_relaxed);
        const uint32_t start = c * r.chunk_items;
        const uint32_t end = std::min(start + r.chunk_items, r.job->items);
        if (start >= r.job->items || (start >= let_go && final)) return false;
        if (end > let_go && !final) {
            if (!wait) return false;
            r.released.wait(word, std::memory_order_acquire);
            continue;
        }
        if (r.next_chunk.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) {
            from = start;
            to = std::min(end, let_go);
            return true;
        }
    }
}

void work_chunk(Runner& r, uint32_t from, uint32_t to, uint8_t* scratch) {
    r.job->run(r.rows, from, to, scratch, r.job->context);
    r.chunks_done.fetch_add(1, std::memory_order_release);
    r.chunks_done.notify_all();
}

uint8_t* own_scratch(Runner& r) {
    const uint32_t k = r.next_scratch.fetch_add(1, std::memory_order_relaxed);
    return r.scratch.data() + size_t(k) * r.scratch_bytes;
}

void worker_task(void* context, uint32_t) {
    Runner& r = *static_cast<Runner*>(context);
    uint8_t* scratch = own_scratch(r);
    uint32_t from = 0, to = 0;
    while (claim_chunk(r, true, from, to)) work_chunk(r, from, to, scratch);
}

void release(Runner& r, uint64_t word) {
    r.released.store(word, std::memory_order_release);
    r.released.notify_all();
}

// Ends the workers however the run ends.
struct CloseRunner {
    Runner& r;
    ~CloseRunner() {
        release(r, r.released.load(std::memory_order_relaxed) | FINAL);
        platform::finish_tasks(r.workers);
    }
};

}  // namespace

unsigned row_work_threads(uint64_t bytes, RowWorkKind kind) {
    const unsigned available = platform::thread_count();
    if (available <= 1) return 1;
    const uint64_t share = share_for_tests ? share_for_tests
                           : kind == RowWorkKind::MOVE ? MOVE_BYTES_PER_THREAD
                                                       : COMPUTE_BYTES_PER_THREAD;
    const uint64_t by_size = bytes / share;
    const unsigned cap = share_for_tests              ? available
                         : kind == RowWorkKind::MOVE ? MAX_MOVE_THREADS
                                                     : MAX_COMPUTE_THREADS;
    return unsigned(std::max<uint64_t>(1, std::min<uint64_t>({by_size, available, cap})));
}

void set_row_work_share(uint64_t bytes) { share_for_tests = bytes; }

RowJob move_job(const OperationRows& rows, uint32_t items, uint64_t bytes_per_item,
                decltype(RowJob::run) run, decltype(RowJob::progress) progress,
                const void* context, uint32_t y, uint32_t count) {
    RowJob job;
    job.items = items;
    job.bytes_per_item = bytes_per_item;
    job.kind = RowWorkKind::MOVE;
    job.run = run;
    job.progress = progress;
    job.context = context;
    job.first_row = y;
    job.row_count = count + rows.result_offset;
    return job;
}

bool run_rows_parallel(const RowJob& job, uint32_t& done, bool& stopped) {
    done = 0;
    stopped = false;
    if (job.items == 0 || job.row_count == 0) return false;
    const unsigned threads = row_work_threads(job.bytes_per_item * job.items, job.kind);
    if (threads <= 1) return false;
    uint8_t* memory = store_map_rows(job.first_row, job.row_count);
    if (!memory) return false;

    Runner& r = runner;
    r.job = &job;
    const OperationRows store = operation_rows();
    r.rows = {memory, job.first_row, job.row_count, store.stride, store.result_offset};
    const uint64_t per_item = std::max<uint64_t>(1, job.bytes_per_item);
    // Several chunks a thread, so that threads finishing early find more.
    const uint32_t balanced = std::max<uint32_t>(1, job.items / (threads * 4));
    r.chunk_items = job.chunk_items ? job.chunk_items
                                    : uint32_t(std::clamp<uint64_t>(CHUNK_BYTES / per_item, 1,
                                                                    balanced));
    const uint32_t chunks = (job.items + r.chunk_items - 1) / r.chunk_items;
    const uint32_t ahead = threads * AHEAD_PER_THREAD;
    r.released.store(0);
    r.next_chunk.store(0);
    r.chunks_done.store(0);
    r.next_scratch.store(0);
    r.scratch_bytes = std::max<size_t>(job.scratch_bytes, store.stride);
    r.scratch.resize(size_t(threads) * r.scratch_bytes);
    r.workers.run = worker_task;
    r.workers.context = &r;
    r.workers.count = threads - 1;
    r.workers.next = 0;
    r.workers.done = 0;
    uint8_t* scratch = own_scratch(r);
    {
        const CloseRunner closer{r};
        platform::start_tasks(r.workers);
        uint32_t item = 0;
        for (uint32_t c = 0; c < chunks && !stopped; ++c) {
            // Keep the polls a few chunks ahead of the work, working a chunk
            // here while the workers are behind.
            for (;;) {
                const uint32_t finished = r.chunks_done.load(std::memory_order_acquire);
                if (c < finished + ahead) break;
                uint32_t from = 0, to = 0;
                if (claim_chunk(r, false, from, to)) work_chunk(r, from, to, scratch);
                else r.chunks_done.wait(finished, std::memory_order_acquire);
            }
            const uint32_t end = std::min(item + r.chunk_items, job.items);
            for (; item < end; ++item) {
                if (esc_pressed()) {
                    stopped = true;
                    break;
                }
                if (job.progress) job.progress(item, job.context);
            }
            const uint32_t from = c * r.chunk_items;
            if (job.before_release && item > from)
                job.before_release(r.rows, c, from, item, job.context);
            release(r, item);
        }
        release(r, uint64_t(item) | FINAL);
        uint32_t from = 0, to = 0;
        while (claim_chunk(r, false, from, to)) work_chunk(r, from, to, scratch);
        done = item;
    }
    return true;
}

namespace {

// Runs the job on the pool, its rows done into the operation's result;
// false (and the result untouched) when it stays on one thread.
bool run_rows_into(const RowJob& job, OperationResult& result) {
    uint32_t done = 0;
    if (!run_rows_parallel(job, done, result.stopped)) return false;
    result.rows_done = done;
    return true;
}

}  // namespace

// ---- the operations' forms --------------------------------------------------

namespace {

struct PointJob {
    uint32_t y = 0, first = 0, count = 0;
    uint32_t depth = 0;
    PointSettings settings;
};

void point_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t*,
                 const void* context) {
    const auto& p = *static_cast<const PointJob*>(context);
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t r = p.y + i;
        uint8_t* out = rows.result(r);
        if (rows.result_offset) std::memcpy(out, rows.source(r), rows.stride);
        map_point_row(out, p.first, p.count, p.settings);
    }
}

void point_progress(uint32_t item, const void* context) {
    const auto& p = *static_cast<const PointJob*>(context);
    show_progress(item, p.depth, p.depth >> PROGRESS_SHIFT);
}

// The row bytes an item moves: read and written.
uint64_t row_moves(const OperationRows& rows, uint32_t n) { return uint64_t(n) * 2 * rows.stride; }


}  // namespace

bool point_rows_parallel(const OperationRows& rows, uint32_t first, uint32_t count, uint32_t y,
                         uint32_t row_end, uint32_t depth, const PointSettings& settings,
                         OperationResult& result) {
    if (row_end <= y) return false;
    const PointJob p{y, first, count, depth, settings};
    return run_rows_into(move_job(rows, row_end - y, row_moves(rows, 1), point_items, point_progress,
                                  &p, y, row_end - y),
                         result);
}

namespace {

struct SpanJob {
    uint32_t x = 0, width = 0, y = 0, depth = 0, pairs = 0;
    uint32_t source_x = 0, dest_y = 0;
    int mode = 0;
    bool ascending = false;
};

void mirror_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t*,
                  const void* context) {
    const auto& s = *static_cast<const SpanJob*>(context);
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t r = s.y + i;
        uint8_t* out = rows.result(r);
        if (rows.result_offset) std::memcpy(out, rows.source(r), rows.stride);
        reverse_span(out, s.x, s.width);
    }
}

void mirror_progress(uint32_t item, const void* context) {
    show_row_progress(item, static_cast<const SpanJob*>(context)->depth);
}

// Item i < pairs: rows i from the top and from the bottom; item pairs: the
// middle row of an odd depth.
void rotate_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t*,
                  const void* context) {
    const auto& s = *static_cast<const SpanJob*>(context);
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t top = s.y + i, bottom = s.y + s.depth - 1 - i;
        uint8_t* a = rows.result(top);
        uint8_t* b = rows.result(bottom);
        if (rows.result_offset) {
            std::memcpy(a, rows.source(top), rows.stride);
            if (i < s.pairs) std::memcpy(b, rows.source(bottom), rows.stride);
        }
        if (i < s.pairs) rotate_row_pair(a, b, s.x, s.width);
        else reverse_span(a, s.x, s.width);
    }
}

void rotate_progress(uint32_t item, const void* context) {
    const auto& s = *static_cast<const SpanJob*>(context);
    if (item < s.pairs) show_row_progress(item, s.pairs);
}

void copy_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t* scratch,
                const void* context) {
    const auto& s = *static_cast<const SpanJob*>(context);
    for (uint32_t k = from; k < to; ++k) {
        const uint32_t i = s.ascending ? k : s.depth - 1 - k;
        // The source row apart, as the one-thread loop reads it: on the
        // destination's own row the two overlap.
        std::memcpy(scratch, rows.source(s.y + i), rows.stride);
        uint8_t* out = rows.result(s.dest_y + i);
        if (rows.result_offset) std::memcpy(out, rows.source(s.dest_y + i), rows.stride);
        combine_bytes(scratch, out, s.source_x, s.x, s.width, s.mode);
    }
}

}  // namespace

bool mirror_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, OperationResult& result) {
    if (depth == 0) return false;
    const SpanJob s{x, width, y, depth};
    return run_rows_into(
        move_job(rows, depth, row_moves(rows, 1), mirror_items, mirror_progress, &s, y, depth),
        result);
}

bool rotate_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                          uint32_t depth, OperationResult& result) {
    if (depth == 0) return false;
    const SpanJob s{x, width, y, depth, depth / 2};
    const RowJob job = move_job(rows, s.pairs + depth % 2, row_moves(rows, 2), rotate_items,
                                rotate_progress, &s, y, depth);
    uint32_t done = 0;
    if (!run_rows_parallel(job, done, result.stopped)) return false;
    // Two rows a pair, one the middle row.
    result.rows_done = 2 * std::min(done, s.pairs) + (done > s.pairs ? 1 : 0);
    return true;
}

bool copy_rows_parallel(const OperationRows& rows, uint32_t x, uint32_t width, uint32_t y,
                        uint32_t depth, uint32_t dest_x, uint32_t dest_y, int mode,
                        bool ascending, OperationResult& result) {
    if (depth == 0 || width == 0) return false;
    // In place, a row read by one item and written by another would make
    // the result depend on their order: only disjoint rows, or each row
    // onto itself.
    const bool disjoint = dest_y >= y + depth || y >= dest_y + depth;
    if (rows.result_offset == 0 && !disjoint && dest_y != y) return false;
    const SpanJob s{dest_x, width, y, depth, 0, x, dest_y, mode, ascending};
    const uint32_t top = std::min(y, dest_y);
    const uint32_t bottom = std::max(y, dest_y) + depth;
    return run_rows_into(move_job(rows, depth, row_moves(rows, 1) + rows.stride, copy_items,
                                  nullptr, &s, top, bottom - top),
                         result);
}

// ---- the band frame's form ----------------------------------------------------

namespace {

struct BandRun {
    const BandJob* job = nullptr;
    uint32_t first = 0, end = 0, width = 0, chunk_items = 0, chunks = 0;
    uint32_t source_end = 0;
    uint32_t depth = 0;  // for the progress figure
    size_t stride = 0, slot = 0;
    uint32_t border_rows = 0;  // above + below
    // In place, for each chunk but the last, the source rows end - above ..
    // end + below - 1 around its end.
    std::vector<uint8_t> borders;
    uint8_t* border_memory = nullptr;  // borders.data(), empty: none kept
    mutable std::atomic<uint32_t> changed{0};
};
BandRun band_run;

// The source row q for chunk c's rows start .. stop - 1 (full_stop: where
// the chunk would end uncut).
const uint8_t* band_source(const BandRun& b, const MappedRows& rows, uint32_t c, uint32_t start,
                           uint32_t stop, uint32_t full_stop, uint32_t q) {
    const BandJob& job = *b.job;
    if (b.border_memory) {
        if (q < start && c > 0)
            return b.border_memory +
                   (size_t(c - 1) * b.border_rows + (q - (start - job.above))) * b.stride;
        if (q >= stop && stop == full_stop && c + 1 < b.chunks)
            return b.border_memory +
                   (size_t(c) * b.border_rows + (q - (stop - job.above))) * b.stride;
    }
    return rows.source(q);
}

void load_band_row(const BandRun& b, const MappedRows& rows, uint8_t* dest, uint32_t c,
                   uint32_t start, uint32_t stop, uint32_t full_stop, uint32_t q) {
    if (q >= b.source_end) std::memset(dest, 0, b.stride);
    else std::memcpy(dest, band_source(b, rows, c, start, stop, full_stop, q), b.stride);
}

void band_items(const MappedRows& rows, uint32_t from, uint32_t to, uint8_t* scratch,
                const void* context) {
    const auto& b = *static_cast<const BandRun*>(context);
    const BandJob& job = *b.job;
    const int rows_in_band = job.above + job.below + 1;
    const uint32_t c = from / b.chunk_items;
    const uint32_t start = b.first + from, stop = b.first + to;
    const uint32_t full_stop = b.first + std::min(from + b.chunk_items, b.end - b.first);
    std::memset(scratch, 0, b.slot * size_t(rows_in_band));
    uint8_t* out = scratch + b.slot * size_t(rows_in_band);
    uint8_t* band[BAND_MAX_ROWS];
    for (int i = 0; i < rows_in_band; ++i) {
        band[i] = scratch + b.slot * size_t(i) + BAND_GUARD;
        load_band_row(b, rows, band[i], c, start, stop, full_stop, start - job.above + uint32_t(i));
    }
    uint32_t changed = 0;
    for (uint32_t r = start; r < stop; ++r) {
        if (r != start) {
            uint8_t* recycled = band[0];
            for (int i = 1; i < rows_in_band; ++i) band[i - 1] = band[i];
            band[rows_in_band - 1] = recycled;
            load_band_row(b, rows, recycled, c, start, stop, full_stop, r + job.below);
        }
        // The source row where the kernel does not write.
        const uint8_t* centre = band[job.above];
        if (job.fills_area) {
            const size_t right = size_t(job.x) + b.width;
            std::memcpy(out, centre, job.x);
            std::memcpy(out + right, centre + right, b.stride - right);
        } else {
            std::memcpy(out, centre, b.stride);
        }
        changed += job.kernel(band, out, job.x, b.width, job.context);
        std::memcpy(rows.result(r), out, b.stride);
    }
    b.changed.fetch_add(changed, std::memory_order_relaxed);
}

void band_progress(uint32_t item, const void* context) {
    const auto& b = *static_cast<const BandRun*>(context);
    show_progress(item, b.depth, b.depth >> PROGRESS_SHIFT);
}

// Keeps the rows around chunk c's end while neither it nor the next chunk
// has written any.
void keep_borders(const MappedRows& rows, uint32_t c, uint32_t, uint32_t, const void* context) {
    const auto& b = *static_cast<const BandRun*>(context);
    if (!b.border_memory || c + 1 >= b.chunks) return;
    const uint32_t stop = b.first + (c + 1) * b.chunk_items;
    for (uint32_t k = 0; k < b.border_rows; ++k) {
        const uint32_t q = stop - b.job->above + k;
        uint8_t* dest = b.border_memory + (size_t(c) * b.border_rows + k) * b.stride;
        if (q < b.source_end) std::memcpy(dest, rows.source(q), b.stride);
        else std::memset(dest, 0, b.stride);
    }
}

// Chunks a thread for a band job: each costs its border rows.
constexpr uint32_t BAND_CHUNKS_PER_THREAD = 4;

}  // namespace

bool band_rows_parallel(const BandJob& job, const OperationRows& rows, uint32_t width,
                        uint32_t first, uint32_t end, OperationResult& result) {
    if (!job.parallel || end <= first) return false;
    BandRun& b = band_run;
    b.job = &job;
    b.first = first;
    b.end = end;
    b.width = width;
    b.source_end = rows.source_end;
    b.depth = end - first;
    b.stride = rows.stride;
    b.slot = size_t(rows.stride) + 2 * BAND_GUARD;
    b.border_rows = uint32_t(job.above) + job.below;
    b.changed.store(0);

    RowJob work;
    work.items = end - first;
    work.bytes_per_item = uint64_t(2) * rows.stride;
    work.kind = RowWorkKind::COMPUTE;
    const unsigned threads = row_work_threads(work.bytes_per_item * work.items, work.kind);
    if (threads <= 1) return false;
    const uint32_t chunks_wanted = threads * BAND_CHUNKS_PER_THREAD;
    // A window reaches into the chunks beside its own only: no chunk is
    // shallower than the window's reach.
    const uint32_t reach = std::max<uint32_t>({job.above, job.below, 1});
    b.chunk_items = std::max((work.items + chunks_wanted - 1) / chunks_wanted, reach);
    b.chunks = (work.items + b.chunk_items - 1) / b.chunk_items;
    work.chunk_items = b.chunk_items;
    work.scratch_bytes = b.slot * (size_t(job.above) + job.below + 1) + rows.stride;
    work.run = band_items;
    work.progress = band_progress;
    work.before_release = keep_borders;
    work.context = &b;
    // The window's rows above the first and below the last, and the results.
    work.first_row = first - job.above;
    const uint32_t reads_end = std::min(end + job.below, rows.source_end);
    work.row_count = std::max(reads_end, end + rows.result_offset) - work.first_row;
    if (rows.result_offset == 0 && b.chunks > 1)
        b.borders.assign(size_t(b.chunks - 1) * b.border_rows * b.stride, 0);
    else
        b.borders.clear();
    b.border_memory = b.borders.empty() ? nullptr : b.borders.data();
    uint32_t done = 0;
    const bool ran = run_rows_parallel(work, done, result.stopped);
    b.borders = {};
    b.border_memory = nullptr;
    if (!ran) return false;
    result.rows_done = done;
    result.changed = b.changed.load();
    return true;
}
