// The PCX reader and writer in process, on the noise image: a whole load of
// the file (read, decode, gray map, rows into the store), the encoding of
// every row, and a whole save (which ends with the file synced to disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_image.h"
#include "core/state.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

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

void BM_pcx_decode(benchmark::State& state) {
    bench::prepare_noise_image();
    const std::string name = temp_name("decode");
    if (save_whole(name.c_str()) != 0) state.SkipWithError("cannot write the noise file");
    for (auto _ : state)
        if (pcx_read(buffers.row_buffer_a, name.c_str(), 0, LOAD_NEW) != 0)
            state.SkipWithError("load failed");
    state.SetBytesProcessed(state.iterations() * image_bytes());
    std::remove(name.c_str());
    bench::prepare_noise_image();
}
BENCHMARK(BM_pcx_decode)->Unit(benchmark::kMillisecond);

// Every row read from the store, turned back into gray levels and encoded
// into memory, as a save does before its bytes reach the file.
void BM_pcx_encode(benchmark::State& state) {
    bench::prepare_noise_image();
    const StoreLayout& s = store_layout;
    std::vector<uint8_t> out(2 * size_t(s.image_width));
    uint8_t* stored = buffers.row_buffer_a;
    uint8_t* gray = buffers.row_buffer_b;
    size_t total = 0;
    for (auto _ : state)
        for (uint32_t y = 0; y < s.image_depth; ++y) {
            store_read_row(stored, s.row_stride, s.top_row + y, 0);
            for (uint16_t x = 0; x < s.image_width; ++x) gray[x] = uint8_t(255 - stored[x]);
            total += encode_pcx_row_to(gray, s.image_width, out.data());
            benchmark::DoNotOptimize(out.data());
        }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(state.iterations() * image_bytes());
}
BENCHMARK(BM_pcx_encode)->Unit(benchmark::kMillisecond);

void BM_pcx_save(benchmark::State& state) {
    bench::prepare_noise_image();
    const std::string name = temp_name("save");
    for (auto _ : state)
        if (save_whole(name.c_str()) != 0) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * image_bytes());
    std::remove(name.c_str());
}
BENCHMARK(BM_pcx_save)->Unit(benchmark::kMillisecond);

}  // namespace
