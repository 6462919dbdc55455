// The band loop on the 2048 x 16 000 noise image: Burkes and the three
// halftone screens written back into the store, and a Burkes print on each
// printer (the stream goes to /dev/null).
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>

#include "bench_image.h"
#include "curves/curves.h"
#include "platform/platform.h"
#include "print/bands.h"
#include "print/printer.h"
#include "print/printing.h"

namespace {

void prepare() {
    bench::prepare_noise_image(2048, 16000);
    std::iota(print_curve, print_curve + 256, 0);
    // The band loop polls the keyboard once per band; a headless run with
    // no input left would end after 1000 empty polls.
    std::string error;
    platform::add_script_text("idle 100000000\n", error);
}

void convert_in_store(benchmark::State& state, int method) {
    prepare();
    for (auto _ : state) {
        run_bands(method, BAND_TO_STORE);
        state.PauseTiming();
        bench::restore_noise_image();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 16000);
}

void print_job(benchmark::State& state, int printer_item, int resolution_item) {
    prepare();
    platform::set_printer_path("/dev/null");
    printer_settings = PrinterSettings{};
    choose_printer(printer_item);
    choose_resolution(resolution_item);
    for (auto _ : state) {
        prepare_band_dots(METHOD_BURKES);
        send_print_start();
        run_bands(METHOD_BURKES, BAND_TO_PRINTER);
        send_print_end();
        platform::printer_end_job();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2048 * 16000);
}

void BM_BurkesDither(benchmark::State& s) { convert_in_store(s, METHOD_BURKES); }
void BM_Halftone1(benchmark::State& s) { convert_in_store(s, METHOD_HALFTONE_1); }
void BM_Halftone2(benchmark::State& s) { convert_in_store(s, METHOD_HALFTONE_2); }
void BM_Halftone3(benchmark::State& s) { convert_in_store(s, METHOD_HALFTONE_3); }
void BM_PrintEpson(benchmark::State& s) { print_job(s, 1, 1); }
void BM_PrintLaserJet(benchmark::State& s) { print_job(s, 2, 4); }

}  // namespace

BENCHMARK(BM_BurkesDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Halftone3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintEpson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintLaserJet)->Unit(benchmark::kMillisecond);
