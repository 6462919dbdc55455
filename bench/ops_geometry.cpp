// Rotate, Mirror, Copy, Resize_Area and Reduce_All over the whole noise
// image, in the store, as the commands run them once their questions are
// answered.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_image.h"
#include "core/state.h"
#include "commands/area_command.h"
#include "display/selection.h"
#include "ops/geometry.h"
#include "ops/resize.h"
#include "platform/platform.h"
#include "store/row_store.h"
#include "store/layout.h"

namespace {

// The operations poll the keyboard between rows; a headless run with no
// input left ends after 1000 empty polls, so give them idle input.
void prepare() {
    bench::prepare_noise_image();
    // One idle line a run: a line is at most 10^8 polls.
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
}

void set_bytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * bench::NOISE_WIDTH * bench::NOISE_DEPTH);
}

// Rotate, Mirror and the copies cost the same whatever the pixels, so the
// image is not put back between iterations.
void BM_Rotate(benchmark::State& state) {
    prepare();
    for (auto _ : state) rotate_area(work_area_rect(), {});
    set_bytes(state);
}
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond);

void BM_Mirror(benchmark::State& state) {
    prepare();
    for (auto _ : state) mirror_area(work_area_rect(), {});
    set_bytes(state);
}
BENCHMARK(BM_Mirror)->Unit(benchmark::kMillisecond);

// The whole image copied onto itself moved one row down (descending rows)
// and combined by XOR: the dearest mode.
void BM_Copy(benchmark::State& state) {
    prepare();
    const WorkArea& a = work_area;
    for (auto _ : state)
        copy_area(buffers.row_buffer_a, buffers.row_buffer_b, a.area_x, a.area_width, a.area_y,
                  uint32_t(a.area_depth - 1), a.area_x, uint32_t(a.area_y + 1), COMBINE_XOR);
    set_bytes(state);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

// The top left quarter doubled to the whole image.
void BM_Resize_double(benchmark::State& state) {
    prepare();
    const WorkArea& a = work_area;
    for (auto _ : state)
        resize_area(buffers.row_buffer_a, buffers.row_buffer_b, a.area_x,
                    uint16_t(a.area_width / 2), a.area_y, uint32_t(a.area_depth / 2), a.area_width,
                    a.area_depth);
    set_bytes(state);
}
BENCHMARK(BM_Resize_double)->Unit(benchmark::kMillisecond);

// The whole image halved into its top left quarter.
void BM_Resize_half(benchmark::State& state) {
    prepare();
    const WorkArea& a = work_area;
    for (auto _ : state)
        resize_area(buffers.row_buffer_a, buffers.row_buffer_b, a.area_x, a.area_width, a.area_y,
                    a.area_depth, uint16_t(a.area_width / 2), uint32_t(a.area_depth / 2));
    set_bytes(state);
}
BENCHMARK(BM_Resize_half)->Unit(benchmark::kMillisecond);

// Reduce_All at 8/16 both ways, the rows below the new image cleared; the
// full-size noise image is put back between iterations.
void BM_Reduce_All(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        bench::prepare_noise_image();
        state.ResumeTiming();
        reduce_all({8, 8});
    }
    set_bytes(state);
}
BENCHMARK(BM_Reduce_All)->Unit(benchmark::kMillisecond);

}  // namespace
