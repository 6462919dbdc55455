// Every form of the filters' row kernels (portable, AVX2, AVX-512: those the
// processor has) on random rows: each form gives the portable form's bytes
// and counts, the portable form gives what the per-pixel reference models
// (window_sum, weighted_sum, black_white_decision, spot_*_matches) give, and
// no form writes a column outside the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "curves/curves.h"
#include "ops/band_frame.h"
#include "ops/filters.h"
#include "ops/row_forms.h"
#include "ops/spots.h"

namespace {

// Widths up to a full stored row; the offsets and widths are chosen so that
// the vector loops end in every kind of tail.
constexpr int WIDTH = 2048;
constexpr int STRIDE = WIDTH + 2 * BAND_GUARD;
struct Span {
    uint16_t x, width;
};
const Span SPANS[] = {{0, 1}, {1, 7}, {2, 31}, {3, 33}, {5, 64}, {9, 100}, {0, 640}, {2, 2046}, {0, 2048}};

// Five source rows in one block, STRIDE bytes apart (as the reference models
// read them), random everywhere, guard columns included.
struct Band {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(5 * STRIDE);
    const uint8_t* rows[5];
    Band(std::mt19937& rng, const std::vector<uint8_t>& values) {
        for (auto& b : bytes) b = values.empty() ? uint8_t(rng()) : values[rng() % values.size()];
        for (int i = 0; i < 5; ++i) rows[i] = bytes.data() + i * STRIDE + BAND_GUARD;
    }
    int at(int row, int column) const { return rows[row][column]; }
};

// A kernel run on one span: the bytes it leaves in a row that held 0xA5 and
// the count it returns.
struct Outcome {
    std::vector<uint8_t> row;
    uint32_t count = 0;
    bool operator==(const Outcome&) const = default;
};
using Kernel = std::function<uint32_t(const uint8_t* const* rows, uint8_t* out, Span)>;

constexpr uint8_t UNTOUCHED = 0xA5;

Outcome run(const Kernel& kernel, const uint8_t* const* rows, Span s) {
    Outcome o{std::vector<uint8_t>(WIDTH, UNTOUCHED), 0};
    o.count = kernel(rows, o.row.data(), s);
    return o;
}

const char* name(RowForm f) {
    return f == RowForm::AVX512 ? "avx512" : f == RowForm::AVX2 ? "avx2" : "portable";
}

class RowForms : public ::testing::TestWithParam<RowForm> {
protected:
    void SetUp() override {
        if (!row_form_available(GetParam())) GTEST_SKIP() << "the processor or build lacks the " << name(GetParam()) << " row form";
        saved_ = row_form();
    }
    void TearDown() override { use_row_form(saved_); }

    // The kernel in the form under test against the portable form, and the
    // portable form against the model (the value of column c, or -1 where
    // the model gives no count). Columns outside the span stay untouched.
    void check(const char* what, const Band& band, const Kernel& kernel,
               const std::function<int(int c)>& model, const std::function<bool(int c)>& counted = {}) {
        for (const Span& s : SPANS) {
            ASSERT_TRUE(use_row_form(RowForm::PORTABLE));
            const Outcome portable = run(kernel, band.rows, s);
            ASSERT_TRUE(use_row_form(GetParam()));
            const Outcome form = run(kernel, band.rows, s);
            ASSERT_EQ(form, portable) << what << " at " << s.x << " + " << s.width << " in the "
                                      << name(GetParam()) << " form";
            uint32_t count = 0;
            for (int c = 0; c < WIDTH; ++c) {
                const bool inside = c >= s.x && c < s.x + s.width;
                const int want = inside ? model(c) : UNTOUCHED;
                ASSERT_EQ(portable.row[size_t(c)], want) << what << " column " << c;
                if (inside && counted && counted(c)) ++count;
            }
            if (counted) {
                EXPECT_EQ(portable.count, count) << what << " at " << s.x;
            }
        }
    }

    RowForm saved_ = RowForm::PORTABLE;
};

TEST_P(RowForms, Average) {
    std::mt19937 rng(1);
    const Band band(rng, {});
    check("average", band, [](const uint8_t* const* rows, uint8_t* out, Span s) {
        average_row(rows, out, s.x, s.width);
        return 0u;
    }, [&](int c) { return window_sum(band.rows[0] + c, 3, STRIDE) / 9; });
}

// Random curves take the two look-ups; a mean's curve that never falls
// takes the one bound look-up, whose only special case is the all-white
// window (index 255), so one band is mostly white.
TEST_P(RowForms, BlackWhite) {
    std::mt19937 rng(2);
    const Band noise(rng, {});
    std::vector<uint8_t> whites(19, 255);
    whites.push_back(0);
    const Band white(rng, whites);
    uint8_t saved_avg[256], saved_thr[256];
    std::copy(avg_curve, avg_curve + 256, saved_avg);
    std::copy(thr_curve, thr_curve + 256, saved_thr);
    enum Curves { RANDOM, RISING_WHITE_IS_BLACK, RISING_WHITE_IS_WHITE, IDENTITY, FLAT };
    for (int curves : {RANDOM, RISING_WHITE_IS_BLACK, RISING_WHITE_IS_WHITE, IDENTITY, FLAT}) {
        for (int k = 0; k < 256; ++k) {
            avg_curve[k] = curves == IDENTITY ? uint8_t(k) : curves == FLAT ? 128 : uint8_t(rng());
            thr_curve[k] = curves == IDENTITY ? uint8_t(k) : uint8_t(rng());
        }
        if (curves == RISING_WHITE_IS_BLACK || curves == RISING_WHITE_IS_WHITE) {
            // Random steps of 0..2 with plateaus, never past 254.
            int v = int(rng() % 20);
            for (int k = 0; k < 256; ++k, v = std::min(254, v + int(rng() % 3)))
                avg_curve[k] = uint8_t(v);
        }
        if (curves == RISING_WHITE_IS_BLACK) thr_curve[255] = 255;
        if (curves == RISING_WHITE_IS_WHITE) thr_curve[255] = avg_curve[255];
        for (const Band* band : {&noise, &white})
            check("black and white", *band, [](const uint8_t* const* rows, uint8_t* out, Span s) {
                black_white_row(rows, out, s.x, s.width, avg_curve, thr_curve);
                return 0u;
            }, [&](int c) {
                return black_white_decision(window_sum(band->rows[0] + c, 5, STRIDE),
                                            band->rows[2][c]);
            });
    }
    std::copy(saved_avg, saved_avg + 256, avg_curve);
    std::copy(saved_thr, saved_thr + 256, thr_curve);
}

TEST_P(RowForms, Weighted) {
    std::mt19937 rng(3);
    const Band band(rng, {});
    int16_t small[9], large[9], extreme[9];
    for (auto& k : small) k = int16_t(int(rng() % 29) - 14);   // sums in 16 bits
    for (auto& k : large) k = int16_t(int(rng() % 199) - 99);  // sums in 32 bits
    std::fill(std::begin(extreme), std::end(extreme), int16_t(99));
    const int16_t* kernels[] = {sharpen_kernel, blur_kernel, small, large, extreme};
    for (const int16_t* kernel : kernels)
        for (int strength : {0, 7, 20}) {
            check("weighted", band, [=](const uint8_t* const* rows, uint8_t* out, Span s) {
                weighted_row(rows, out, s.x, s.width, kernel, uint8_t(strength));
                return 0u;
            }, [&](int c) {
                const int v = band.rows[1][c] + weighted_sum(band.rows[1] + c, kernel, 3, STRIDE) /
                                                    (29 - strength);
                return std::clamp(v, 0, 255);
            });
        }
}

TEST_P(RowForms, Gradient) {
    std::mt19937 rng(4);
    const Band band(rng, {});
    auto g = [&](int c) {
        return std::abs(band.at(0, c + 1) - band.at(1, c)) + std::abs(band.at(0, c) - band.at(1, c + 1));
    };
    for (int variant : {0, 1, 2, 3})
        for (int threshold : {0, 32, 255}) {
            check("gradient", band, [=](const uint8_t* const* rows, uint8_t* out, Span s) {
                gradient_row(rows, out, s.x, s.width, variant, uint8_t(threshold));
                return 0u;
            }, [&](int c) {
                switch (variant) {
                    case 1: return std::min(g(c), 255);
                    case 2: return std::min(band.at(0, c) + g(c) / 3, 255);
                    case 3: return g(c) < threshold ? 0 : 255;
                    default: return band.at(0, c);
                }
            });
        }
}

TEST_P(RowForms, Spots) {
    std::mt19937 rng(5);
    // Mostly black and white, so that the patterns match often.
    const Band band(rng, {0, 0, 0, 255, 255, 255, 128});
    // Entries outside 0..255 equal no pixel: SpotRemove's test passes there.
    const SpotPattern with_any = {{0, -1, 0, 300, 255, -1, 0, 0, 0}};
    struct Case {
        int kind;
        const SpotPattern* pattern;
    } cases[] = {{SPOT_REMOVE, &remove_pattern_1}, {SPOT_REMOVE, &remove_pattern_2},
                 {SPOT_REMOVE, &with_any},         {SPOT_FILL, &fill_pattern_1},
                 {SPOT_FILL, &fill_pattern_2}};
    for (const Case& k : cases) {
        auto matches = [&](int c) {
            uint8_t n[9];
            for (int j = 0; j < 9; ++j) n[j] = uint8_t(band.at(j / 3, c + j % 3 - 1));
            if (n[4] != k.pattern->values[4]) return false;
            return k.kind == SPOT_REMOVE ? spot_remove_matches(n, *k.pattern)
                                         : spot_fill_matches(n, *k.pattern);
        };
        check("spots", band, [&](const uint8_t* const* rows, uint8_t* out, Span s) {
            return spot_row(rows, out, s.x, s.width, k.kind, *k.pattern);
        }, [&](int c) {
            if (!matches(c)) return band.at(1, c);
            return k.kind == SPOT_REMOVE ? 0 : 255;
        }, matches);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, RowForms,
                         ::testing::Values(RowForm::PORTABLE, RowForm::AVX2, RowForm::AVX512),
                         [](const auto& param) { return std::string(name(param.param)); });

TEST(RowFormChoice, AnUnavailableFormIsRefusedAndChangesNothing) {
    EXPECT_TRUE(row_form_available(RowForm::PORTABLE));
    const RowForm before = row_form();
    EXPECT_TRUE(row_form_available(before));
    if (!row_form_available(RowForm::AVX512)) {
        EXPECT_FALSE(use_row_form(RowForm::AVX512));
        EXPECT_EQ(row_form(), before);
    }
}

}  // namespace
