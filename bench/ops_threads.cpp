// The whole-image operations on 1 .. 15 threads: the 2048 x 16 000 noise
// image (in place) and two small images, where the default (argument 0:
// the threads the work is found worth) must be no slower than one thread.
// Arguments: width, depth, threads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_image.h"
#include "commands/area_command.h"
#include "core/state.h"
#include "curves/curves.h"
#include "ops/filters.h"
#include "ops/geometry.h"
#include "ops/point_ops.h"
#include "ops/resize.h"
#include "ops/spots.h"
#include "platform/platform.h"
#include "platform/threads.h"
#include "store/layout.h"
#include "store/row_store.h"

namespace {

// Every run polls the keys once a row: give each benchmark its own idle
// input, so that a fast one does not use up the next one's.
// The image's rows as prepared, put back between runs in one move.
std::vector<uint8_t> original;

uint32_t image_bytes() { return uint32_t(store_layout.image_depth) * store_layout.row_stride; }

void restore() { store_write_row(original.data(), image_bytes(), store_layout.top_row, 0); }

void prepare(benchmark::State& state) {
    bench::prepare_noise_image(uint16_t(state.range(0)), uint16_t(state.range(1)));
    original.resize(image_bytes());
    store_read_row(original.data(), image_bytes(), store_layout.top_row, 0);
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
    for (int k = 0; k < 256; ++k) {
        avg_curve[k] = thr_curve[k] = uint8_t(k);
        remap_curve[k] = uint8_t(255 - k / 2);
    }
    platform::set_thread_count(unsigned(state.range(2)));
}

void finish(benchmark::State& state) {
    platform::set_thread_count(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1));
}

template <void (*Run)()>
void changing(benchmark::State& state) {
    prepare(state);
    for (auto _ : state) {
        Run();
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
    finish(state);
}

// Rotate, Mirror and the copies cost the same whatever the pixels.
template <void (*Run)()>
void moving(benchmark::State& state) {
    prepare(state);
    for (auto _ : state) Run();
    finish(state);
}

void negative() {
    PointSettings s;
    s.operation = POINT_NEGATIVE;
    point_area(work_area_rect(), s);
}
void remap() {
    PointSettings s;
    s.operation = POINT_REMAP_GRAY;
    s.table = remap_curve;
    point_area(work_area_rect(), s);
}
void mirror() { mirror_area(work_area_rect(), {}); }
void rotate() { rotate_area(work_area_rect(), {}); }
// The top half XORed onto the bottom half.
void copy_half() {
    StoreRect a = work_area_rect();
    a.depth /= 2;
    copy_area(a, {a.x, a.y + a.depth, COMBINE_XOR});
}
void sharpen() { sharpen_area(work_area_rect(), {}); }
// Both passes, the image's size put back after each run.
void reduce_all_half() {
    const uint32_t width = store_layout.image_width, depth = store_layout.image_depth;
    reduce_all({8, 8});
    store_layout.image_width = width;
    store_layout.image_depth = depth;
}
void black_white() { black_white_area(work_area_rect(), {}); }
void spot_remove() { spot_remove_area(work_area_rect(), {remove_pattern_2}); }

void BM_ThreadsNegative(benchmark::State& s) { changing<negative>(s); }
void BM_ThreadsRemapGray(benchmark::State& s) { changing<remap>(s); }
void BM_ThreadsMirror(benchmark::State& s) { moving<mirror>(s); }
void BM_ThreadsRotate(benchmark::State& s) { moving<rotate>(s); }
void BM_ThreadsXorCopy(benchmark::State& s) { moving<copy_half>(s); }
void BM_ThreadsSharpen(benchmark::State& s) { changing<sharpen>(s); }
void BM_ThreadsBlackWhite(benchmark::State& s) { changing<black_white>(s); }
void BM_ThreadsSpotRemove(benchmark::State& s) { changing<spot_remove>(s); }
void BM_ThreadsReduceAll(benchmark::State& s) { changing<reduce_all_half>(s); }

// The large image on 1, 2, 4, 8 and 15 threads and the default; the small
// ones on one thread and the default.
void sizes(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, 4, 8, 15, 0}) b->Args({bench::NOISE_WIDTH, bench::NOISE_DEPTH, t});
    for (int t : {1, 0}) {
        b->Args({640, 480, t});
        b->Args({2048, 1024, t});
        b->Args({2048, 4096, t});
    }
    b->ArgNames({"w", "d", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace

BENCHMARK(BM_ThreadsNegative)->Apply(sizes);
BENCHMARK(BM_ThreadsRemapGray)->Apply(sizes);
BENCHMARK(BM_ThreadsMirror)->Apply(sizes);
BENCHMARK(BM_ThreadsRotate)->Apply(sizes);
BENCHMARK(BM_ThreadsXorCopy)->Apply(sizes);
BENCHMARK(BM_ThreadsSharpen)->Apply(sizes);
BENCHMARK(BM_ThreadsBlackWhite)->Apply(sizes);
BENCHMARK(BM_ThreadsSpotRemove)->Apply(sizes);
BENCHMARK(BM_ThreadsReduceAll)->Apply(sizes);
