// Benchmarks of the PCX reader and writer and of the window redraw, on a
// 2048 x 16 000 image (the widest, nearly as deep as the default store
// holds at that width) and on a 640 x 480 one.
//
// Besides the benchmarks, three modes serve bench/compare.sh, which times
// whole runs of this program against other tools on the same files:
//   bench_pcx --make FILE WIDTH DEPTH   writes the test image
//   bench_pcx --load FILE               loads it as a new image
//   bench_pcx --roundtrip IN OUT        loads IN and saves the image as OUT
// Each may be preceded by --memory KB, the extended memory (default 32767).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "core/state.h"
#include "display/palette.h"
#include "display/render.h"
#include "pcx/pcx_reader.h"
#include "pcx/pcx_writer.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "store/layout.h"
#include "store/row_store.h"
#include "ui/screen.h"

namespace {

// The program's start-up, without the title screen and the default files:
// the default memory, the work buffers, an empty store.
uint32_t memory_kb = platform::DEFAULT_MEMORY_KB;

void start_headless() {
    static bool started = false;
    if (started) return;
    started = true;
    platform::Options o;
    o.headless = true;
    o.memory_kb = memory_kb;
    if (!platform::init(o)) std::exit(1);
    platform::set_graphics_mode();
    open_row_store();
    allocate_work_buffers();
    clear_rows_from(0);
    set_defaults();
    apply_layout();
    update_scroll_limits();
    apply_default_palette();
}

// A picture with what photographs and scans have: smooth areas that run-
// length encode well and textured ones that do not.
uint8_t test_pixel(int x, int y) {
    const uint32_t noise = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u);
    if ((x / 256 + y / 256) % 2 == 0) return uint8_t((x + y) / 16);  // gradient
    return uint8_t((x ^ y) + (noise >> 27));                          // texture
}

// Fills the store with the test image as densities, as a load would.
void fill_store(uint16_t width, uint16_t depth) {
    store_layout.image_width = width;
    store_layout.image_depth = 0;
    store_layout.row_stride = uint16_t(width < 592 ? 592 : (width + 1) & ~1);
    compute_capacity();
    clear_rows_from(0);
    uint8_t* row = buffers.row_buffer_a;
    for (uint16_t y = 0; y < depth; ++y) {
        for (uint16_t x = 0; x < width; ++x) row[x] = uint8_t(255 - test_pixel(x, y));
        store_write_row(row, store_layout.row_stride, uint16_t(store_layout.top_row + y), 0);
    }
    store_layout.image_depth = depth;
    apply_layout();
    update_scroll_limits();
}

// Loads a file as File > Load > Image > New does.
uint16_t load_new(const char* name) {
    const uint16_t result = pcx_read(buffers.row_buffer_a, name, 0, LOAD_NEW);
    if (result == 0 || result == 11) {
        apply_layout();
        update_scroll_limits();
    }
    return result;
}

uint16_t save_whole(const char* name) {
    return pcx_write(name, 0, store_layout.image_width, store_layout.top_row,
                     store_layout.image_depth);
}

std::string temp_name(const char* what) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/quillora-bench-" + what + "-" +
           std::to_string(::getpid()) + ".PCX";
}

void bm_load(benchmark::State& state) {
    start_headless();
    const uint16_t width = uint16_t(state.range(0)), depth = uint16_t(state.range(1));
    fill_store(width, depth);
    const std::string name = temp_name("load");
    if (save_whole(name.c_str()) != 0) state.SkipWithError("cannot write the test file");
    for (auto _ : state)
        if (load_new(name.c_str()) != 0) state.SkipWithError("load failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * width * depth);
    std::remove(name.c_str());
}

void bm_save(benchmark::State& state) {
    start_headless();
    const uint16_t width = uint16_t(state.range(0)), depth = uint16_t(state.range(1));
    fill_store(width, depth);
    const std::string name = temp_name("save");
    for (auto _ : state)
        if (save_whole(name.c_str()) != 0) state.SkipWithError("save failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * width * depth);
    std::remove(name.c_str());
}

void bm_encode_row(benchmark::State& state) {
    uint8_t row[2048], out[4096];
    for (int x = 0; x < 2048; ++x) row[x] = test_pixel(x, 300);
    for (auto _ : state) benchmark::DoNotOptimize(encode_pcx_row_to(row, 2048, out));
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048);
}

void bm_redraw(benchmark::State& state) {
    start_headless();
    fill_store(2048, 2000);
    store_layout.scroll_x = 700;
    store_layout.scroll_y = 900;
    shell.layout_dirty = 0;
    for (auto _ : state) {
        shell.image_dirty = 1;
        redraw_view();
    }
}

BENCHMARK(bm_load)->Args({2048, 16000})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(bm_save)->Args({2048, 16000})->Args({640, 480})->Unit(benchmark::kMillisecond);
BENCHMARK(bm_encode_row);
BENCHMARK(bm_redraw)->Unit(benchmark::kMicrosecond);

int cli(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "--memory") == 0) {
        memory_kb = uint32_t(std::atol(argv[2]));
        argc -= 2;
        argv += 2;
    }
    const std::string mode = argv[1];
    start_headless();
    if (mode == "--make" && argc == 5) {
        fill_store(uint16_t(std::atoi(argv[3])), uint16_t(std::atoi(argv[4])));
        return save_whole(argv[2]) == 0 ? 0 : 1;
    }
    if (mode == "--load" && argc == 3) return load_new(argv[2]) == 0 ? 0 : 1;
    if (mode == "--roundtrip" && argc == 4)
        return load_new(argv[2]) == 0 && save_whole(argv[3]) == 0 ? 0 : 1;
    std::fprintf(stderr,
                 "usage: bench_pcx [benchmark options]\n"
                 "       bench_pcx [--memory KB] --make FILE WIDTH DEPTH | --load FILE |"
                 " --roundtrip IN OUT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--", 2) == 0 &&
        std::strncmp(argv[1], "--benchmark", 11) != 0)
        return cli(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
