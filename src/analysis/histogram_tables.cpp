// Counting an area's gray values and the tables made from the counts.
#include "analysis/histogram_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "platform/threads.h"
#include "store/row_frame.h"
#include "store/row_store.h"
#include "ui/messages.h"

HistogramTables histogram;

namespace {

// Four counters per value, summed at the end: successive equal pixels then
// add to different counters and do not wait on each other. The pixels are
// read eight at a time into a register: read one by one, each byte load
// came after the counter stores before it, and the four tables of counters
// span every address within a 4 KB page, so the processor held each load
// back for a store it could not yet tell apart from it.
void count_row(const uint8_t* row, uint32_t first, uint32_t end, uint32_t (*lanes)[256]) {
    uint32_t c = first;
    for (; c + 8 <= end; c += 8) {
        uint64_t w;
        std::memcpy(&w, row + c, sizeof w);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        ++lanes[0][w & 0xFF];
        ++lanes[1][(w >> 8) & 0xFF];
        ++lanes[2][(w >> 16) & 0xFF];
        ++lanes[3][(w >> 24) & 0xFF];
        ++lanes[0][(w >> 32) & 0xFF];
        ++lanes[1][(w >> 40) & 0xFF];
        ++lanes[2][(w >> 48) & 0xFF];
        ++lanes[3][w >> 56];
    }
    for (; c < end; ++c) ++lanes[0][row[c]];
}

// Where the area's rows lie in the store's memory, the tasks count them
// there, each a band of rows into counters on its own stack, summed into
// its own slot: nothing is copied, and the calling thread counts beside the
// pool. The slots are the module's, not the heap's: a fresh large block for
// each count would be mapped and unmapped each time, and an unmapping
// stops every running thread of the process.
constexpr uint32_t DIRECT_TASKS_PER_THREAD = 4;
constexpr uint32_t DIRECT_TASKS = platform::MAX_THREADS * DIRECT_TASKS_PER_THREAD;
// About what one thread counts a second; work of a few milliseconds is
// worth the pool's wake-up.
constexpr double COUNT_BYTES_PER_SECOND = 2.0e9;

struct DirectCount {
    const uint8_t* memory = nullptr;  // the area's first row
    size_t stride = 0;
    uint32_t first = 0, end = 0, rows = 0, task_rows = 0;
    uint32_t sums[DIRECT_TASKS][256];
};

DirectCount direct_count;

void direct_count_task(void* context, uint32_t task) {
    DirectCount& d = *static_cast<DirectCount*>(context);
    uint32_t lanes[4][256] = {};
    const uint32_t from = task * d.task_rows;
    const uint32_t to = std::min(d.rows, from + d.task_rows);
    for (uint32_t r = from; r < to; ++r) count_row(d.memory + size_t(r) * d.stride, d.first, d.end, lanes);
    for (int v = 0; v < 256; ++v) d.sums[task][v] = lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v];
}

bool count_in_place(uint32_t first, uint32_t end, uint32_t y, uint32_t rows, uint32_t* counts) {
    const uint8_t* memory = store_map_rows(y, rows);
    if (!memory) return false;
    const double seconds = double(end - first) * rows / COUNT_BYTES_PER_SECOND;
    const unsigned threads = platform::threads_worth(seconds, 0, seconds, 1);
    DirectCount& d = direct_count;
    d.memory = memory;
    d.stride = operation_rows().stride;
    d.first = first;
    d.end = end;
    d.rows = rows;
    const uint32_t tasks = std::min<uint32_t>(rows, threads * DIRECT_TASKS_PER_THREAD);
    d.task_rows = (rows + tasks - 1) / tasks;
    platform::TaskSet set;
    set.run = direct_count_task;
    set.context = &d;
    set.count = (rows + d.task_rows - 1) / d.task_rows;
    set.threads = threads;
    {
        const platform::TaskSetFinisher finisher{set};
        if (threads > 1) platform::start_tasks(set);
    }
    for (uint32_t t = 0; t < set.count; ++t)
        for (int v = 0; v < 256; ++v) counts[v] += d.sums[t][v];
    return true;
}

}  // namespace

uint32_t fill_histogram_tables(uint32_t total) {
    uint32_t max = 0;
    for (uint32_t n : histogram.counts)
        if (n > max) max = n;
    if (total == 0 || max == 0) {
        std::memset(histogram.equalize_table, 0, sizeof histogram.equalize_table);
        std::memset(histogram.plot_table, 0, sizeof histogram.plot_table);
        return max;
    }
    uint64_t cum = 0;
    for (int v = 0; v < 256; ++v) {
        cum += histogram.counts[v];
        const double share = double(cum) / double(total);
        const double scaled = share * 255.0;
        histogram.equalize_table[v] = scaled >= 255.0 ? 255 : uint8_t(scaled);
    }
    const float scale = float(255.0 / double(max));
    for (int v = 0; v < 256; ++v) {
        const double height = double(histogram.counts[v]) * double(scale);
        histogram.plot_table[v] = height >= 255.0 ? 255 : uint8_t(height);
    }
    return max;
}

uint32_t compute_histogram(uint32_t x, uint32_t width, uint32_t y, uint32_t depth) {
    // The area's own half only, and no Esc: the count runs to its end.
    const OperationRows source = operation_rows();
    const uint32_t first = x < source.stride ? x : source.stride;
    const uint32_t end = first + columns_inside(source, x, width);
    const uint32_t row_end = y + rows_inside(source, y, depth);
    const uint32_t rows = row_end > y ? row_end - y : 0;

    uint32_t counts[256] = {};
    for (uint32_t r = y; r < row_end; ++r)
        show_progress(uint32_t(r - y), depth, uint32_t(depth >> PROGRESS_SHIFT));
    if (rows && end > first && !count_in_place(first, end, y, rows, counts)) {
        // Memory the store could not map: a row at a time, here.
        std::vector<uint8_t> row(source.stride);
        uint32_t lanes[4][256] = {};
        for (uint32_t r = y; r < row_end; ++r) {
            read_source_rows(source, row.data(), r, 1);
            count_row(row.data(), first, end, lanes);
        }
        for (int v = 0; v < 256; ++v) counts[v] = lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v];
    }
    for (int v = 0; v < 256; ++v) histogram.counts[v] = counts[v];
    return fill_histogram_tables((end - first) * rows);
}
