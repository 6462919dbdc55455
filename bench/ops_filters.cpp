// The neighbourhood and spot filters over the whole 2048 x 16 000 noise
// image, in place, each through the same frame as a run of the program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_image.h"
#include "core/state.h"
#include "curves/curves.h"
#include "display/selection.h"
#include "ops/filters.h"
#include "ops/spots.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t WIDTH = 2048, DEPTH = 16000;

// The filters poll the keyboard once per row; an input script that never
// ends keeps the headless platform from taking the silence as the end.
void prepare() {
    bench::prepare_noise_image(WIDTH, DEPTH);
    static const bool ready = [] {
        std::string error;
        platform::add_script_text("idle 100000000\n", error);
        for (int k = 0; k < 256; ++k) avg_curve[k] = thr_curve[k] = uint8_t(k);
        const int16_t kernel[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
        for (int i = 0; i < 9; ++i) user_filter.values[i] = kernel[i];
        return true;
    }();
    (void)ready;
}

template <void (*Run)()>
void run_filter(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        Run();
        state.PauseTiming();
        bench::restore_noise_image();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * WIDTH * DEPTH);
}

void gradient() { gradient_variant = 1; gradient_area(); }
void gradient_cell() { gradient_variant = 2; gradient_area(); }
void gradient_threshold_run() { gradient_variant = 3; gradient_area(); }
void spot_remove() { remove_pattern = &remove_pattern_2; spot_remove_area(); }
void spot_fill() { fill_pattern = &fill_pattern_2; spot_fill_area(); }

void BM_Sharpen(benchmark::State& s) { run_filter<sharpen_area>(s); }
void BM_Blur(benchmark::State& s) { run_filter<blur_area>(s); }
void BM_UserFilter(benchmark::State& s) { run_filter<user_filter_area>(s); }
void BM_Average(benchmark::State& s) { run_filter<average_area>(s); }
void BM_BlackWhite(benchmark::State& s) { run_filter<black_white_area>(s); }
void BM_Gradient(benchmark::State& s) { run_filter<gradient>(s); }
void BM_GradientCell(benchmark::State& s) { run_filter<gradient_cell>(s); }
void BM_GradientThreshold(benchmark::State& s) { run_filter<gradient_threshold_run>(s); }
void BM_SpotRemove(benchmark::State& s) { run_filter<spot_remove>(s); }
void BM_SpotFill(benchmark::State& s) { run_filter<spot_fill>(s); }

}  // namespace

BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlackWhite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GradientThreshold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotFill)->Unit(benchmark::kMillisecond);
