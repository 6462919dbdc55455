// What undo costs: Sharpen of the entire 2048 x 16 000 noise image through
// the operation table with undo off and on (on, the area's bytes are kept
// first), and the undo of that Sharpen (the kept bytes swapped back in).
#include <benchmark/benchmark.h>

#include <string>

#include "bench_image.h"
#include "commands/area_command.h"
#include "history/undo.h"
#include "ops/operations.h"
#include "platform/platform.h"

namespace {

constexpr size_t BUDGET = DEFAULT_UNDO_MB << 20;

void prepare() {
    bench::prepare_noise_image();
    // One idle line a run: a line is at most 10^8 polls.
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
}

void sharpen() { run_operation(OperationId::SHARPEN, work_area_rect(), StrengthSettings{}); }

// Each run starts from the noise with an empty history of the budget given.
template <size_t Budget>
void BM_SharpenUndo(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        state.PauseTiming();
        bench::restore_noise_image();
        history_reset(Budget);
        state.ResumeTiming();
        sharpen();
    }
    history_reset(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * bench::NOISE_WIDTH * bench::NOISE_DEPTH);
}

void BM_SharpenUndoOff(benchmark::State& s) { BM_SharpenUndo<0>(s); }
void BM_SharpenUndoOn(benchmark::State& s) { BM_SharpenUndo<BUDGET>(s); }

// Undo of the Sharpen just made; redo between runs brings it back.
void BM_UndoSharpen(benchmark::State& state) {
    prepare();
    history_reset(BUDGET);
    sharpen();
    for (auto _ : state) {
        benchmark::DoNotOptimize(undo_change());
        state.PauseTiming();
        redo_change();
        state.ResumeTiming();
    }
    history_reset(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * bench::NOISE_WIDTH * bench::NOISE_DEPTH);
}

}  // namespace

BENCHMARK(BM_SharpenUndoOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharpenUndoOn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSharpen)->Unit(benchmark::kMillisecond);
