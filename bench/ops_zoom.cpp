// Redrawing the Display menu's panels inside the process: the block around a
// point of the 2048 x 16 000 image read from the store and drawn, as the
// views do on every move of the pointer. 2x draws the most cells (127 x 191),
// 16x the grid; the data view adds its hexadecimal table.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_image.h"
#include "core/state.h"
#include "display/zoom_draw.h"
#include "store/row_store.h"

namespace {

// The block centred on image (1024, 8000), read into the scratch buffer with
// rows one byte longer than the columns shown.
void read_block(uint16_t columns, uint16_t rows) {
    const size_t stride = size_t(columns) + 1;
    const uint32_t first_row = 2 + 8000 - rows / 2;
    const uint16_t first_column = uint16_t(1024 - columns / 2);
    for (uint16_t i = 0; i < rows; ++i)
        store_read_row(buffers.scratch_buffer + i * stride, columns, first_row + i, first_column);
}

void BM_ZoomInRedraw(benchmark::State& state) {
    bench::prepare_noise_image(2048, 16000);
    const int f = int(state.range(0));
    const ZoomGeometry g = zoom_geometry(f);
    const PanelPlace p = panel_place(ZOOM_PANEL, PANEL_RIGHT);
    for (auto _ : state) {
        read_block(g.columns, g.rows);
        draw_magnified(buffers.scratch_buffer, g.rows, p.draw_x + g.grid_offset,
                       68 + g.grid_offset, f, g.columns);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomInRedraw)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_DataViewRedraw(benchmark::State& state) {
    bench::prepare_noise_image(2048, 16000);
    const PanelPlace p = panel_place(DATA_PANEL, PANEL_RIGHT);
    for (auto _ : state) {
        read_block(DATA_COLUMNS, DATA_ROWS);
        draw_data_table(buffers.scratch_buffer, DATA_ROWS, DATA_COLUMNS, p.draw_x, 68,
                        DATA_CELL_WIDTH, DATA_CELL_HEIGHT);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DataViewRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
