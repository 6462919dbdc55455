// The table look-ups of Black_White, Remap_Gray and Equalize in every form
// the processor has, against a pixel at a time: random tables and pixels,
// every value in turn, and lengths that end the vector loops in every kind
// of tail; nothing past the count is written.
#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

#include "ops/row_forms.h"
#include "ops/table_lookup.h"

namespace {

class TableLookup : public ::testing::TestWithParam<RowForm> {
protected:
    void SetUp() override {
        if (!row_form_available(GetParam())) GTEST_SKIP() << "the processor or build lacks the " << row_form_name(GetParam()) << " row form";
        saved_ = row_form();
        use_row_form(GetParam());
    }
    void TearDown() override { use_row_form(saved_); }
    RowForm saved_ = RowForm::PORTABLE;
};

const int LENGTHS[] = {0, 1, 31, 32, 33, 63, 64, 65, 100, 256, 2048};

TEST_P(TableLookup, ComparesAndMapsAsAPixelAtATime) {
    std::mt19937 rng(31);
    for (int trial = 0; trial < 8; ++trial) {
        std::vector<uint8_t> low(256), high(256);
        for (auto& b : low) b = uint8_t(rng());
        for (auto& b : high) b = uint8_t(rng());
        if (trial == 0) std::iota(low.begin(), low.end(), 0);  // every value in turn
        for (int n : LENGTHS) {
            SCOPED_TRACE("length " + std::to_string(n) + ", trial " + std::to_string(trial));
            std::vector<uint8_t> index(size_t(n) + 64), value(size_t(n) + 64);
            for (int i = 0; i < n; ++i) {
                index[size_t(i)] = uint8_t(trial == 0 ? i : int(rng()));
                value[size_t(i)] = uint8_t(rng());
            }
            std::vector<uint8_t> out(size_t(n) + 64, 0x5A), expected(out);
            for (int i = 0; i < n; ++i)
                expected[size_t(i)] = low[index[size_t(i)]] < high[value[size_t(i)]] ? 255 : 0;
            compare_lookups(index.data(), value.data(), out.data(), n, low.data(), high.data());
            ASSERT_EQ(out, expected);

            std::vector<uint8_t> mapped(index), want(index);
            for (int i = 0; i < n; ++i) want[size_t(i)] = high[index[size_t(i)]];
            map_bytes(mapped.data(), n, high.data());
            ASSERT_EQ(mapped, want);

            // The bound form, with and without the answer for index 255
            // (one index in eight is 255).
            for (bool top : {false, true}) {
                std::vector<uint8_t> with_top(index);
                for (int i = 0; i < n; i += 8) with_top[size_t(i)] = 255;
                std::vector<uint8_t> bounded(out.size(), 0x5A), due(bounded);
                for (int i = 0; i < n; ++i) {
                    const uint8_t k = with_top[size_t(i)];
                    due[size_t(i)] = k < high[value[size_t(i)]] || (top && k == 255) ? 255 : 0;
                }
                compare_bounds(with_top.data(), value.data(), bounded.data(), n, high.data(), top);
                ASSERT_EQ(bounded, due) << "top " << top;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, TableLookup,
                         ::testing::Values(RowForm::PORTABLE, RowForm::AVX2, RowForm::AVX512),
                         [](const auto& form) {
                             return form.param == RowForm::AVX512 ? "avx512"
                                    : form.param == RowForm::AVX2 ? "avx2"
                                                                  : "portable";
                         });

}  // namespace
