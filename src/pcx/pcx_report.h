// How the image readers and writers tell their caller how far they are. The
// codecs draw nothing themselves: a caller that shows progress sets the hooks
// before it reads or writes; with none set, the work runs silently.
#pragma once

#include <cstdint>

// Callers pass total >> PCX_PROGRESS_SHIFT as the step of a progress call.
constexpr int PCX_PROGRESS_SHIFT = 3;

struct PcxReport {
    // Row done of total has been read or written; step as above.
    void (*progress)(uint32_t done, uint32_t total, uint32_t step) = nullptr;
    // The writer starts (true) or stops (false) writing a file.
    void (*saving)(bool on) = nullptr;
    // Every row of an image has been read.
    void (*rows_read)() = nullptr;
};

void set_pcx_report(const PcxReport& report);

// The hooks, each a no-op when unset.
void pcx_progress(uint32_t done, uint32_t total);
void pcx_saving(bool on);
void pcx_rows_read();
