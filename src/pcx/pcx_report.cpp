/*
 * Forwards progress calls to one shared set of hooks, which each new report replaces whole, null
 * fields included.
 */
#include "pcx/pcx_report.h"

namespace {
PcxReport hooks;
}  // namespace

void set_pcx_report(const PcxReport& report) { hooks = report; }

void pcx_progress(uint32_t done, uint32_t total) {
    // A total of 100 gives a step of 12; a total below 8 gives 0.
    if (hooks.progress) hooks.progress(done, total, static_cast<uint32_t>(total >> PCX_PROGRESS_SHIFT));
}

void pcx_saving(bool on) {
    if (hooks.saving) hooks.saving(on);
}

void pcx_rows_read() {
    if (hooks.rows_read) hooks.rows_read();
}
