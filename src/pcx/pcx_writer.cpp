// Writing the image or an area of it as a PCX file (version 5, 8 bits, one
// plane, run-length encoded, gray-ramp palette).
#include "pcx/pcx_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/pcx_codec.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_report.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

void put_word(int offset, uint16_t value) {
    pcx_header[offset] = static_cast<uint8_t>(value);
    pcx_header[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A failed save says why on standard error; the screen shows the code's message.
uint16_t abandon(const char* name, platform::ReplacementFile& temp) {
    platform::abandon_replacement(temp);
    platform::say_save_failed(name, temp);
    pcx_saving(false);
    return ERR_WRITING_FILE;
}

}  // namespace

size_t encode_pcx_row_to(const uint8_t* buffer, uint32_t count, uint8_t* out) {
    return encode_row(buffer, count, out, 0);
}

namespace {

// Rows are encoded in groups: the pool encodes a group's rows where they
// lie in the store's memory (where they cannot be mapped, the main thread
// reads them into the group first), in up to GROUP_TASKS tasks, each into
// its own part of the group's output, and the main thread writes the
// group's bytes in order while the next group is encoded. The bytes are
// the same whatever the number of threads. The first group is encoded and
// written on the main thread and timed, to choose how many threads the
// rest is worth. A group holds at most GROUP_BYTES of pixels (and twice
// that encoded), so that a wide image keeps a few megabytes in flight
// rather than GROUP_ROWS of its rows.
constexpr uint32_t TASK_ROWS = 16;
constexpr uint32_t GROUP_TASKS = 16;
constexpr uint32_t GROUP_ROWS = TASK_ROWS * GROUP_TASKS;
constexpr size_t GROUP_BYTES = size_t(1) << 20;
// Groups started and not yet written: a worker that the system puts aside
// in the middle of a task holds up only its own group while the others go on.
constexpr uint32_t GROUPS_IN_FLIGHT = 4;

struct EncodeGroup {
    std::vector<uint8_t> rows;     // the group's rows of width bytes
    // Or the group's first pixel in the store's memory, rows stride apart,
    // read there by the tasks (null: rows).
    const uint8_t* direct = nullptr;
    size_t stride = 0;
    std::vector<uint8_t> encoded;  // each task's part: 2 x width a row
    size_t lengths[GROUP_TASKS];
    uint32_t count = 0;            // rows in the group
    uint32_t width = 0;
    uint32_t task_rows = TASK_ROWS;
    platform::TaskSet tasks;
};

// Sizes the group's buffers for group_rows rows of width (the rows' own
// only when it holds them) and splits them into at most GROUP_TASKS tasks.
void shape_group(EncodeGroup& g, uint32_t width, uint32_t group_rows, bool holds_rows) {
    g.width = width;
    g.task_rows = (group_rows + GROUP_TASKS - 1) / GROUP_TASKS;
    if (holds_rows) g.rows.resize(size_t(group_rows) * width);
    g.encoded.resize(size_t(group_rows) * 2 * width);
}

}  // namespace

uint32_t pcx_group_rows(uint32_t width) {
    return uint32_t(std::clamp<size_t>(GROUP_BYTES / std::max<uint32_t>(width, 1), 1, GROUP_ROWS));
}

size_t pcx_save_bytes_in_flight(uint32_t width) {
    return size_t(GROUPS_IN_FLIGHT) * pcx_group_rows(width) * 3 * width;
}

namespace {

void encode_task(void* context, uint32_t task) {
    EncodeGroup& g = *static_cast<EncodeGroup*>(context);
    const size_t width = g.width;
    const uint32_t first = task * g.task_rows;
    const uint32_t end = std::min(first + g.task_rows, g.count);
    uint8_t* out = g.encoded.data() + size_t(first) * 2 * width;
    size_t used = 0;
    // Densities are saved as gray levels, 255 - v, taken as encoded.
    for (uint32_t r = first; r < end; ++r) {
        const uint8_t* row = g.direct ? g.direct + r * g.stride : g.rows.data() + r * width;
        used += encode_row(row, g.width, out + used, 0xFF);
    }
    g.lengths[task] = used;
}

// Hands the group's rows (from store row first on) to the pool: where they
// lie in the store's memory, the tasks read them there; otherwise they are
// read into the group first.
void start_group(EncodeGroup& g, uint32_t first_column, uint32_t width, uint32_t first,
                 uint32_t count, uint32_t area_first, uint32_t depth, unsigned threads) {
    const uint8_t* mapped = store_map_rows(first, count);
    shape_group(g, width, pcx_group_rows(width), !mapped);
    g.count = count;
    g.direct = mapped ? mapped + first_column : nullptr;
    g.stride = store_layout.row_stride;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t r = first + k;
        pcx_progress(static_cast<uint32_t>(r - area_first), depth);
        if (!mapped) store_read_row(g.rows.data() + size_t(k) * width, width, r, first_column);
    }
    g.tasks.run = encode_task;
    g.tasks.context = &g;
    g.tasks.count = (count + g.task_rows - 1) / g.task_rows;
    g.tasks.next = 0;
    g.tasks.done = 0;
    g.tasks.threads = threads;
    platform::start_tasks(g.tasks);
}

bool write_group(std::FILE* file, const EncodeGroup& g) {
    for (uint32_t t = 0; t < g.tasks.count; ++t) {
        const uint8_t* part = g.encoded.data() + size_t(t) * g.task_rows * 2 * g.width;
        if (std::fwrite(part, 1, g.lengths[t], file) != g.lengths[t]) return false;
    }
    return true;
}

EncodeGroup encode_groups[GROUPS_IN_FLIGHT];

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The threads worth encoding the rest groups on, from the times of the
// first one (measured on an AMD EPYC): reading the rows from the store
// (where the tasks cannot read them in place) and writing the bytes stay on
// the main thread, and a worker takes about 2.5 times the main thread's
// encoding time, with the rows and the bytes crossing between the cores'
// caches. The first group's bytes stay in the stream's buffer, so its
// write shows only their copy there: the system's copy into the file's
// cache, about 0.2 ns a byte (measured), is added.
unsigned threads_for_save(double read, double encode, double buffered, size_t bytes,
                          uint32_t groups) {
    constexpr double WORKER_ENCODE = 2.5, SHARED_COPIES = 1.5;
    constexpr double SYSTEM_WRITE = 0.2e-9;  // seconds a byte
    const double write = buffered + double(bytes) * SYSTEM_WRITE;
    return platform::threads_worth((read + encode + write) * groups,
                                   (read + write) * SHARED_COPIES * groups,
                                   encode * WORKER_ENCODE * groups, groups);
}

}  // namespace

bool write_pcx_rows(std::FILE* file, uint32_t first_column, uint32_t width, uint32_t first_row,
                    uint32_t depth) {
    const uint32_t stride = store_layout.row_stride;
    if (static_cast<uint32_t>(first_column) + width > stride) return false;
    if (depth == 0 || width == 0) return true;
    const uint32_t end = static_cast<uint32_t>(first_row) + depth;
    // Whatever ends this function, no task is left running on its groups.
    platform::TaskSetFinisher finishers[GROUPS_IN_FLIGHT] = {
        {encode_groups[0].tasks}, {encode_groups[1].tasks}, {encode_groups[2].tasks},
        {encode_groups[3].tasks}};
    const uint32_t group_rows = pcx_group_rows(width);
    uint32_t r = first_row, started = 0, written = 0;
    const uint32_t groups = (depth + group_rows - 1) / group_rows;
    unsigned threads = 1;
    if (groups > 1) {
        // The first group on this thread, timed.
        EncodeGroup& g = encode_groups[0];
        // The buffers are sized (their fresh pages faulted in) before the
        // clock starts: that is no part of what a group costs, and counted
        // in it made every save look bound by the main thread's copies and
        // stay on one thread.
        shape_group(g, width, group_rows, false);
        const Clock::time_point read_start = Clock::now();
        start_group(g, first_column, width, r, group_rows, first_row, depth, 1);
        const Clock::time_point encode_start = Clock::now();
        platform::finish_tasks(g.tasks);
        const Clock::time_point write_start = Clock::now();
        if (!write_group(file, g)) return false;
        r += group_rows;
        started = written = 1;
        size_t bytes = 0;
        for (uint32_t t = 0; t < g.tasks.count; ++t) bytes += g.lengths[t];
        threads = threads_for_save(seconds(encode_start - read_start),
                                   seconds(write_start - encode_start),
                                   seconds(Clock::now() - write_start), bytes, groups - 1);
    }
    while (written < groups) {
        // The next groups are read while the pool encodes the ones before,
        // and encoded while those are written, in order.
        for (; started < groups && started - written < GROUPS_IN_FLIGHT; ++started) {
            const uint32_t count = std::min(group_rows, end - r);
            start_group(encode_groups[started % GROUPS_IN_FLIGHT], first_column, width, r, count,
                        first_row, depth, threads);
            r += count;
        }
        EncodeGroup& g = encode_groups[written % GROUPS_IN_FLIGHT];
        platform::finish_tasks(g.tasks);
        if (!write_group(file, g)) return false;
        ++written;
    }
    return true;
}

namespace {

// ---- Rows as they come -------------------------------------------------------
//
// The same groups, filled from rows handed over one at a time rather than
// read from the store: a group is started when it is full, and written once
// GROUPS_IN_FLIGHT later ones wait behind it. Rows are encoded one by one,
// so the bytes do not depend on how they are grouped.

struct PcxStream {
    std::FILE* file = nullptr;
    uint32_t width = 0;
    uint32_t group_rows = 0;
    uint32_t started = 0, written = 0;  // groups
    uint32_t filled = 0;                // rows in the group being filled
    bool ok = false;
};

PcxStream stream;
EncodeGroup stream_groups[GROUPS_IN_FLIGHT];

void write_oldest_stream_group() {
    EncodeGroup& g = stream_groups[stream.written++ % GROUPS_IN_FLIGHT];
    platform::finish_tasks(g.tasks);
    if (stream.ok && !write_group(stream.file, g)) stream.ok = false;
}

void start_stream_group() {
    EncodeGroup& g = stream_groups[stream.started++ % GROUPS_IN_FLIGHT];
    g.count = stream.filled;
    stream.filled = 0;
    g.tasks.run = encode_task;
    g.tasks.context = &g;
    g.tasks.count = (g.count + g.task_rows - 1) / g.task_rows;
    g.tasks.next = 0;
    g.tasks.done = 0;
    platform::start_tasks(g.tasks);
}

}  // namespace

bool pcx_stream_begin(std::FILE* file, uint32_t width, uint32_t depth) {
    pcx_stream_abandon();
    if (width == 0 || depth == 0 || width > 0xFFFF || depth > 0xFFFF) return false;
    stream.file = file;
    stream.width = width;
    stream.group_rows = pcx_group_rows(width);
    stream.ok = write_pcx_header(file, uint16_t(width), uint16_t(depth)) == sizeof pcx_header;
    return stream.ok;
}

bool pcx_stream_row(const uint8_t* densities) {
    if (!stream.ok) return false;
    EncodeGroup& g = stream_groups[stream.started % GROUPS_IN_FLIGHT];
    if (stream.filled == 0) {
        // The slot is free once the group that last used it is written.
        if (stream.started - stream.written == GROUPS_IN_FLIGHT) write_oldest_stream_group();
        shape_group(g, stream.width, stream.group_rows, true);
    }
    std::memcpy(g.rows.data() + size_t(stream.filled) * stream.width, densities, stream.width);
    if (++stream.filled == stream.group_rows) start_stream_group();
    return stream.ok;
}

bool pcx_stream_end() {
    if (stream.ok && stream.filled) start_stream_group();
    while (stream.written < stream.started) write_oldest_stream_group();
    const bool ok = stream.ok && write_pcx_palette(stream.file) == sizeof buffers.pcx_gray_palette;
    pcx_stream_abandon();
    return ok;
}

void pcx_stream_abandon() {
    for (EncodeGroup& g : stream_groups) {
        platform::finish_tasks(g.tasks);
        // A later, narrower stream must not keep a wide one's memory.
        std::vector<uint8_t>().swap(g.rows);
        std::vector<uint8_t>().swap(g.encoded);
    }
    stream = PcxStream{};
}

size_t write_pcx_header(std::FILE* file, uint32_t width, uint32_t depth) {
    std::memset(pcx_header, 0, sizeof pcx_header);
    pcx_header[0] = 10;  // manufacturer
    pcx_header[1] = 5;   // version
    pcx_header[2] = 1;   // run-length encoding
    pcx_header[3] = 8;   // bits per pixel
    put_word(8, static_cast<uint16_t>(width - 1));
    put_word(10, static_cast<uint16_t>(depth - 1));
    // The resolution words hold the screen's size in pixels.
    put_word(12, static_cast<uint16_t>(shell.screen_max_x + 1));
    put_word(14, static_cast<uint16_t>(shell.screen_max_y + 1));
    pcx_header[65] = 1;  // planes
    put_word(66, static_cast<uint16_t>(width));  // bytes per line: rows carry no padding byte
    put_word(68, 1);      // palette information
    return std::fwrite(pcx_header, 1, sizeof pcx_header, file);
}

size_t write_pcx_palette(std::FILE* file) {
    if (std::fputc(12, file) == EOF) return 0;
    return std::fwrite(buffers.pcx_gray_palette, 1, sizeof buffers.pcx_gray_palette, file);
}

uint16_t pcx_write(const char* name, uint32_t first_column, uint32_t width, uint32_t first_row,
                   uint32_t depth) {
    if (platform::free_clusters() == 0) {
        platform::say_save_failed(name, std::strerror(ENOSPC));
        return ERR_DISK_SPACE;
    }
    const StoreLayout& s = store_layout;
    // The stored row is read whole into row_buffer_a; columns past it do
    // not exist.
    if (uint64_t(first_column) + width > s.row_stride) {
        platform::say_save_failed(name, "the area lies outside the image");
        pcx_saving(false);
        return ERR_WRITING_FILE;
    }
    // The header cannot say a side longer than PCX_MAX_SIDE; nothing is
    // written rather than a file whose size wraps.
    if (width > PCX_MAX_SIDE || depth > PCX_MAX_SIDE) {
        platform::say_save_failed(name, "a PCX image holds at most 65535 x 65535 pixels");
        pcx_saving(false);
        return ERR_WRITING_FILE;
    }

    // Written beside the target and renamed over it only when complete, so a
    // failed save never truncates or half-writes an existing file.
    platform::ReplacementFile temp;
    if (!platform::begin_replacement(name, temp)) {
        platform::say_save_failed(name, temp);
        pcx_saving(false);
        return ERR_WRITING_FILE;
    }
    pcx_saving(true);
    if (write_pcx_header(temp.file, width, depth) != sizeof pcx_header) return abandon(name, temp);

    if (!write_pcx_rows(temp.file, first_column, width, first_row, depth)) return abandon(name, temp);
    if (write_pcx_palette(temp.file) != sizeof buffers.pcx_gray_palette) return abandon(name, temp);

    const bool saved = platform::commit_replacement(temp);
    if (!saved) platform::say_save_failed(name, temp);
    pcx_saving(false);
    return saved ? 0 : ERR_WRITING_FILE;
}
