// The noise image of bench_image.h, and the copies that the other in-process
// benchmarks are measured against: BM_copy (a plain memcpy of the image's
// bytes) and BM_store_copy (every row read from the store and written back).
#include "bench_image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/state.h"
#include "display/palette.h"
#include "display/selection.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "view/view_layout.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace bench {

namespace {

uint16_t noise_width = 0, noise_depth = 0;
ImageKind noise_kind = ImageKind::NOISE;

void start_headless() {
    static bool started = false;
    if (started) return;
    started = true;
    platform::Options o;
    o.headless = true;
    o.memory_kb = platform::DEFAULT_MEMORY_KB;
    if (!platform::init(o)) std::exit(1);
    platform::set_graphics_mode();
    open_row_store();
    allocate_work_buffers();
    set_defaults();
    apply_default_palette();
}

}  // namespace

void prepare_rows(uint16_t width, uint16_t depth);

void restore_noise_image() {
    uint8_t* row = buffers.row_buffer_a;
    const StoreLayout& s = store_layout;
    std::memset(row, 0, s.row_stride);
    for (uint32_t y = 0; y < noise_depth; ++y) {
        image_gray_row(noise_kind, row, noise_width, y);
        for (uint16_t x = 0; x < noise_width; ++x) row[x] = uint8_t(255 - row[x]);
        store_write_row(row, s.row_stride, s.top_row + y, 0);
    }
}

void prepare_noise_image(uint16_t width, uint16_t depth) {
    noise_kind = ImageKind::NOISE;
    prepare_rows(width, depth);
}

void prepare_image(ImageKind kind) {
    noise_kind = kind;
    prepare_rows(NOISE_WIDTH, NOISE_DEPTH);
}

void prepare_rows(uint16_t width, uint16_t depth) {
    start_headless();
    StoreLayout& s = store_layout;
    s.preview_mode = 0;
    s.top_row = 2;
    s.image_width = width;
    s.image_depth = 0;
    s.row_stride = uint16_t((width + 1) & ~1);
    compute_capacity();
    if (int32_t(depth) > s.max_image_depth) {
        std::fprintf(stderr, "the store holds only %d rows of %u\n", int(s.max_image_depth),
                     unsigned(s.row_stride));
        std::exit(1);
    }
    clear_rows_from(0);
    noise_width = width;
    noise_depth = depth;
    restore_noise_image();
    s.image_depth = depth;
    s.image_present = 1;
    apply_layout();
    update_scroll_limits();
    set_area_entire_image();
}

}  // namespace bench

namespace {

// What every other benchmark is compared with: the image's bytes copied
// once, at memory speed.
void BM_copy(benchmark::State& state) {
    const size_t bytes = size_t(bench::NOISE_WIDTH) * bench::NOISE_DEPTH;
    std::vector<uint8_t> from(bytes), to(bytes);
    bench::noise_gray_row(from.data(), bench::NOISE_WIDTH, 0);
    std::memset(to.data(), 1, bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_copy)->Unit(benchmark::kMillisecond);

// Every image row read from the store and written back: the least a whole-
// image operation through the store can cost.
void BM_store_copy(benchmark::State& state) {
    bench::prepare_noise_image();
    const StoreLayout& s = store_layout;
    uint8_t* row = buffers.row_buffer_a;
    for (auto _ : state)
        for (uint32_t y = 0; y < s.image_depth; ++y) {
            const uint32_t r = s.top_row + y;
            store_read_row(row, s.row_stride, r, 0);
            store_write_row(row, s.row_stride, r, 0);
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.image_width * s.image_depth);
}
BENCHMARK(BM_store_copy)->Unit(benchmark::kMillisecond);

}  // namespace
