// Counting an area's gray values and the tables made from the counts.
#include "analysis/histogram_tables.h"

#include <bit>
#include <cstring>

#include "ui/messages.h"
#include "store/row_frame.h"

HistogramTables histogram;

namespace {

// Four counters per value, summed at the end: successive equal pixels then
// add to different counters and do not wait on each other. The pixels are
// read eight at a time into a register: read one by one, each byte load
// came after the counter stores before it, and the four tables of counters
// span every address within a 4 KB page, so the processor held each load
// back for a store it could not yet tell apart from it.
void count_row(const uint8_t* row, uint32_t first, uint32_t end, uint32_t (*lanes)[256]) {
    uint32_t c = first;
    for (; c + 8 <= end; c += 8) {
        uint64_t w;
        std::memcpy(&w, row + c, sizeof w);
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
        ++lanes[0][w & 0xFF];
        ++lanes[1][(w >> 8) & 0xFF];
        ++lanes[2][(w >> 16) & 0xFF];
        ++lanes[3][(w >> 24) & 0xFF];
        ++lanes[0][(w >> 32) & 0xFF];
        ++lanes[1][(w >> 40) & 0xFF];
        ++lanes[2][(w >> 48) & 0xFF];
        ++lanes[3][w >> 56];
    }
    for (; c < end; ++c) ++lanes[0][row[c]];
}

}  // namespace

uint32_t fill_histogram_tables(uint32_t total) {
    uint32_t max = 0;
    for (uint32_t n : histogram.counts)
        if (n > max) max = n;
    if (total == 0 || max == 0) {
        std::memset(histogram.equalize_table, 0, sizeof histogram.equalize_table);
        std::memset(histogram.plot_table, 0, sizeof histogram.plot_table);
        return max;
    }
    uint64_t cum = 0;
    for (int v = 0; v < 256; ++v) {
        cum += histogram.counts[v];
        const double share = double(cum) / double(total);
        const double scaled = share * 255.0;
        histogram.equalize_table[v] = scaled >= 255.0 ? 255 : uint8_t(scaled);
    }
    const float scale = float(255.0 / double(max));
    for (int v = 0; v < 256; ++v) {
        const double height = double(histogram.counts[v]) * double(scale);
        histogram.plot_table[v] = height >= 255.0 ? 255 : uint8_t(height);
    }
    return max;
}

uint32_t compute_histogram(uint8_t* buffer, uint16_t x, uint16_t width, uint16_t y,
                           uint16_t depth) {
    // The area's own half only, and no Esc: the count runs to its end.
    const OperationRows source = operation_rows();
    const uint32_t first = x < source.stride ? x : source.stride;
    const uint32_t end = first + columns_inside(source, x, width);
    const uint32_t row_end = y + rows_inside(source, y, depth);

    static uint32_t lanes[4][256];
    std::memset(lanes, 0, sizeof lanes);
    for (uint32_t r = y; r < row_end; ++r) {
        show_progress(uint16_t(r - y), depth, uint16_t(depth >> PROGRESS_SHIFT));
        read_source_rows(source, buffer, r, 1);
        count_row(buffer, first, end, lanes);
    }
    for (int v = 0; v < 256; ++v)
        histogram.counts[v] = lanes[0][v] + lanes[1][v] + lanes[2][v] + lanes[3][v];
    const uint32_t rows = row_end > y ? row_end - y : 0;
    return fill_histogram_tables((end - first) * rows);
}
