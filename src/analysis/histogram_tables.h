// The histogram of an area and the two tables made from it: the column
// heights of its plot and the equalization table.
#pragma once

#include <cstddef>
#include <cstdint>

struct HistogramTables {
    uint32_t counts[256] = {};
    uint8_t plot_table[256] = {};  // the column heights of its plot
    // The cumulative distribution scaled to 0..255: what Equalize makes of p.
    uint8_t equalize_table[256] = {};
    void reset() { *this = HistogramTables{}; }
};
extern HistogramTables histogram;

// Counts the area (columns x .. x + width - 1 of store rows y .. y + depth
// - 1), fills the three tables and returns the largest count. Columns past
// the row stride and rows outside the half of the store being read are not
// part of any area.
uint32_t compute_histogram(uint32_t x, uint32_t width, uint32_t y, uint32_t depth);

// From histogram.counts and the number of pixels counted: the equalization
// and plot tables, and the largest count. With no pixels both stay zero.
uint32_t fill_histogram_tables(uint32_t total);
