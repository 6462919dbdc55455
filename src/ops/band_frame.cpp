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
#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "core/state.h"
#include "platform/threads.h"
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

// The parallel form. The calling thread reads the source rows of a chunk
// of result rows into a private buffer, a few chunks ahead; the pool's
// threads, each running one long task, take strips of those rows as they
// come and compute them; the calling thread writes the finished rows to the
// store in order, polling Esc before each as the one-thread loop does, and
// computes strips itself while it waits. A chunk's source rows are read
// before the chunk above it is written (its last rows are the window's
// upper rows here), so every window sees the original rows, in place too.
// The workers touch no store and no screen: only the chunk buffers. The
// first chunk is read, computed and written by the calling thread alone and
// timed, to choose how many helpers the rest is worth (a quick kernel on a
// few rows keeps up with the row moves on its own).
constexpr uint32_t STRIP_ROWS = 8;   // rows one claim computes
constexpr uint32_t CHUNK_STRIPS = 16;
constexpr uint32_t CHUNK_ROWS = STRIP_ROWS * CHUNK_STRIPS;
constexpr uint32_t CHUNKS = 4;       // chunk buffers: in flight and ahead
// The calling thread's row moves bound the run: a 5 x 5 window's rows take
// about twice as long to compute as to move, and more helpers than this
// only compete with it for memory (measured on 2048 x 16 000).
constexpr unsigned MAX_HELPERS = 7;

struct Chunk {
    std::vector<uint8_t> source;   // rows - above .. rows + below - 1, guarded
    std::vector<uint8_t> result;   // the result rows, stride bytes each
    std::vector<uint32_t> counts;  // the kernel's count of each row
    uint32_t first = 0, rows = 0;
    std::atomic<uint32_t> strips_done{0};
};

struct ParallelFrame {
    Chunk chunks[CHUNKS];
    const BandJob* job = nullptr;
    uint32_t width = 0, stride = 0;
    size_t slot = 0;
    uint32_t first = 0, end = 0, strips = 0;
    std::atomic<uint32_t> next_strip{0};
    std::atomic<uint32_t> loaded{0};  // chunks whose source rows are in place
    std::atomic<bool> stop{false};
    platform::TaskSet workers;
};
ParallelFrame parallel_frame;

uint32_t chunk_strips(const Chunk& c) { return (c.rows + STRIP_ROWS - 1) / STRIP_ROWS; }

void compute_strip(ParallelFrame& f, uint32_t strip) {
    Chunk& c = f.chunks[(strip / CHUNK_STRIPS) % CHUNKS];
    const BandJob& job = *f.job;
    const int rows_in_band = job.above + job.below + 1;
    const uint32_t from = (strip % CHUNK_STRIPS) * STRIP_ROWS;
    const uint32_t end = std::min(c.rows, from + STRIP_ROWS);
    const uint8_t* rows[BAND_MAX_ROWS];
    for (uint32_t i = from; i < end; ++i) {
        // Result row i's window starts at source slot i.
        for (int k = 0; k < rows_in_band; ++k)
            rows[k] = c.source.data() + f.slot * (i + uint32_t(k)) + BAND_GUARD;
        uint8_t* out = c.result.data() + size_t(f.stride) * i;
        copy_source_row(job, out, rows[job.above], f.stride, f.width);
        c.counts[i] = job.kernel(rows, out, job.x, f.width, job.context);
    }
    c.strips_done.fetch_add(1, std::memory_order_release);
    c.strips_done.notify_all();
}

// Takes the next strip once its chunk is loaded; false when none is left
// or the run stops. wait: block until the chunk is loaded, else give up.
bool claim_strip(ParallelFrame& f, bool wait, uint32_t& strip) {
    uint32_t s = f.next_strip.load(std::memory_order_relaxed);
    for (;;) {
        if (s >= f.strips || f.stop.load(std::memory_order_acquire)) return false;
        const uint32_t chunk = s / CHUNK_STRIPS;
        uint32_t loaded = f.loaded.load(std::memory_order_acquire);
        // A stop raises the count to wake the waiting: seen after it.
        if (f.stop.load(std::memory_order_acquire)) return false;
        if (loaded <= chunk) {
            if (!wait) return false;
            f.loaded.wait(loaded, std::memory_order_acquire);
            s = f.next_strip.load(std::memory_order_relaxed);
            continue;
        }
        if (f.next_strip.compare_exchange_weak(s, s + 1, std::memory_order_relaxed)) {
            strip = s;
            return true;
        }
    }
}

void worker_task(void* context, uint32_t) {
    ParallelFrame& f = *static_cast<ParallelFrame*>(context);
    uint32_t strip = 0;
    while (claim_strip(f, true, strip)) compute_strip(f, strip);
}

// Reads the source rows of chunk k (rows first .. first + rows - 1).
void load_chunk(ParallelFrame& f, const OperationRows& source, uint32_t k) {
    Chunk& c = f.chunks[k % CHUNKS];
    const BandJob& job = *f.job;
    c.first = f.first + k * CHUNK_ROWS;
    c.rows = std::min(CHUNK_ROWS, f.end - c.first);
    c.strips_done.store(0, std::memory_order_relaxed);
    const uint32_t span = c.rows + job.above + job.below;
    c.source.resize(f.slot * (CHUNK_ROWS + BAND_MAX_ROWS));
    c.result.resize(size_t(f.stride) * CHUNK_ROWS);
    c.counts.resize(CHUNK_ROWS);
    for (uint32_t j = 0; j < span; ++j) {
        uint8_t* slot = c.source.data() + f.slot * j;
        std::memset(slot, 0, BAND_GUARD);
        load_band_row(source, slot + BAND_GUARD, int32_t(c.first) - job.above + int32_t(j));
        std::memset(slot + BAND_GUARD + f.stride, 0, BAND_GUARD);
    }
    f.loaded.store(k + 1, std::memory_order_release);
    f.loaded.notify_all();
}

// Ends the workers however the run ends: no strip is taken after this.
struct StopWorkers {
    ParallelFrame& f;
    ~StopWorkers() {
        f.stop.store(true, std::memory_order_release);
        f.loaded.store(UINT32_MAX, std::memory_order_release);
        f.loaded.notify_all();
        platform::finish_tasks(f.workers);
    }
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The helpers worth starting for the rest chunks, from the times of the
// first one (measured on an AMD EPYC): the row moves stay on the calling
// thread and slow down by half with rows crossing between the cores'
// caches, and a helper computes at about 2.5 times the caller's time.
unsigned helpers_for(double moves, double compute, uint32_t chunks) {
    constexpr double SHARED_MOVES = 1.5, HELPER_COMPUTE = 2.5;
    const unsigned threads = platform::threads_worth(
        (moves + compute) * chunks, moves * SHARED_MOVES * chunks, compute * HELPER_COMPUTE * chunks,
        1);
    return std::min(threads - 1, MAX_HELPERS);
}

void run_parallel(const BandJob& job, const OperationRows& source, uint32_t width,
                  uint32_t first, uint32_t end, OperationResult& result) {
    ParallelFrame& f = parallel_frame;
    f.job = &job;
    f.width = width;
    f.stride = source.stride;
    f.slot = size_t(source.stride) + 2 * BAND_GUARD;
    f.first = first;
    f.end = end;
    const uint32_t chunks = (end - first + CHUNK_ROWS - 1) / CHUNK_ROWS;
    f.strips = (end - first + STRIP_ROWS - 1) / STRIP_ROWS;
    f.next_strip.store(0);
    f.loaded.store(0);
    f.stop.store(false);
    f.workers.run = worker_task;
    f.workers.context = &f;
    f.workers.count = 0;  // until the first chunk is timed
    f.workers.next = 0;
    f.workers.done = 0;
    const StopWorkers stopper{f};

    const uint32_t depth = end - first;
    uint32_t loaded = 0;
    for (uint32_t k = 0; k < chunks; ++k) {
        const Clock::time_point load_start = k ? Clock::time_point() : Clock::now();
        // Chunk k + 1 is read before chunk k's rows are written over, and
        // into a buffer whose chunk is written already (at first only the
        // two, for the first chunk's time).
        for (; loaded < chunks && loaded < (k ? k + CHUNKS : 2); ++loaded) load_chunk(f, source, loaded);
        const Clock::time_point compute_start = k ? Clock::time_point() : Clock::now();
        Chunk& c = f.chunks[k % CHUNKS];
        const uint32_t strips = chunk_strips(c);
        for (;;) {
            const uint32_t done = c.strips_done.load(std::memory_order_acquire);
            if (done >= strips) break;
            uint32_t strip = 0;
            if (claim_strip(f, false, strip)) compute_strip(f, strip);
            else c.strips_done.wait(done, std::memory_order_acquire);
        }
        const Clock::time_point write_start = k ? Clock::time_point() : Clock::now();
        for (uint32_t i = 0; i < c.rows; ++i) {
            const uint32_t r = c.first + i;
            if (esc_pressed()) {
                result.stopped = true;
                return;
            }
            show_progress(uint32_t(r - first), depth, uint32_t(depth >> PROGRESS_SHIFT));
            write_result_row(source, c.result.data() + size_t(f.stride) * i, r);
            result.changed += c.counts[i];
            ++result.rows_done;
        }
        if (k == 0 && chunks > 1) {
            const Clock::time_point now = Clock::now();
            const double compute = seconds(write_start - compute_start);
            const unsigned helpers =
                helpers_for(seconds(compute_start - load_start) / 2 + seconds(now - write_start), compute,
                            chunks - 1);
            if (helpers) {
                f.workers.count = helpers;
                f.workers.threads = helpers + 1;
                platform::start_tasks(f.workers);
            }
        }
    }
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
    if (job.parallel && platform::thread_count() > 1) {
        run_parallel(job, source, width, first, end, result);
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
