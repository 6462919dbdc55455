// Black_White over the row store against a plain model of the 5 x 5 window
// (every window summed afresh, pixels outside the stored row or past the
// source rows reading 0), on random images and curves, for areas at every
// edge, in place and in preview mode, with 1 to 16 threads; and Esc with
// several threads keeping exactly the rows done before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "curves/curves.h"
#include "ops/filters.h"
#include "ops/parallel_rows.h"
#include "ops/rows_fixture.h"
#include "platform/platform_state.h"
#include "platform/threads.h"
#include "store/row_frame.h"

namespace {

struct Case {
    const char* name;
    int width, depth;
    // The area, its rows counted from the image's first row.
    uint16_t x, width_of_area;
    int y;
    uint32_t depth_of_area;
    bool preview;
};

// Widths are odd or end just short of the stride; depths span several of
// the parallel form's chunks.
const Case CASES[] = {
    {"whole image, odd width", 601, 700, 0, 601, 0, 700, false},
    {"area cut at the stored row's right edge", 601, 700, 590, 100, 10, 300, false},
    {"area from the top margin", 333, 500, 0, 600, -2, 200, false},
    {"area past the last stored row", 601, 700, 3, 77, 600, 5000, false},
    {"one column", 37, 640, 1, 1, 0, 640, false},
    {"whole image in preview mode", 601, 600, 0, 601, 0, 600, true},
    {"area past the source half in preview mode", 599, 600, 7, 500, 300, 5000, true},
};

int pixel(int x, int y) {
    const unsigned h = unsigned(x * 7919 + y * 104729 + 17) * 2654435761u;
    // White and black blotches beside noise, so whole windows of 255 occur.
    if ((x / 9 + y / 7) % 5 == 0) return 255;
    if ((x / 5 + y / 11) % 7 == 1) return 0;
    return int(h >> 24);
}

class BlackWhiteStore : public RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        // Images this small stay on one thread by the measured shares:
        // every thread count must take the pool's path here.
        set_row_work_share(1);
        std::copy(avg_curve, avg_curve + 256, saved_avg_);
        std::copy(thr_curve, thr_curve + 256, saved_thr_);
    }
    void TearDown() override {
        set_row_work_share(0);
        platform::set_thread_count(0);
        std::copy(saved_avg_, saved_avg_ + 256, avg_curve);
        std::copy(saved_thr_, saved_thr_ + 256, thr_curve);
        RowsFixture::TearDown();
    }

    void prepare(const Case& c) {
        input("idle 100000000\n");
        put_image(c.width, c.depth, pixel);
        if (c.preview) preview_on();
    }

    StoreRect area(const Case& c) const {
        return {c.x, c.width_of_area, uint32_t(int(store_layout.top_row) + c.y), c.depth_of_area};
    }

    // The whole store as the model says Black_White leaves it, only the
    // first rows_done rows of the area filtered when it is given.
    static Rows model(const StoreRect& a, uint32_t rows_done = 0) {
        const OperationRows op = operation_rows();
        Rows store = rows(0, store_layout.store_rows);
        // The window filters blacken the two margin rows above the image.
        for (uint32_t r = 0; r < 2; ++r)
            for (uint32_t x = 0; x < store.stride; ++x) store.at(x, r) = 255;
        const Rows source = store;
        auto at = [&](int x, int r) {
            if (x < 0 || x >= int(source.stride) || r >= int(op.source_end)) return 0;
            return int(source.at(uint32_t(x), uint32_t(r)));
        };
        const uint32_t first = std::max<uint32_t>(a.y, 2);
        uint32_t end = std::min<uint32_t>(a.y + a.depth, op.source_end);
        if (rows_done) end = std::min(end, first + rows_done);
        const int right = std::min<int>(a.x + a.width, int(source.stride));
        for (uint32_t r = first; r < end; ++r)
            for (int x = a.x; x < right; ++x) {
                int sum = 0;
                for (int i = -2; i <= 2; ++i)
                    for (int k = -2; k <= 2; ++k) sum += at(x + k, int(r) + i);
                store.at(uint32_t(x), r + op.result_offset) =
                    black_white_decision(uint16_t(sum), uint8_t(at(x, int(r))));
            }
        return store;
    }

    void expect_model(const Case& c, const Rows& want, unsigned threads) {
        const Rows got = rows(0, store_layout.store_rows);
        for (uint32_t r = 0; r < store_layout.store_rows; ++r)
            for (uint32_t x = 0; x < got.stride; ++x)
                ASSERT_EQ(got.at(x, r), want.at(x, r))
                    << c.name << " with " << threads << " threads: column " << x << ", row " << r;
    }

    uint8_t saved_avg_[256], saved_thr_[256];
};

void random_curves(std::mt19937& rng) {
    for (int k = 0; k < 256; ++k) avg_curve[k] = uint8_t(rng()), thr_curve[k] = uint8_t(rng());
}

TEST_F(BlackWhiteStore, EveryAreaMatchesTheModelWithAnyNumberOfThreads) {
    std::mt19937 rng(19);
    for (const Case& c : CASES) {
        random_curves(rng);
        prepare(c);
        const Rows want = model(area(c));
        for (unsigned threads : {1u, 2u, 3u, 5u, 8u, 16u}) {
            prepare(c);
            platform::set_thread_count(threads);
            const OperationResult result = black_white_area(area(c), {});
            EXPECT_FALSE(result.stopped);
            expect_model(c, want, threads);
        }
    }
}

// Identity, falling and stepped curves, the same bytes from every thread
// count from 1 to 16.
TEST_F(BlackWhiteStore, TheSameBytesFromOneToSixteenThreads) {
    const Case& c = CASES[0];
    for (int curve = 0; curve < 3; ++curve) {
        for (int k = 0; k < 256; ++k) {
            avg_curve[k] = uint8_t(curve == 0 ? k : curve == 1 ? 255 - k : (k / 64) * 85);
            thr_curve[k] = uint8_t(curve == 2 ? 255 - k : k);
        }
        prepare(c);
        const Rows want = model(area(c));
        for (unsigned threads = 1; threads <= 16; ++threads) {
            prepare(c);
            platform::set_thread_count(threads);
            black_white_area(area(c), {});
            expect_model(c, want, threads);
        }
    }
}

// Esc after some rows, with the rows computed ahead on other threads: the
// rows before it written, none after it, in place and in preview mode.
TEST_F(BlackWhiteStore, EscKeepsExactlyTheRowsDoneWithThreads) {
    std::mt19937 rng(5);
    random_curves(rng);
    for (const Case& c : {CASES[0], CASES[5]})
        for (unsigned threads : {1u, 4u, 16u})
            for (int polls : {1, 127, 128, 129, 300}) {
                prepare(c);
                const StoreRect a = area(c);
                const Rows want = model(a, uint32_t(polls));
                platform::set_thread_count(threads);
                input("idle " + std::to_string(polls) + "\nkey Esc\nidle 100000000\n");
                const OperationResult result = black_white_area(a, {});
                EXPECT_TRUE(result.stopped) << c.name << " after " << polls;
                EXPECT_EQ(result.rows_done, uint32_t(polls)) << c.name << " after " << polls;
                expect_model(c, want, threads);
            }
}

}  // namespace
