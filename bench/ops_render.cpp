// A full redraw of the image window, scrolled into the noise image.
#include <benchmark/benchmark.h>

#include "bench_image.h"
#include "core/state.h"
#include "display/render.h"
#include "store/layout.h"
#include "ui/screen.h"
#include "view/view_layout.h"

namespace {

void BM_redraw(benchmark::State& state) {
    bench::prepare_noise_image();
    image_view.scroll_x = 700;
    image_view.scroll_y = 900;
    shell.layout_dirty = 0;
    for (auto _ : state) {
        shell.image_dirty = 1;
        redraw_view();
    }
    image_view.scroll_x = 0;
    image_view.scroll_y = store_layout.top_row;
}
BENCHMARK(BM_redraw)->Unit(benchmark::kMicrosecond);

}  // namespace
