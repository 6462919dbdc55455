// The histogram of an area and its tables: counts, the equalization table
// and the plot heights, on small images in the store.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "view/view_layout.h"
#include "analysis/histogram_tables.h"
#include "display/screen_fixture.h"
#include "core/state.h"
#include "platform/threads.h"
#include "store/row_store.h"

namespace {

class Histogram : public ScreenFixture {
protected:
    uint32_t whole_image() {
        return compute_histogram(0, store_layout.image_width,
                                 store_layout.top_row, store_layout.image_depth);
    }
    // The area's counts, a pixel at a time from the store.
    static std::vector<uint32_t> plain_counts(uint32_t x, uint32_t width, uint32_t top,
                                              uint32_t depth) {
        std::vector<uint32_t> counts(256);
        std::vector<uint8_t> row(store_layout.row_stride);
        for (uint32_t r = top; r < top + depth; ++r) {
            store_read_row(row.data(), store_layout.row_stride, r, 0);
            for (uint32_t c = x; c < x + width; ++c) ++counts[row[c]];
        }
        return counts;
    }
};

TEST_F(Histogram, SingleValueAreas) {
    struct Case {
        int width, depth, value;
    };
    // The last case holds more pixels than 16 bits can count.
    const Case cases[] = {{37, 23, 0}, {37, 23, 200}, {5, 1, 255}, {600, 120, 77}};
    for (const Case& c : cases) {
        store_image(c.width, c.depth, [&](int, int) { return c.value; });
        const uint32_t total = uint32_t(c.width) * uint32_t(c.depth);
        EXPECT_EQ(whole_image(), total) << c.value;
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(histogram.counts[v], v == c.value ? total : 0u) << v;
            ASSERT_EQ(histogram.equalize_table[v], v < c.value ? 0 : 255) << v;
            if (v != c.value) {
                ASSERT_EQ(histogram.plot_table[v], 0) << v;
            }
        }
        EXPECT_GE(histogram.plot_table[c.value], 254);
    }
}

TEST_F(Histogram, EvenSpreadGivesTheLinearTable) {
    // 256 x 3: each value three times.
    store_image(256, 3, [](int x, int) { return x; });
    EXPECT_EQ(whole_image(), 3u);
    for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(histogram.counts[v], 3u);
        ASSERT_EQ(histogram.equalize_table[v], int(double(v + 1) / 256.0 * 255.0)) << v;
        ASSERT_GE(histogram.plot_table[v], 254);
    }
}

TEST_F(Histogram, CountsExactlyTheAreaAndScalesByTheLargestCount) {
    // Columns 0..9 hold 10, columns 10..19 hold 20 on rows 0..3, 30 below.
    store_image(20, 8, [](int x, int y) { return x < 10 ? 10 : y < 4 ? 20 : 30; });
    // Columns 5..14 of image rows 2..5: 10 x 4 pixels.
    EXPECT_EQ(compute_histogram(5, 10, uint16_t(store_layout.top_row + 2), 4),
              20u);
    EXPECT_EQ(histogram.counts[10], 20u);
    EXPECT_EQ(histogram.counts[20], 10u);
    EXPECT_EQ(histogram.counts[30], 10u);
    EXPECT_EQ(histogram.equalize_table[9], 0);
    EXPECT_EQ(histogram.equalize_table[10], 127);  // 20 / 40 of 255
    EXPECT_EQ(histogram.equalize_table[20], 191);  // 30 / 40
    EXPECT_EQ(histogram.equalize_table[29], 191);
    EXPECT_EQ(histogram.equalize_table[30], 255);
    EXPECT_GE(histogram.plot_table[10], 254);
    EXPECT_EQ(histogram.plot_table[20], 127);
}

// An area with no pixels leaves every table zero; nothing is divided by 0.
TEST_F(Histogram, EmptyAreaLeavesTheTablesZero) {
    store_image(37, 23, [](int x, int y) { return x + y; });
    struct Case {
        uint16_t width, depth;
    };
    for (const Case c : {Case{0, 23}, Case{37, 0}, Case{0, 0}}) {
        whole_image();  // tables filled by an earlier histogram
        EXPECT_EQ(compute_histogram(0, c.width, store_layout.top_row, c.depth),
                  0u);
        for (int v = 0; v < 256; ++v) {
            ASSERT_EQ(histogram.counts[v], 0u);
            ASSERT_EQ(histogram.equalize_table[v], 0);
            ASSERT_EQ(histogram.plot_table[v], 0);
        }
    }
}

// Columns past the stored row, and in preview mode rows of the result half,
// belong to no area.
TEST_F(Histogram, AreaIsHeldToTheStoredRowsAndItsHalf) {
    store_image(600, 10, [](int, int) { return 5; });
    EXPECT_EQ(compute_histogram(590, 100, store_layout.top_row, 1), 10u);
    store_layout.preview_mode = 1;
    apply_layout();
    ASSERT_EQ(store_layout.preview_mode, 1);
    const uint32_t half = store_layout.result_offset;
    // Mark the result half so that a read of it would show.
    std::vector<uint8_t> row(store_layout.row_stride, 99);
    store_write_row(row.data(), store_layout.row_stride, half, 0);
    EXPECT_EQ(compute_histogram(0, 10, uint16_t(half - 2), 5), 20u);
    EXPECT_EQ(histogram.counts[99], 0u);
    EXPECT_EQ(histogram.counts[0], 20u);
}

// Rows are counted in bands on several threads: the counts must be those of
// a plain count, for any number of threads, over areas that end inside a
// band.
TEST_F(Histogram, CountsAreTheSameWhateverTheNumberOfThreads) {
    std::mt19937 rng(19);
    store_image(601, 700, [&](int x, int y) { return (x * 7 + y * 3 + int(rng() % 5)) & 0xFF; });
    struct Area {
        uint16_t x, width, y, depth;
    };
    const Area areas[] = {{0, 601, 0, 700}, {3, 17, 5, 513}, {100, 1, 255, 2}, {0, 601, 699, 1}};
    for (const Area& a : areas) {
        const uint16_t top = uint16_t(store_layout.top_row + a.y);
        const std::vector<uint32_t> expected = plain_counts(a.x, a.width, top, a.depth);
        for (unsigned threads : {1u, 2u, 7u, 16u}) {
            SCOPED_TRACE(std::to_string(a.y) + "+" + std::to_string(a.depth) + ", " +
                         std::to_string(threads) + " threads");
            platform::set_thread_count(threads);
            EXPECT_GT(compute_histogram(a.x, a.width, top, a.depth), 0u);
            for (int v = 0; v < 256; ++v) ASSERT_EQ(histogram.counts[v], expected[v]) << v;
        }
        platform::set_thread_count(0);
    }
}

struct WideHistogram : Histogram {
    WideHistogram() { store_memory_kb = 8192; }
};

// A wide image's rows, few and long, shared out among the threads: the
// counts are still those of a plain count.
TEST_F(WideHistogram, CountsAWideImage) {
    std::mt19937 rng(27);
    store_image(30000, 250, [&](int x, int y) { return (x * 5 + y + int(rng() % 7)) & 0xFF; });
    struct Area {
        uint32_t x, width, y, depth;
    };
    const Area areas[] = {{0, 30000, 0, 250}, {7, 29000, 10, 200}};
    for (const Area& a : areas) {
        const uint32_t top = store_layout.top_row + a.y;
        const std::vector<uint32_t> expected = plain_counts(a.x, a.width, top, a.depth);
        for (unsigned threads : {1u, 5u, 16u}) {
            SCOPED_TRACE(std::to_string(a.x) + "+" + std::to_string(a.width) + ", " +
                         std::to_string(threads) + " threads");
            platform::set_thread_count(threads);
            EXPECT_GT(compute_histogram(a.x, a.width, top, a.depth), 0u);
            for (int v = 0; v < 256; ++v) ASSERT_EQ(histogram.counts[v], expected[v]) << v;
        }
        platform::set_thread_count(0);
    }
}

}  // namespace
