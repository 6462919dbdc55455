// The operations on the pool give the bytes and the result of the one-thread
// run: every kind, on odd areas and the whole image, in place and in preview
// mode, on 2, 3, 7 and 16 threads, and when Esc stops them part-way. The
// share that makes a thread worth its wake-up is set to one byte, so that
// these small images take the pool's path, in chunks of a row or two.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "curves/curves.h"
#include "ops/operations.h"
#include "ops/parallel_rows.h"
#include "ops/rows_fixture.h"
#include "platform/threads.h"
#include "ui/input.h"

namespace {

constexpr int WIDTH = 61, DEPTH = 120;

struct OpCase {
    const char* name;
    OperationId id;
    OperationSettings settings;
};

UserFilterSettings user_settings() {
    UserFilterSettings s;
    const int16_t k[9] = {1, -2, 3, 0, 5, -1, 2, 1, -3};
    for (int i = 0; i < 9; ++i) s.kernel[i] = k[i];
    s.strength = 4;
    return s;
}

PointSettings valued(uint8_t v) {
    PointSettings s;
    s.value = v;
    return s;
}

// Every operation whose rows the pool runs, the copies in each row shape:
// apart, onto their own rows, and overlapping (which stays on one thread).
const std::vector<OpCase>& op_cases() {
    static const std::vector<OpCase> cases = {
        {"Negative", OperationId::NEGATIVE, NoSettings{}},
        {"Remap_Gray", OperationId::REMAP_GRAY, NoSettings{}},
        {"Insert", OperationId::INSERT, valued(77)},
        {"BitAND", OperationId::BIT_AND, valued(0xA5)},
        {"BitOR", OperationId::BIT_OR, valued(0x18)},
        {"Equalize", OperationId::EQUALIZE, NoSettings{}},
        {"Sharpen", OperationId::SHARPEN, StrengthSettings{3}},
        {"Blur", OperationId::BLUR, StrengthSettings{15}},
        {"Black_White", OperationId::BLACK_WHITE, BlackWhiteSettings{}},
        {"SpotRemove", OperationId::SPOTREMOVE, SpotRemoveSettings{remove_pattern_2}},
        {"SpotFill", OperationId::SPOTFILL, SpotFillSettings{fill_pattern_2}},
        {"Average", OperationId::AVERAGE, NoSettings{}},
        {"Edge", OperationId::EDGE, GradientSettings{GRADIENT_PLAIN, 32}},
        {"Edge_Threshold", OperationId::EDGE, GradientSettings{GRADIENT_BW_THRESHOLD, 40}},
        {"User_Filter", OperationId::USER_FILTER, user_settings()},
        {"Rotate", OperationId::ROTATE, NoSettings{}},
        {"Mirror", OperationId::MIRROR, NoSettings{}},
        {"Copy_apart", OperationId::COPY, CopySettings{11, 70, COMBINE_COPY}},
        {"XORCopy_apart_above", OperationId::XOR_COPY, CopySettings{0, 3, COMBINE_XOR}},
        {"ANDCopy_own_rows", OperationId::AND_COPY, CopySettings{9, 0, COMBINE_AND}},
        {"ORCopy_overlapping", OperationId::OR_COPY, CopySettings{2, 0, COMBINE_OR}},
        {"Reduce_All", OperationId::REDUCE_ALL, ReduceSettings{11, 7}},
        {"Reduce_All_width_only", OperationId::REDUCE_ALL, ReduceSettings{9, 16}},
    };
    return cases;
}

struct AreaCase {
    const char* name;
    int x, width, y, depth;  // y from the image's first row; -1 width: the whole image
};

const AreaCase AREAS[] = {
    {"odd_area", 3, 41, 5, 37},
    {"one_row", 7, 13, 20, 1},
    {"whole_image", 0, -1, 0, DEPTH},
    {"past_the_ends", 50, 40, 90, 60},
};

// What a run leaves: the whole store and the result.
struct Outcome {
    Rows store;
    OperationResult result;
};

class ParallelRows : public RowsFixture {
protected:
    void SetUp() override {
        RowsFixture::SetUp();
        set_row_work_share(1);
        std::mt19937 rng(27);
        for (int k = 0; k < 256; ++k) {
            remap_curve[k] = uint8_t(rng());
            avg_curve[k] = uint8_t(k);
            thr_curve[k] = uint8_t(255 - k / 3);
        }
    }
    void TearDown() override {
        set_row_work_share(0);
        platform::set_thread_count(0);
        RowsFixture::TearDown();
    }

    // Gray noise, or black and white with isolated spots for the spot filters.
    static int pixel(int x, int y, bool spots) {
        const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
        const uint32_t v = (h * 2654435761u) >> 24;
        if (!spots) return int(v);
        return v < 40 ? 0 : 255;
    }

    void prepare(bool preview, bool spots) {
        put_image(WIDTH, DEPTH, [spots](int x, int y) { return pixel(x, y, spots); });
        if (preview) preview_on();
    }

    StoreRect area(const AreaCase& a) const {
        const int width = a.width < 0 ? int(store_layout.row_stride) : a.width;
        return {uint16_t(a.x), uint16_t(width), uint32_t(store_layout.top_row + a.y),
                uint32_t(a.depth)};
    }

    // The copies' destinations count from the area's own rows.
    static OperationSettings placed(const OpCase& op, const StoreRect& a) {
        if (const auto* c = std::get_if<CopySettings>(&op.settings)) {
            CopySettings s = *c;
            s.dest_y += a.y;
            return s;
        }
        return op.settings;
    }

    Outcome run(const OpCase& op, const AreaCase& a, bool preview, unsigned threads,
                const std::string& keys = "idle 100000000\n") {
        prepare(preview, op.id == OperationId::SPOTREMOVE || op.id == OperationId::SPOTFILL);
        platform::set_thread_count(threads);
        input(keys);
        const StoreRect r = area(a);
        const OperationResult result = operation(op.id).run(r, placed(op, r));
        flush_keys();
        return {rows(0, store_layout.store_rows), result};
    }

    static void expect_same(const Outcome& want, const Outcome& got, const std::string& what) {
        EXPECT_EQ(got.result.rows_done, want.result.rows_done) << what;
        EXPECT_EQ(got.result.stopped, want.result.stopped) << what;
        EXPECT_EQ(got.result.changed, want.result.changed) << what;
        EXPECT_EQ(got.result.written, want.result.written) << what;
        if (got.store == want.store) return;
        for (size_t i = 0; i < got.store.bytes.size(); ++i)
            if (got.store.bytes[i] != want.store.bytes[i]) {
                ADD_FAILURE() << what << ": first difference at row " << i / got.store.stride
                              << ", column " << i % got.store.stride;
                return;
            }
    }
};

TEST_F(ParallelRows, EveryThreadCountGivesTheOneThreadBytes) {
    for (const OpCase& op : op_cases())
        for (const AreaCase& a : AREAS)
            for (bool preview : {false, true}) {
                const Outcome want = run(op, a, preview, 1);
                for (unsigned threads : {2u, 3u, 7u, 16u}) {
                    const std::string what = std::string(op.name) + " " + a.name +
                                             (preview ? " preview" : " in place") + " on " +
                                             std::to_string(threads) + " threads";
                    expect_same(want, run(op, a, preview, threads), what);
                }
            }
}

// The result half of a preview run holds what the run in place leaves in
// the image, and the source half keeps its image rows: the whole image on
// seven threads. (The window filters set the margin rows above the image in
// either mode.)
TEST_F(ParallelRows, PreviewResultEqualsTheInPlaceResult) {
    for (const OpCase& op : op_cases()) {
        if (op.id == OperationId::REDUCE_ALL) continue;  // changes the image's size in place
        const Outcome in_place = run(op, AREAS[2], false, 7);
        const bool spots = op.id == OperationId::SPOTREMOVE || op.id == OperationId::SPOTFILL;
        prepare(true, spots);
        const uint32_t top = store_layout.top_row, offset = store_layout.result_offset;
        const Rows source_before = rows(top, offset - top);
        const StoreRect r = area(AREAS[2]);
        input("idle 100000000\n");
        operation(op.id).run(r, placed(op, r));
        EXPECT_TRUE(rows(top, offset - top) == source_before) << op.name << ": the source changed";
        const Rows result = rows(offset + top, DEPTH);
        for (uint32_t row = 0; row < DEPTH; ++row)
            for (uint32_t x = 0; x < result.stride; ++x)
                ASSERT_EQ(result.at(x, row), in_place.store.at(x, top + row))
                    << op.name << ": column " << x << ", row " << row;
    }
}

// Esc after some rows, with chunks let go to other threads: exactly the rows
// the one-thread run did, the same bytes and the same result.
TEST_F(ParallelRows, EscStopsAtTheOneThreadRow) {
    for (const OpCase& op : op_cases())
        for (bool preview : {false, true})
            for (int polls : {0, 1, 7, 36, 59}) {
                const std::string keys =
                    "idle " + std::to_string(polls) + "\nkey Esc\nidle 100000000\n";
                const Outcome want = run(op, AREAS[2], preview, 1, keys);
                for (unsigned threads : {3u, 16u}) {
                    const std::string what = std::string(op.name) + (preview ? " preview" : "") +
                                             " Esc after " + std::to_string(polls) + " polls on " +
                                             std::to_string(threads) + " threads";
                    expect_same(want, run(op, AREAS[2], preview, threads, keys), what);
                }
            }
}

// The decision from the work: one thread for small work and on a pool of
// one, more as the bytes grow, never more than the pool has.
TEST_F(ParallelRows, ThreadsFollowTheWork) {
    set_row_work_share(0);
    platform::set_thread_count(1);
    EXPECT_EQ(row_work_threads(uint64_t(1) << 40, RowWorkKind::COMPUTE), 1u);
    platform::set_thread_count(16);
    EXPECT_EQ(row_work_threads(640 * 480 * 2, RowWorkKind::MOVE), 1u);
    EXPECT_EQ(row_work_threads(640 * 480 * 2, RowWorkKind::COMPUTE), 1u);
    const unsigned big_move = row_work_threads(uint64_t(1) << 32, RowWorkKind::MOVE);
    const unsigned big_compute = row_work_threads(uint64_t(1) << 32, RowWorkKind::COMPUTE);
    EXPECT_GT(big_move, 1u);
    EXPECT_GE(big_compute, big_move);
    EXPECT_LE(big_compute, 16u);
    EXPECT_LE(row_work_threads(uint64_t(1) << 26, RowWorkKind::MOVE), big_move);
    platform::set_thread_count(3);
    EXPECT_LE(row_work_threads(uint64_t(1) << 32, RowWorkKind::COMPUTE), 3u);
}

}  // namespace
