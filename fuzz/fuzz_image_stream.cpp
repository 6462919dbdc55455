// Fuzzes every image reader as --convert drives it: the rows go to a row
// sink, not the store, with no width limit but the sink's, from the file
// and from a stream that is read once (load_image_stream). Checks that the
// sink is told the size once before any row, gets no more rows than that,
// that the file and the stream give the same result and rows, and that an
// image the small store takes whole has the store's rows.
//
// The first input byte steers the load: bit 2 decodes with the portable
// form of the row codec, bit 3 reads with two threads, bits 4 to 7 set the
// size of the pieces they read. The rest is the file.
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "load_fuzz.h"
#include "pcx/image_files.h"
#include "pcx/image_rows.h"

namespace {

// Rows kept for the comparisons; the rest are only counted.
constexpr size_t KEEP_BYTES = size_t(1) << 20;
// A wide row costs the readers some 20 bytes a pixel.
constexpr uint32_t SINK_MAX_WIDTH = 1u << 17;

struct Taken {
    bool began = false;
    uint32_t width = 0, depth = 0, count = 0;
    std::vector<uint8_t> row, rows;
};

Taken taken;

uint16_t sink_begin(void*, uint32_t width, uint32_t depth, uint8_t** buffer) {
    FUZZ_CHECK(!taken.began);
    FUZZ_CHECK(width <= SINK_MAX_WIDTH);
    taken.began = true;
    taken.width = width;
    taken.depth = depth;
    if (width == 0 || depth == 0) return ERR_READING_FILE;
    taken.row.assign(width, 0);
    *buffer = taken.row.data();
    return 0;
}

uint16_t sink_put(void*, const uint8_t* row) {
    FUZZ_CHECK(taken.began);
    FUZZ_CHECK(++taken.count <= taken.depth);
    if (taken.rows.size() + taken.width <= KEEP_BYTES) taken.rows.insert(taken.rows.end(), row, row + taken.width);
    return 0;
}

// One read through the sink, from the file or from a stream of its bytes.
uint16_t read_to_sink(const std::string& path, const uint8_t* data, size_t size, bool stream, Taken& out) {
    taken = Taken{};
    RowSink sink;
    sink.max_width = SINK_MAX_WIDTH;
    sink.begin = sink_begin;
    sink.put = sink_put;
    set_row_sink(&sink);
    uint16_t result = ERR_READING_FILE;
    if (!stream) {
        result = load_image_file(buffers.row_buffer_a, path.c_str(), 0, LOAD_NEW);
    } else if (std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb")) {
        result = load_image_stream(file, "stream", buffers.row_buffer_a, 0, LOAD_NEW);
        std::fclose(file);
    }
    set_row_sink(nullptr);
    out = std::move(taken);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_small_store(fuzz::LOAD_MEMORY_KB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t control = data[0];
    const std::string& path = fuzz::scratch_path("image");
    fuzz::write_scratch(path, data + 1, size - 1);
    use_wide_codec(!(control & 4));
    platform::set_thread_count(control & 8 ? 2 : 1);
    set_load_piece_bytes(16 + size_t(control >> 4) * 64);

    const StoreLayout before = store_layout;
    Taken from_file, from_stream;
    const uint16_t file_result = read_to_sink(path, data, size, false, from_file);
    // The sink leaves the store as it was.
    FUZZ_CHECK(std::memcmp(&before, &store_layout, sizeof before) == 0);
    const uint16_t stream_result = read_to_sink(path, data + 1, size - 1, true, from_stream);
    FUZZ_CHECK(stream_result == file_result);
    FUZZ_CHECK(from_stream.count == from_file.count && from_stream.rows == from_file.rows);
    if (file_result == 0) FUZZ_CHECK(from_file.count == from_file.depth);

    // The same file into the store: an image it takes whole has the same rows.
    fuzz::empty_store();
    const uint16_t store_result = load_image_file(buffers.row_buffer_a, path.c_str(), 0, LOAD_NEW);
    const StoreLayout& s = store_layout;
    if (store_result == 0 && file_result == 0 && size_t(s.image_width) * s.image_depth <= KEEP_BYTES) {
        FUZZ_CHECK(s.image_width == from_file.width && s.image_depth == from_file.depth);
        std::vector<uint8_t> row(s.row_stride);
        for (uint32_t y = 0; y < s.image_depth; ++y) {
            store_read_row(row.data(), s.row_stride, y + s.top_row, 0);
            FUZZ_CHECK(std::memcmp(row.data(), from_file.rows.data() + size_t(y) * s.image_width, s.image_width) == 0);
        }
    }
    fuzz::empty_store();
    platform::set_thread_count(0);
    set_load_piece_bytes(0);
    return 0;
}
