// Reading 8-bit PCX images into the row store. Each palette index becomes one
// ink density (255 - its gray level) through gray_map, so any 256-colour
// image loads as a gray image.
#include "pcx/pcx_reader.h"

#include <cstring>

#include "core/errors.h"
#include "core/state.h"
#include "pcx/pcx_codec.h"
#include "pcx/gray_level.h"
#include "pcx/image_files.h"
#include "pcx/pcx_report.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"
// Only for the view record: a new image starts at the top left of the window.
#include "ui/screen.h"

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

// Closes the file and passes the code on, so that every early return of
// pcx_read closes what it opened.
uint16_t close_with(std::FILE* file, uint16_t code) {
    std::fclose(file);
    return code;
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
void lay_out_empty_store(uint16_t width) {
    store_layout.image_width = width;
    uint16_t stride = static_cast<uint16_t>((width + 1) & ~1);
    if (stride < view.view_width_full) stride = static_cast<uint16_t>(view.view_width_full);
    store_layout.row_stride = stride;
    compute_capacity();
    clear_rows_from(0);
}

// Whether a read changed the store's shape or the image's size.
bool store_reshaped(const StoreLayout& before) {
    const StoreLayout& now = store_layout;
    return now.row_stride != before.row_stride || now.store_rows != before.store_rows ||
           now.image_width != before.image_width || now.image_depth != before.image_depth;
}

}  // namespace

void build_gray_map() {
    for (int k = 0; k < 256; ++k)
        gray_map[k] = static_cast<uint8_t>(
            255 - gray_level(pcx_palette[3 * k], pcx_palette[3 * k + 1], pcx_palette[3 * k + 2]));
}

void apply_gray_map(uint8_t* buffer, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) buffer[i] = gray_map[buffer[i]];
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

void map_row(GrayMapKind kind, uint8_t* buffer, uint16_t count) {
    switch (kind) {
        case GrayMapKind::INVERT:
            for (uint16_t i = 0; i < count; ++i) buffer[i] = static_cast<uint8_t>(255 - buffer[i]);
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
bool decode_code(Source& in, uint8_t* buffer, uint16_t width, uint32_t& i, uint8_t flip = 0) {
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

bool decode_row(StreamSource& source, uint8_t* buffer, uint16_t width, uint16_t bytes_per_line) {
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
bool decode_row(BlockSource& source, uint8_t* buffer, uint16_t width, uint16_t bytes_per_line,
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

// The rows into the store below image row first_row, each through the gray
// map. Returns 0, or the error that ends the read (the rows read so far
// stay).
uint16_t read_rows(BlockSource& source, uint8_t* buffer, uint16_t width, uint16_t bytes_per_line,
                   uint16_t depth, uint16_t first_row) {
    StoreLayout& s = store_layout;
    const GrayMapKind map_kind = classify_gray_map();
    // A line at least as long as the width writes every pixel of the row,
    // so the inversion can be done as the pixels are stored. A shorter one
    // leaves the last pixels of the row before, which are mapped again.
    const bool flip_as_stored = map_kind == GrayMapKind::INVERT && bytes_per_line >= width;
    const uint8_t flip = flip_as_stored ? 0xFF : 0;
    zero_bytes(buffer, 0, s.row_stride);
    for (uint16_t i = 0; i < depth; ++i) {
        if (static_cast<int32_t>(s.image_depth) >= s.max_image_depth) return ERR_MEMORY_FOR_IMAGE;
        pcx_progress(i, depth);
        if (!decode_row(source, buffer, width, bytes_per_line, flip) ||
            (source.file && std::ferror(source.file)))
            return ERR_READING_FILE;
        if (!flip_as_stored) map_row(map_kind, buffer, width);
        store_write_row(buffer, s.row_stride, uint32_t(first_row) + i + s.top_row, 0);
        ++s.image_depth;
    }
    return 0;
}

}  // namespace

bool decode_pcx_row(std::FILE* file, uint8_t* buffer, uint16_t width, uint16_t bytes_per_line) {
    StreamSource source{file};
    return decode_row(source, buffer, width, bytes_per_line);
}

uint16_t decode_pcx_rows(const uint8_t* data, size_t size, uint8_t* buffer, uint16_t width,
                         uint16_t bytes_per_line, uint16_t depth, uint16_t first_row) {
    // Everything is ready at once: the source never reads.
    BlockSource source{nullptr, data, data + size, true};
    return read_rows(source, buffer, width, bytes_per_line, depth, first_row);
}

uint16_t pcx_read(uint8_t* buffer, const char* name, uint16_t first_row, int mode) {
    // A file that cannot be opened is a read error like any other; the
    // command reports it and changes nothing.
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return ERR_READING_FILE;

    if (uint16_t code = read_header_and_palette(file)) return close_with(file, code);

    const uint16_t width = static_cast<uint16_t>(header_word(8) - header_word(4) + 1);
    const uint16_t depth = static_cast<uint16_t>(header_word(10) - header_word(6) + 1);
    const uint16_t bytes_per_line = header_word(66);
    if (width > MAX_WIDTH) return close_with(file, ERR_IMAGE_TOO_WIDE);
    if (std::fseek(file, 128, SEEK_SET) != 0) return close_with(file, ERR_SEEKING_IMAGE);

    first_row = begin_image_rows(width, first_row, mode);
    prepare_image_rows(first_row, depth);
    build_gray_map();
    // The rows are read in large blocks; nothing else reads the file after
    // this point.
    BlockSource source{file, read_ahead, read_ahead, false};
    if (uint16_t code = read_rows(source, buffer, width, bytes_per_line, depth, first_row))
        return close_with(file, code);
    std::fclose(file);
    end_image_rows(width, mode);
    return 0;
}

uint16_t begin_image_rows(uint16_t width, uint16_t first_row, int mode) {
    StoreLayout& s = store_layout;
    if (mode == LOAD_NEW) {
        s.image_depth = 0;
        view.scroll_x = 0;
        view.scroll_y = s.top_row;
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

void prepare_image_rows(uint16_t first_row, uint32_t depth) {
    const StoreLayout& s = store_layout;
    const int32_t room = s.max_image_depth - int32_t(s.image_depth);
    if (room <= 0) return;
    store_prepare_rows(uint32_t(first_row) + s.top_row, depth < uint32_t(room) ? depth : uint32_t(room));
}

void end_image_rows(uint16_t width, int mode) {
    StoreLayout& s = store_layout;
    pcx_rows_read();
    // Only the first row_stride columns of a wider appended image are
    // stored; the image is as wide as what is stored.
    if (mode == LOAD_APPEND && width > s.image_width)
        s.image_width = width <= s.row_stride ? width : s.row_stride;
}

bool lay_out_after_read(uint16_t result, const StoreLayout& before, int mode) {
    if (result == 0 || result == ERR_MEMORY_FOR_IMAGE) {
        apply_layout();
        // A new image was read into a store the reader had just cleared, so
        // the rows below it are zero already; after an append they may not
        // be.
        if (mode == LOAD_APPEND)
            clear_rows_from(static_cast<uint16_t>(store_layout.image_depth + store_layout.top_row));
        update_scroll_limits();
        shell.layout_dirty = 1;
        return true;
    }
    if (result == ERR_READING_FILE && store_reshaped(before)) {
        // A read that failed after the store took a new shape leaves the
        // scroll limits and preview halves measured for the old one: the
        // view could scroll, and the result half be copied, past the end of
        // the store. Lay them out again, keeping the partly read image
        // hidden as before.
        const uint8_t present = store_layout.image_present;
        apply_layout();
        store_layout.image_present = present;
        update_scroll_limits();
        shell.layout_dirty = 1;
    }
    return false;
}
