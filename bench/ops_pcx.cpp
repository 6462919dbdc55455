// The PCX reader and writer in process, on each of the three images
// (BM_pcx_load/noise, BM_pcx_load/realistic, BM_pcx_load/dithered, ...):
//   BM_pcx_load           the whole load of the file (read in blocks,
//                         decoded, gray-mapped, rows into the store)
//   BM_pcx_decode         the same without the file: the encoded bytes in
//                         memory, decoded and gray-mapped into the store
//   BM_pcx_scan           the scan for where rows end that lets a load on
//                         several threads decode rows apart (part of
//                         BM_pcx_decode there, on the thread that stores)
//   BM_pcx_encode         every row from the store, made gray and encoded,
//                         written to /dev/null
//   BM_pcx_save_unsynced  a save into a new file, not synced
//   BM_pcx_save           the real save: a temporary file, synced, renamed
// The difference of the last two is what the sync costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_image.h"
#include "core/state.h"
#include "pcx/pcx_codec.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

constexpr size_t STDIO_BUFFER = 64 * 1024;  // as the save's

std::string temp_name(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/quillora-bench-" + what + "-" +
           std::to_string(::getpid()) + ".PCX";
}

uint16_t save_whole(const char* name) {
    const StoreLayout& s = store_layout;
    return pcx_write(name, 0, s.image_width, s.top_row, s.image_depth);
}

int64_t image_bytes() { return int64_t(store_layout.image_width) * store_layout.image_depth; }

using bench::ImageKind;

// Each image saved once, for the benchmarks that read it.
std::string saved_names[3];

void remove_saved() {
    for (const std::string& name : saved_names)
        if (!name.empty()) std::remove(name.c_str());
}

const std::string& image_file(ImageKind kind) {
    std::string& name = saved_names[int(kind)];
    if (name.empty()) {
        bench::prepare_image(kind);
        name = temp_name(("image" + std::to_string(int(kind))).c_str());
        if (save_whole(name.c_str()) != 0) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            std::exit(1);
        }
        static const bool registered = std::atexit(remove_saved) == 0;
        (void)registered;
    }
    return name;
}

std::vector<uint8_t> file_bytes(const std::string& name) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
        uint8_t block[65536];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + n);
        std::fclose(f);
    }
    return bytes;
}

void BM_pcx_load(benchmark::State& state, ImageKind kind) {
    const std::string& name = image_file(kind);
    for (auto _ : state)
        if (pcx_read(buffers.row_buffer_a, name.c_str(), 0, LOAD_NEW) != 0)
            state.SkipWithError("load failed");
    state.SetBytesProcessed(state.iterations() * image_bytes());
    bench::prepare_noise_image();
}

void BM_pcx_decode(benchmark::State& state, ImageKind kind) {
    const std::vector<uint8_t> bytes = file_bytes(image_file(kind));
    bench::prepare_image(kind);
    if (bytes.size() < 128 + 769) return state.SkipWithError("no image file");
    std::memcpy(pcx_palette, bytes.data() + bytes.size() - 768, 768);
    build_gray_map();
    StoreLayout& s = store_layout;
    const uint16_t width = s.image_width, depth = s.image_depth;
    for (auto _ : state) {
        s.image_depth = 0;
        if (decode_pcx_rows(bytes.data() + 128, bytes.size() - 128, buffers.row_buffer_a, width,
                            width, depth, 0) != 0)
            state.SkipWithError("decode failed");
    }
    s.image_depth = depth;
    state.SetBytesProcessed(state.iterations() * image_bytes());
    state.counters["encoded_MB"] = double(bytes.size()) / 1e6;
}

void BM_pcx_scan(benchmark::State& state, ImageKind kind) {
    const std::vector<uint8_t> bytes = file_bytes(image_file(kind));
    bench::prepare_image(kind);
    if (bytes.size() < 128 + 769) return state.SkipWithError("no image file");
    const uint16_t width = store_layout.image_width, depth = store_layout.image_depth;
    std::vector<size_t> ends(depth);
    for (auto _ : state) {
        const uint32_t rows =
            scan_row_ends(bytes.data() + 128, bytes.size() - 128, width, depth, ends.data());
        if (rows != depth) state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(ends.data());
    }
    state.SetBytesProcessed(state.iterations() * image_bytes());
}

void BM_pcx_encode(benchmark::State& state, ImageKind kind) {
    bench::prepare_image(kind);
    const StoreLayout& s = store_layout;
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (!sink) return state.SkipWithError("no /dev/null");
    std::setvbuf(sink, nullptr, _IOFBF, STDIO_BUFFER);
    for (auto _ : state)
        if (!write_pcx_rows(sink, 0, s.image_width, s.top_row, s.image_depth))
            state.SkipWithError("encode failed");
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * image_bytes());
}

void BM_pcx_save_unsynced(benchmark::State& state, ImageKind kind) {
    bench::prepare_image(kind);
    const StoreLayout& s = store_layout;
    const std::string name = temp_name("unsynced");
    for (auto _ : state) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) return state.SkipWithError("cannot create the file");
        std::setvbuf(f, nullptr, _IOFBF, STDIO_BUFFER);
        const bool ok = write_pcx_header(f, s.image_width, s.image_depth) == 128 &&
                        write_pcx_rows(f, 0, s.image_width, s.top_row, s.image_depth) &&
                        write_pcx_palette(f) == 768;
        if (std::fclose(f) != 0 || !ok) state.SkipWithError("save failed");
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(state.iterations() * image_bytes());
}

void BM_pcx_save(benchmark::State& state, ImageKind kind) {
    bench::prepare_image(kind);
    const std::string name = temp_name("save");
    for (auto _ : state)
        if (save_whole(name.c_str()) != 0) state.SkipWithError("save failed");
    std::remove(name.c_str());
    state.SetBytesProcessed(state.iterations() * image_bytes());
}

#define PCX_BENCHMARK(name)                                                              \
    BENCHMARK_CAPTURE(name, noise, ImageKind::NOISE)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(name, realistic, ImageKind::REALISTIC)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(name, dithered, ImageKind::DITHERED)->Unit(benchmark::kMillisecond)

PCX_BENCHMARK(BM_pcx_load);
PCX_BENCHMARK(BM_pcx_decode);
PCX_BENCHMARK(BM_pcx_scan);
PCX_BENCHMARK(BM_pcx_encode);
PCX_BENCHMARK(BM_pcx_save_unsynced);
PCX_BENCHMARK(BM_pcx_save);

}  // namespace
