// Reading 8-bit PCX images into the row store. Each palette index becomes one
// ink density (255 - its gray level) through gray_map, so any 256-colour
// image loads as a gray image.
#include "pcx/pcx_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/pcx_codec.h"
#include "pcx/gray_level.h"
#include "pcx/image_files.h"
#include "pcx/image_rows.h"
#include "pcx/pcx_report.h"
#include "platform/threads.h"
#include "store/layout.h"
#include "store/row_store.h"

uint8_t pcx_header[128];
uint8_t pcx_palette[768];
uint8_t gray_map[256];
char image_file_name[13] = "            ";

namespace {

constexpr long PALETTE_TAIL = 769;  // marker byte and 256 RGB triples
constexpr size_t READ_BUFFER_SIZE = 256 * 1024;

uint16_t header_word(int offset) {
    return static_cast<uint16_t>(pcx_header[offset] | (pcx_header[offset + 1] << 8));
}

// Checks the header and reads the palette. Touches nothing but pcx_header and
// pcx_palette, so a failure here leaves the image as it was.
uint16_t read_header_and_palette(std::FILE* file) {
    if (std::fread(pcx_header, 1, sizeof pcx_header, file) != sizeof pcx_header)
        return ERR_READING_FILE;
    if (pcx_header[0] != 10 || pcx_header[1] != 5) return ERR_NOT_PCX;
    if (std::fseek(file, -PALETTE_TAIL, SEEK_END) != 0) return ERR_SEEKING_PALETTE;
    if (std::getc(file) != 12) return ERR_NOT_GRAY_PCX;
    if (std::fread(pcx_palette, 1, sizeof pcx_palette, file) != sizeof pcx_palette)
        return ERR_READING_FILE;
    return 0;
}

// An empty store takes the shape of the new image: the stride is its width
// made even, at least the window's width.
void lay_out_empty_store(uint32_t width) {
    store_layout.image_width = width;
    uint32_t stride = static_cast<uint32_t>((width + 1) & ~1);
    if (stride < MIN_ROW_STRIDE) stride = MIN_ROW_STRIDE;
    store_layout.row_stride = stride;
    compute_capacity();
    clear_rows_from(0);
}

// Whether the store can take no more rows. A sink takes every row.
bool store_full() {
    return !row_sink() && int64_t(store_layout.image_depth) >= store_layout.max_image_depth;
}

// A decoded row into the store below image row image_row, or to the sink
// that takes the rows instead. 0, or the sink's error.
uint16_t keep_row(const uint8_t* row, uint32_t image_row) {
    if (const RowSink* sink = row_sink()) return sink->put(sink->context, row);
    StoreLayout& s = store_layout;
    store_write_row(row, s.row_stride, image_row + s.top_row, 0);
    ++s.image_depth;
    return 0;
}

// What a sink is told of a window that holds no pixel: a maximum below its
// minimum (the editor keeps its own rules for such headers), or wider than
// a line can be. 0 when the window holds an image, or a width or depth of
// 0, which the sink refuses itself.
uint16_t check_window_for_sink() {
    const uint16_t x_min = header_word(4), y_min = header_word(6);
    const uint16_t x_max = header_word(8), y_max = header_word(10);
    if (uint32_t(x_max) + 1 < x_min || uint32_t(y_max) + 1 < y_min) {
        set_load_reason("the header's image window (%u, %u) to (%u, %u) is empty", x_min, y_min, x_max, y_max);
        return ERR_NOT_GRAY_PCX;
    }
    if (uint32_t(x_max) - x_min + 1 > 0xFFFF) {
        set_load_reason("65536 pixels wide, more than a PCX line holds");
        return ERR_NOT_GRAY_PCX;
    }
    return 0;
}

}  // namespace

void build_gray_map() {
    for (int k = 0; k < 256; ++k)
        gray_map[k] = static_cast<uint8_t>(
            255 - gray_level(pcx_palette[3 * k], pcx_palette[3 * k + 1], pcx_palette[3 * k + 2]));
}

void apply_gray_map(uint8_t* buffer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) buffer[i] = gray_map[buffer[i]];
}

namespace {

// Most files carry a gray ramp, whose map is 255 - v; a file of densities
// maps to itself. Both are done without the table lookup, which the
// compiler cannot turn into wide instructions.
enum class GrayMapKind { INVERT, SAME, TABLE };

GrayMapKind classify_gray_map() {
    bool invert = true, same = true;
    for (int k = 0; k < 256; ++k) {
        invert = invert && gray_map[k] == 255 - k;
        same = same && gray_map[k] == k;
    }
    return invert ? GrayMapKind::INVERT : same ? GrayMapKind::SAME : GrayMapKind::TABLE;
}

void map_row(GrayMapKind kind, uint8_t* buffer, uint32_t count) {
    switch (kind) {
        case GrayMapKind::INVERT:
            for (uint32_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(255 - buffer[i]);
            break;
        case GrayMapKind::SAME: break;
        case GrayMapKind::TABLE: apply_gray_map(buffer, count); break;
    }
}

// Where encoded bytes come from: straight from a stream (one byte at a time,
// reading nothing past the row), or from large blocks read ahead of the
// decoder. The decoder copies its source into a local so that the read
// position stays in registers while pixels are stored.
struct StreamSource {
    std::FILE* file;
    int next() { return getc_unlocked(file); }
};

// Room for a block read and the few bytes left of the last one, which move
// to the front so that a whole decode block is always in one piece.
uint8_t read_ahead[READ_BUFFER_SIZE + DECODE_BLOCK];

struct BlockSource {
    std::FILE* file;
    const uint8_t* at;
    const uint8_t* end;
    bool ended;
    // Makes at least want (up to DECODE_BLOCK) bytes ready unless the file
    // ends first; returns how many are ready.
    size_t fill(size_t want) {
        size_t ready = static_cast<size_t>(end - at);
        if (ready >= want || ended) return ready;
        std::memmove(read_ahead, at, ready);
        const size_t n = std::fread(read_ahead + ready, 1, READ_BUFFER_SIZE, file);
        ended = n < READ_BUFFER_SIZE;  // the end of the file, or an error
        at = read_ahead;
        end = read_ahead + ready + n;
        return ready + n;
    }
    int next() {
        if (at == end && fill(1) == 0) return EOF;
        return *at++;
    }
};

// One code: a literal byte, or a count byte and the value it repeats. The
// position is counted wider than 16 bits so that a run near the end of a
// 65535-byte line cannot wrap it back to the start of the row.
template <class Source>
bool decode_code(Source& in, uint8_t* buffer, uint32_t width, uint32_t& i, uint8_t flip = 0) {
    const int c = in.next();
    if (c == EOF) return false;
    if ((c & 0xC0) == 0xC0) {
        const uint32_t n = static_cast<uint32_t>(c & 0x3F);
        const int v = in.next();
        if (v == EOF) return false;
        if (i < width) {
            const uint32_t room = width - i;
            std::memset(buffer + i, v ^ flip, n < room ? n : room);
        }
        i += n;
    } else {
        if (i < width) buffer[i] = static_cast<uint8_t>(c ^ flip);
        ++i;
    }
    return true;
}

bool decode_row(StreamSource& source, uint8_t* buffer, uint32_t width, uint32_t bytes_per_line) {
    StreamSource in = source;
    uint32_t i = 0;
    bool complete = true;
    do {
        if (!decode_code(in, buffer, width, i)) {
            complete = false;
            break;
        }
    } while (i < bytes_per_line);
    source = in;
    return complete;
}

// The same decoding, a block at a time up to the end of the line or of the
// width, whichever comes first (past the line the bytes keep what they
// held; past the width the codes still count), and codes one by one for
// the rest and for runs that cross that end.
bool decode_row(BlockSource& source, uint8_t* buffer, uint32_t width, uint32_t bytes_per_line,
                uint8_t flip) {
    BlockSource in = source;
    const uint32_t limit = width < bytes_per_line ? width : bytes_per_line;
    uint32_t i = 0;
    bool complete = true;
    do {
        if (i < limit && in.fill(DECODE_BLOCK) >= DECODE_BLOCK) {
            i = decode_span(in.at, in.end, buffer, i, limit, flip);
            if (i >= bytes_per_line) break;
        }
        if (!decode_code(in, buffer, width, i, flip)) {
            complete = false;
            break;
        }
    } while (i < bytes_per_line);
    source = in;
    return complete;
}

// The rows from file row from on (the ones before it are in the store) into
// the store below image row first_row, each through the gray map. Returns 0,
// or the error that ends the read (the rows read so far stay).
uint16_t read_rows(BlockSource& source, uint8_t* buffer, uint32_t width, uint32_t bytes_per_line,
                   uint32_t depth, uint32_t first_row, uint32_t from = 0) {
    StoreLayout& s = store_layout;
    const GrayMapKind map_kind = classify_gray_map();
    // A line at least as long as the width writes every pixel of the row,
    // so the inversion can be done as the pixels are stored. A shorter one
    // leaves the last pixels of the row before, which are mapped again.
    const bool flip_as_stored = map_kind == GrayMapKind::INVERT && bytes_per_line >= width;
    const uint8_t flip = flip_as_stored ? 0xFF : 0;
    // A sink's buffer comes zeroed, and no longer than the image's row.
    if (!row_sink()) zero_bytes(buffer, 0, s.row_stride);
    for (uint32_t i = from; i < depth; ++i) {
        if (store_full()) return ERR_MEMORY_FOR_IMAGE;
        pcx_progress(i, depth);
        if (!decode_row(source, buffer, width, bytes_per_line, flip) ||
            (source.file && std::ferror(source.file)))
            return ERR_READING_FILE;
        if (!flip_as_stored) map_row(map_kind, buffer, width);
        if (uint16_t code = keep_row(buffer, uint32_t(first_row) + i)) return code;
    }
    return 0;
}

// ---- Rows decoded on all the threads ----------------------------------------
//
// With more than one thread the encoded bytes are read in large pieces and
// scanned for where each row starts; groups of rows are then decoded by the
// pool (LOAD_TASK_ROWS to a task, each row into its own place in the
// group's buffer) while the main thread stores the rows of earlier groups
// in order, with each check and report of the one-thread load. The bytes
// after the last row that ends in a piece (the start of a row) move to the
// front of the other piece's buffer, which is refilled once the groups
// that read it are stored. The image, and how the load ends, are the same
// whatever the number of threads.
//
// The first group is decoded and stored on the main thread and timed: its
// rows say how long the rest will take to decode and how long to read,
// scan and store, and so how many threads are worth waking (a fast decoder
// on an image of few runs keeps up with the stores on its own). With one,
// the rest is read the one-thread way.
constexpr uint32_t LOAD_TASK_ROWS = 16;
constexpr uint32_t LOAD_GROUP_ROWS = 256;
// Fewer rows to a group of a wide image, so that the groups in flight stay
// a few megabytes (every image up to 4096 pixels wide has whole groups).
constexpr size_t LOAD_GROUP_BYTES = size_t(1) << 20;
// Groups decoded and not yet stored: enough that a worker the system puts
// aside in the middle of a task holds up the stores, not the decoding.
constexpr uint32_t LOAD_GROUPS = 8;
constexpr size_t PIECE_BYTES = size_t(4) << 20;
size_t piece_bytes = PIECE_BYTES;
// The first group, and the first read: enough for its rows in most images
// (and for one row of any), little to fault in when the rest is read the
// one-thread way.
constexpr uint32_t FIRST_GROUP_ROWS = 64;
constexpr size_t FIRST_PIECE_BYTES = size_t(256) << 10;

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A piece's buffer: room for the start of a row carried over (at most a
// piece) and a piece read after it. Pages are touched only as the file is
// read into them.
struct PieceBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t capacity = 0;
    uint8_t* make_room(size_t n) {
        if (capacity < n) {
            bytes.reset(new uint8_t[n]);
            capacity = n;
        }
        return bytes.get();
    }
};

PieceBuffer pieces[2];

struct DecodeGroup {
    const uint8_t* data = nullptr;      // the codes of its first row
    const uint8_t* data_end = nullptr;  // the end of the bytes read
    size_t ends[LOAD_GROUP_ROWS];       // the offset after each row's codes
    uint32_t count = 0;                 // rows in the group
    uint32_t first = 0;                 // the file row of the first
    int piece = -1;                     // the piece buffer it reads, -1 for none
    uint32_t width = 0, bytes_per_line = 0;
    size_t pitch = 0;                   // bytes from a row to the next
    uint8_t flip = 0;
    GrayMapKind map_kind = GrayMapKind::SAME;
    std::vector<uint8_t> rows;
    // The group's rows in the store's memory, where the tasks decode them
    // (null: into rows, stored by the main thread).
    uint8_t* direct = nullptr;
    platform::TaskSet tasks;
};

DecodeGroup decode_groups[LOAD_GROUPS];

void decode_task(void* context, uint32_t task) {
    DecodeGroup& g = *static_cast<DecodeGroup*>(context);
    const uint32_t first = task * LOAD_TASK_ROWS;
    const uint32_t end = std::min(first + LOAD_TASK_ROWS, g.count);
    for (uint32_t r = first; r < end; ++r) {
        uint8_t* row = (g.direct ? g.direct : g.rows.data()) + r * g.pitch;
        // The source runs to the end of the bytes read, so that the block
        // loop goes on to the row's last block: the row's own codes end it
        // where the scan found its end.
        BlockSource in{nullptr, g.data + (r ? g.ends[r - 1] : 0), g.data_end, true};
        decode_row(in, row, g.width, g.bytes_per_line, g.flip);
        map_row(g.map_kind, row, g.width);
        // The line is at least as long as the width, so every pixel of the
        // row was written; the bytes past the width stay white as in the
        // one-thread load.
        if (g.pitch > g.width) std::memset(row + g.width, 0, g.pitch - g.width);
    }
}

// Stores the group's rows once they are decoded, each after the checks of
// the one-thread load.
uint16_t store_group(DecodeGroup& g, uint32_t depth, uint32_t first_row) {
    platform::finish_tasks(g.tasks);
    for (uint32_t k = 0; k < g.count; ++k) {
        const uint32_t i = g.first + k;
        if (store_full()) return ERR_MEMORY_FOR_IMAGE;
        pcx_progress(i, depth);
        if (g.direct) ++store_layout.image_depth;  // already in place
        else if (uint16_t code = keep_row(g.rows.data() + k * g.pitch, uint32_t(first_row) + i)) return code;
    }
    return 0;
}

// Where a group's rows go straight into the store: rows of the store's
// stride (no sink, no row wider than the store's), which the store can
// map; null otherwise.
uint8_t* direct_rows(size_t pitch, uint32_t first_row, uint32_t first, uint32_t count) {
    const StoreLayout& s = store_layout;
    if (row_sink() || pitch != s.row_stride) return nullptr;
    return store_map_rows(first_row + s.top_row + first, count);
}

// The threads worth decoding the rest rows on, from the scan and decode
// times of the first group's rows and bytes (measured on an AMD EPYC).
// Reading the file stays on the main thread either way, and so does storing
// the rows where the workers cannot decode them into the store: copies of
// about ten bytes a nanosecond, but half that for bytes another core wrote
// or reads next, and a worker decodes at about 2.5 times the time the main
// thread took (the encoded pieces and the decoded rows cross between the
// cores' caches). So the scan and the slower copies are the price of going
// parallel, and a decoder that keeps up with them loads alone.
unsigned threads_for_load(double scan, double decode, uint32_t rows, size_t bytes, uint32_t width,
                          uint32_t rest, uint32_t group_rows, bool direct) {
    constexpr double COPY = 0.1e-9, SHARED_COPY = 0.2e-9;  // seconds a byte
    constexpr double WORKER_DECODE = 2.5;
    const double stored = double(rows) * width;
    const double copied = double(bytes) + stored;
    const double shared = double(bytes) + (direct ? 0 : stored);
    const double groups = double(rest) / rows;
    return platform::threads_worth((decode + copied * COPY) * groups,
                                   (scan + shared * SHARED_COPY) * groups,
                                   decode * WORKER_DECODE * groups, rest / group_rows + 1);
}

// The rows from file (when it is not null) or from the size bytes at data,
// decoded on the pool's threads. Lines must be at least as long as the
// width (a shorter one keeps pixels of the row before).
uint16_t read_rows_parallel(std::FILE* file, const uint8_t* data, size_t size, uint8_t* buffer,
                            uint32_t width, uint32_t bytes_per_line, uint32_t depth,
                            uint32_t first_row) {
    StoreLayout& s = store_layout;
    const GrayMapKind map_kind = classify_gray_map();
    const uint8_t flip = map_kind == GrayMapKind::INVERT ? 0xFF : 0;
    const size_t pitch = row_sink() ? width : std::max<size_t>(width, s.row_stride);
    const uint32_t group_rows =
        uint32_t(std::clamp<size_t>(LOAD_GROUP_BYTES / std::max<size_t>(pitch, 1), LOAD_TASK_ROWS, LOAD_GROUP_ROWS));
    // Whatever ends the load, no task is left running on its groups.
    struct FinishGroups {
        ~FinishGroups() {
            for (DecodeGroup& g : decode_groups) platform::finish_tasks(g.tasks);
        }
    } finish_groups;
    // No more rows are decoded than the store takes: the one after them is
    // refused before it is read.
    const int64_t room =
        row_sink() ? int64_t(depth) : std::max<int64_t>(0, s.max_image_depth - int64_t(s.image_depth));
    const uint32_t wanted = static_cast<uint32_t>(std::min<int64_t>(depth, room));

    // The bytes being scanned: at[pos .. length). A file starts with an
    // empty piece, so that the first pass reads one.
    int piece = file ? 1 : -1;
    const uint8_t* at = file ? nullptr : data;
    size_t length = file ? 0 : size, pos = 0;
    bool ended = !file;
    uint32_t scanned = 0;
    uint32_t started = 0, written = 0;
    unsigned threads = 0;  // chosen after the first group
    auto store_oldest = [&] {
        DecodeGroup& g = decode_groups[written++ % LOAD_GROUPS];
        return store_group(g, depth, first_row);
    };
    while (scanned < wanted) {
        if (started - written == LOAD_GROUPS)
            if (uint16_t code = store_oldest()) return code;
        DecodeGroup& g = decode_groups[started % LOAD_GROUPS];
        const uint32_t want = std::min<uint32_t>(
            threads ? group_rows : std::min(FIRST_GROUP_ROWS, group_rows), wanted - scanned);
        // The first group goes through rows, so that its decode is timed
        // without the store's fresh pages, and its rows are sized (their
        // fresh pages faulted in) before the clock starts. Rows are sized
        // for the group only: the first group's are few, and a whole
        // group's fresh pages cost more than a load that stays on one
        // thread gains.
        if (!threads && g.rows.size() < size_t(want) * pitch) g.rows.resize(size_t(want) * pitch);
        const Clock::time_point scan_start = threads ? Clock::time_point() : Clock::now();
        const uint32_t found =
            length > pos ? scan_row_ends(at + pos, length - pos, bytes_per_line, want, g.ends) : 0;
        if (found) {
            g.direct = threads ? direct_rows(pitch, first_row, scanned, found) : nullptr;
            if (!g.direct && g.rows.size() < size_t(found) * pitch) g.rows.resize(size_t(found) * pitch);
            g.data = at + pos;
            g.data_end = at + length;
            g.count = found;
            g.first = scanned;
            g.piece = piece;
            g.width = width;
            g.bytes_per_line = bytes_per_line;
            g.pitch = pitch;
            g.flip = flip;
            g.map_kind = flip ? GrayMapKind::SAME : map_kind;
            g.tasks.run = decode_task;
            g.tasks.context = &g;
            g.tasks.count = (found + LOAD_TASK_ROWS - 1) / LOAD_TASK_ROWS;
            g.tasks.next = 0;
            g.tasks.done = 0;
            g.tasks.threads = threads;
            if (threads) platform::start_tasks(g.tasks);
            ++started;
            pos += g.ends[found - 1];
            scanned = static_cast<uint32_t>(scanned + found);
            if (!threads) {
                // The first group, here and timed (finishing a set never
                // started runs its tasks on this thread).
                const Clock::time_point decode_start = Clock::now();
                platform::finish_tasks(g.tasks);
                const double scan = seconds(decode_start - scan_start);
                const double decode = seconds(Clock::now() - decode_start);
                if (uint16_t code = store_oldest()) return code;
                threads = threads_for_load(scan, decode, found, g.ends[found - 1], width,
                                           wanted - scanned, group_rows,
                                           direct_rows(pitch, first_row, scanned, 1) != nullptr);
                if (threads == 1 && scanned < wanted) {
                    BlockSource source{file, at + pos, at + length, ended};
                    return read_rows(source, buffer, width, bytes_per_line, depth, first_row, scanned);
                }
            }
        }
        if (found == want) continue;
        // The bytes end inside a row.
        if (ended) break;
        const size_t carried = length - pos;
        if (carried > piece_bytes) {
            // A row longer than a piece (only a hostile file has one): the
            // rest is read the one-thread way from that row on.
            while (written < started)
                if (uint16_t code = store_oldest()) return code;
            BlockSource source{file, at + pos, at + length, false};
            return read_rows(source, buffer, width, bytes_per_line, depth, first_row, scanned);
        }
        const int other = 1 - piece;
        while (written < started && decode_groups[written % LOAD_GROUPS].piece == other)
            if (uint16_t code = store_oldest()) return code;
        // The first bytes, those of the rows that are timed, go into the
        // one-thread reader's buffer: a load that stays on one thread goes
        // on reading from there, and no piece is faulted in for nothing.
        uint8_t* next = at ? pieces[other].make_room(2 * piece_bytes) : read_ahead;
        if (carried) std::memcpy(next, at + pos, carried);
        const size_t asked = threads ? piece_bytes : std::min(piece_bytes, FIRST_PIECE_BYTES);
        size_t n = std::fread(next + carried, 1, asked, file);
        ended = n < asked;  // the end of the file, or an error
        // After a failed read no row that needs its bytes is taken: the
        // row being read is the one that fails.
        if (std::ferror(file)) n = 0;
        piece = other;
        at = next;
        length = carried + n;
        pos = 0;
    }
    while (written < started)
        if (uint16_t code = store_oldest()) return code;
    if (scanned < depth) {
        // The row that could not be read whole, or the first one the store
        // has no room for, ends the load as it does with one thread.
        if (store_full()) return ERR_MEMORY_FOR_IMAGE;
        pcx_progress(scanned, depth);
        return ERR_READING_FILE;
    }
    // The row buffer ends with the last row, as after the one-thread load.
    if (started && !row_sink()) {
        const DecodeGroup& last = decode_groups[(started - 1) % LOAD_GROUPS];
        const uint8_t* rows = last.direct ? last.direct : last.rows.data();
        std::memcpy(buffer, rows + (last.count - 1) * pitch, s.row_stride);
    }
    return 0;
}

bool load_in_parallel(uint32_t width, uint32_t bytes_per_line) {
    return platform::thread_count() > 1 && bytes_per_line >= width;
}

}  // namespace

bool decode_pcx_row(std::FILE* file, uint8_t* buffer, uint32_t width, uint32_t bytes_per_line) {
    StreamSource source{file};
    return decode_row(source, buffer, width, bytes_per_line);
}

uint16_t decode_pcx_rows(const uint8_t* data, size_t size, uint8_t* buffer, uint32_t width,
                         uint32_t bytes_per_line, uint32_t depth, uint32_t first_row) {
    // Everything is ready at once: the source never reads.
    if (load_in_parallel(width, bytes_per_line))
        return read_rows_parallel(nullptr, data, size, buffer, width, bytes_per_line, depth,
                                  first_row);
    BlockSource source{nullptr, data, data + size, true};
    return read_rows(source, buffer, width, bytes_per_line, depth, first_row);
}

uint16_t pcx_read(uint8_t* buffer, const char* name, uint32_t first_row, int mode) {
    // A file that cannot be opened is a read error like any other; the
    // command reports it and changes nothing.
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return ERR_READING_FILE;
    const uint16_t code = pcx_read_file(file, buffer, first_row, mode);
    std::fclose(file);
    return code;
}

uint16_t pcx_read_file(std::FILE* file, uint8_t* buffer, uint32_t first_row, int mode) {
    if (uint16_t code = read_header_and_palette(file)) return code;

    const RowSink* sink = row_sink();
    if (sink)
        if (uint16_t code = check_window_for_sink()) return code;
    // In the editor an x maximum below the x minimum is refused whatever the
    // limit; a y maximum below the y minimum wraps to a depth within 16
    // bits, whose rows the file then runs out of. A sink was told of both.
    const uint32_t x_min = header_word(4), x_max = header_word(8);
    const uint32_t y_min = header_word(6), y_max = header_word(10);
    if (!sink && x_max < x_min) {
        set_load_reason("the header's x maximum %u lies below its x minimum %u", unsigned(x_max),
                        unsigned(x_min));
        return ERR_IMAGE_TOO_WIDE;
    }
    const uint32_t width = x_max - x_min + 1;
    const uint32_t depth = y_max >= y_min ? y_max - y_min + 1 : (y_max - y_min + 1) & 0xFFFF;
    const uint32_t bytes_per_line = header_word(66);
    if (const uint16_t refused = check_image_size(width, depth)) return refused;
    if (std::fseek(file, 128, SEEK_SET) != 0) return ERR_SEEKING_IMAGE;

    if (sink) {
        if (uint16_t code = sink->begin(sink->context, width, depth, &buffer)) return code;
    } else {
        first_row = begin_image_rows(width, first_row, mode);
        // The parallel load's main thread faults the store in as it stores
        // the rows: readying it on the pool's threads first saves nothing
        // there (measured on an AMD EPYC).
        if (!load_in_parallel(width, bytes_per_line)) prepare_image_rows(first_row, depth);
    }
    build_gray_map();
    // The rows are read in large blocks; nothing else reads the file after
    // this point.
    const uint16_t code =
        load_in_parallel(width, bytes_per_line)
            ? read_rows_parallel(file, nullptr, 0, buffer, width, bytes_per_line, depth, first_row)
            : [&] {
                  BlockSource source{file, read_ahead, read_ahead, false};
                  return read_rows(source, buffer, width, bytes_per_line, depth, first_row);
              }();
    if (code) return code;
    if (!sink) end_image_rows(width, mode);
    return 0;
}

uint32_t begin_image_rows(uint32_t width, uint32_t first_row, int mode) {
    StoreLayout& s = store_layout;
    if (mode == LOAD_NEW) {
        s.image_depth = 0;
        ++s.images_begun;
        s.image_present = 0;
    }
    if (!s.image_present) {
        // Appending to an empty store starts the image afresh: the store is
        // about to be cleared, so no earlier rows may be counted above it.
        s.image_depth = 0;
        first_row = 0;
        lay_out_empty_store(width);
    }
    return first_row;
}

void prepare_image_rows(uint32_t first_row, uint32_t depth) {
    const StoreLayout& s = store_layout;
    const int64_t room = s.max_image_depth - int64_t(s.image_depth);
    if (room <= 0) return;
    store_prepare_rows(first_row + s.top_row, int64_t(depth) < room ? depth : uint32_t(room));
}

void end_image_rows(uint32_t width, int mode) {
    StoreLayout& s = store_layout;
    pcx_rows_read();
    // Only the first row_stride columns of a wider appended image are
    // stored; the image is as wide as what is stored.
    if (mode == LOAD_APPEND && width > s.image_width)
        s.image_width = width <= s.row_stride ? width : s.row_stride;
}

void set_load_piece_bytes(size_t bytes) { piece_bytes = bytes ? bytes : PIECE_BYTES; }
