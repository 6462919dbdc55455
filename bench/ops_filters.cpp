// The neighbourhood and spot filters over the whole 2048 x 16 000 noise
// image, in place, each through the same frame as a run of the program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_image.h"
#include "core/state.h"
#include "curves/curves.h"
#include "commands/area_command.h"
#include "ops/filters.h"
#include "ops/spots.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t WIDTH = 2048, DEPTH = 16000;

// The filters poll the keyboard once per row; an input script that does
// not run out keeps the headless platform from taking the silence as the
// end. One idle line is at most 10^8 polls, which repetitions of all the
// filters pass: each run of a benchmark adds one.
void prepare() {
    bench::prepare_noise_image(WIDTH, DEPTH);
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
    static const bool ready = [] {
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

// Each filter at the strength and settings the menus start with.
void sharpen() { sharpen_area(work_area_rect(), {}); }
void blur() { blur_area(work_area_rect(), {}); }
void user() {
    UserFilterSettings s;
    for (int i = 0; i < 9; ++i) s.kernel[i] = user_filter.values[i];
    user_filter_area(work_area_rect(), s);
}
void average() { average_area(work_area_rect(), {}); }
void black_white() { black_white_area(work_area_rect(), {}); }
void gradient() { gradient_area(work_area_rect(), {GRADIENT_PLAIN}); }
void gradient_cell() { gradient_area(work_area_rect(), {GRADIENT_CELL}); }
void gradient_threshold_run() { gradient_area(work_area_rect(), {GRADIENT_BW_THRESHOLD}); }
void spot_remove() { spot_remove_area(work_area_rect(), {remove_pattern_2}); }
void spot_fill() { spot_fill_area(work_area_rect(), {fill_pattern_2}); }

void BM_Sharpen(benchmark::State& s) { run_filter<sharpen>(s); }
void BM_Blur(benchmark::State& s) { run_filter<blur>(s); }
void BM_UserFilter(benchmark::State& s) { run_filter<user>(s); }
void BM_Average(benchmark::State& s) { run_filter<average>(s); }
void BM_BlackWhite(benchmark::State& s) { run_filter<black_white>(s); }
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
