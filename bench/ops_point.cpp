// The point operations and the histogram over the entire 2048 x 16 000 noise
// image, in place.
#include <benchmark/benchmark.h>

#include "analysis/histogram_tables.h"
#include "bench_image.h"
#include "core/state.h"
#include "curves/curves.h"
#include "display/selection.h"
#include "ops/point_ops.h"

namespace {

void run_point(benchmark::State& state, uint16_t operation) {
    bench::prepare_noise_image();
    for (int i = 0; i < 256; ++i) remap_curve[i] = uint8_t(255 - i / 2);
    and_mask = 0xF0;
    or_mask = 0x0C;
    insert_value = 77;
    for (auto _ : state) {
        edit_operation = operation;
        point_area_operation();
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
    for (auto _ : state) {
        equalize_area_operation();
        state.PauseTiming();
        bench::restore_noise_image();
        state.ResumeTiming();
    }
}

void BM_Histogram(benchmark::State& state) {
    bench::prepare_noise_image();
    const WorkArea& a = work_area;
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_histogram(buffers.row_buffer_a, a.area_x, a.area_width,
                                                   a.area_y, a.area_depth));
}

}  // namespace

BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitAND)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BitOR)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemapGray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equalize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Histogram)->Unit(benchmark::kMillisecond);
