// The point operations and the histogram over the entire 2048 x 16 000 noise
// image, in place.
#include <benchmark/benchmark.h>

#include <string>

#include "analysis/histogram_tables.h"
#include "bench_image.h"
#include "core/state.h"
#include "curves/curves.h"
#include "commands/area_command.h"
#include "display/selection.h"
#include "ops/point_ops.h"
#include "platform/platform.h"

namespace {

// The operations poll the keys once per row; a headless run whose input is
// used up would end after 1000 polls with nothing delivered. An idle line
// is at most 10^8 polls, which many repetitions pass: each run adds one.
void answer_key_polls() {
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
}

void run_point(benchmark::State& state, uint16_t operation) {
    bench::prepare_noise_image();
    answer_key_polls();
    // The curve falls from 255 to 128, with neighbouring inputs sharing an output: 0 and 1 give
    // 255, 254 and 255 give 128.
    for (int i = 0; i < 256; ++i) remap_curve[i] = uint8_t(255 - i / 2);
    PointSettings settings;
    settings.operation = operation;
    // For a pixel of 0xC8, AND with 0xF0 leaves 0xC0 and OR with 0x0C gives 0xCC.
    settings.value = operation == POINT_BIT_AND ? 0xF0 : operation == POINT_BIT_OR ? 0x0C : 77;
    settings.table = remap_curve;
    for (auto _ : state) {
        point_area(work_area_rect(), settings);
        // The operation overwrites its input, so the noise is put back before the next pass, off
        // the clock. Otherwise later passes would time already changed pixels; a second AND with
        // the same mask, for one, changes nothing.
        state.PauseTiming();
        bench::restore_noise_image();
        state.ResumeTiming();
    }
}

void BM_Negative(benchmark::State& state) { run_point(state, POINT_NEGATIVE); }
void BM_Insert(benchmark::State& state) { run_point(state, POINT_INSERT); }
void BM_BitAND(benchmark::State& state) { run_point(state, POINT_BIT_AND); }
void BM_BitOR(benchmark::State& state) { run_point(state, POINT_BIT_OR); }
void BM_RemapGray(benchmark::State& state) { run_point(state, POINT_REMAP_GRAY); }

void BM_Equalize(benchmark::State& state) {
    bench::prepare_noise_image();
    answer_key_polls();
    for (auto _ : state) {
        equalize_area(work_area_rect(), {});
        // Without the restore, the next pass would equalize an already equalized image.
        state.PauseTiming();
        bench::restore_noise_image();
        state.ResumeTiming();
    }
}

void BM_Histogram(benchmark::State& state) {
    bench::prepare_noise_image();
    const WorkArea& a = work_area;
    // Counting only reads the image, so nothing is restored between passes. The result, the
    // largest count of any gray value, is handed to DoNotOptimize so that the call counts as used.
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_histogram(a.area_x, a.area_width,
                                                   a.area_y, a.area_depth));
}

}  // namespace

// The unit affects only how times are reported, not how many iterations run.
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitAND)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitOR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equalize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);
