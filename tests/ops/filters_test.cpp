// The filters' row kernels on small plain arrays: the worked examples of each
// filter, flat areas, the 32-bit weighted sum and the spot patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "curves/curves.h"
#include "ops/band_frame.h"
#include "ops/filters.h"
#include "ops/spots.h"

namespace {

// A few rows of pixels with zero guard columns on both sides, as the band
// frame hands them to the kernels.
struct Band {
    int width;
    std::vector<std::vector<uint8_t>> data;
    std::vector<const uint8_t*> rows;
    Band(int w, std::vector<std::vector<int>> pixels) : width(w) {
        for (const auto& line : pixels) {
            std::vector<uint8_t> r(size_t(w + 2 * BAND_GUARD), 0);
            for (size_t i = 0; i < line.size(); ++i) r[BAND_GUARD + i] = uint8_t(line[i]);
            data.push_back(r);
        }
        for (auto& r : data) rows.push_back(r.data() + BAND_GUARD);
    }
    // A band of n rows filled with one value.
    static Band flat(int w, int n, int value) {
        return Band(w, std::vector<std::vector<int>>(size_t(n), std::vector<int>(size_t(w), value)));
    }
};

// A 3-row band whose centre pixel (column 1 of row 1) is `centre`, the rest `ring`.
Band spot3(int centre, int ring) {
    return Band(3, {{ring, ring, ring}, {ring, centre, ring}, {ring, ring, ring}});
}

int weighted_centre(const Band& b, const int16_t* kernel, int strength) {
    std::vector<uint8_t> out(size_t(b.width), 7);
    weighted_row(b.rows.data(), out.data(), 1, 1, kernel, uint8_t(strength));
    return out[1];
}

TEST(WeightedRow, WorkedExamples) {
    const int16_t box_20[9] = {20, 20, 20, 20, 20, 20, 20, 20, 20};
    const int16_t zero_sum[9] = {3, -1, 0, -2, 4, -2, 0, -1, -1};
    struct Case {
        const char* what;
        Band band;
        const int16_t* kernel;
        int strength;
        int expected;
    } cases[] = {
        {"sharpen 100 on white, strength 20: 100 + 800/9", spot3(100, 0), sharpen_kernel, 20, 188},
        {"sharpen 100 on white, strength 0: 100 + 800/29", spot3(100, 0), sharpen_kernel, 0, 127},
        {"blur 200 on white, strength 10: 200 - 1600/19", spot3(200, 0), blur_kernel, 10, 116},
        {"sharpen clamps at 255", spot3(250, 0), sharpen_kernel, 20, 255},
        {"blur clamps at 0", spot3(60, 255), sharpen_kernel, 20, 0},
        // -80 / 19 is -4.2, taken as -4 (toward zero), not -5.
        {"negative quotient truncates toward zero", spot3(100, 110), sharpen_kernel, 10, 96},
        {"flat under sharpen", spot3(77, 77), sharpen_kernel, 10, 77},
        {"flat under blur", spot3(77, 77), blur_kernel, 3, 77},
        {"flat under a zero-sum kernel", spot3(140, 140), zero_sum, 17, 140},
        // 9 x 20 x 255 = 45900 wraps to a negative 16-bit sum; in 32 bits a
        // positive kernel keeps black black.
        {"positive kernel on black stays black", spot3(255, 255), box_20, 10, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(weighted_centre(c.band, c.kernel, c.strength), c.expected) << c.what;
}

// Every strength, random pixels and kernels, against integer arithmetic.
TEST(WeightedRow, QuotientIsExactForEveryDivisor) {
    std::srand(7);
    const int w = 64;
    std::vector<std::vector<int>> px(3, std::vector<int>(w));
    for (auto& r : px)
        for (int& v : r) v = std::rand() % 256;
    const Band band(w, px);
    // Large coefficients need the 32-bit sum; small ones (Sharpen, Blur)
    // stay in 16 bits.
    for (int trial = 0; trial < 4 * 21; ++trial) {
        const int strength = trial % 21, kind = trial / 21;
        int16_t kernel[9];
        for (auto& k : kernel) k = int16_t(kind == 0 ? std::rand() % 199 - 99 : std::rand() % 29 - 14);
        if (kind == 2) std::copy(sharpen_kernel, sharpen_kernel + 9, kernel);
        if (kind == 3) std::copy(blur_kernel, blur_kernel + 9, kernel);
        if (kind == 0 && strength == 20) for (auto& k : kernel) k = 99;  // the largest sum
        std::vector<uint8_t> out(w, 0);
        weighted_row(band.rows.data(), out.data(), 1, uint16_t(w - 2), kernel, uint8_t(strength));
        for (int c = 1; c < w - 1; ++c) {
            int s = 0;
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) s += kernel[3 * i + k] * px[size_t(i)][size_t(c - 1 + k)];
            int v = px[1][size_t(c)] + s / (29 - strength);
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            ASSERT_EQ(out[size_t(c)], v) << "strength " << strength << " column " << c;
        }
    }
}

TEST(AverageRow, MeanRoundsDown) {
    // 2294 = 8 x 255 + 254: the mean 254.9 gives 254.
    Band block(3, {{255, 255, 255}, {255, 254, 255}, {255, 255, 255}});
    std::vector<uint8_t> out(3, 0);
    average_row(block.rows.data(), out.data(), 1, 1);
    EXPECT_EQ(out[1], 254);
    Band flat = Band::flat(8, 3, 93);
    std::vector<uint8_t> row(8, 0);
    average_row(flat.rows.data(), row.data(), 1, 6);
    for (int c = 1; c < 7; ++c) EXPECT_EQ(row[size_t(c)], 93) << c;
}

TEST(AverageRow, OuterColumnsReadZero) {
    Band flat = Band::flat(4, 3, 90);
    std::vector<uint8_t> out(4, 0);
    average_row(flat.rows.data(), out.data(), 0, 4);
    EXPECT_EQ(out[0], 60);  // 6 x 90 / 9: the column left of 0 is white
    EXPECT_EQ(out[1], 90);
    EXPECT_EQ(out[3], 60);
}

// A 5 x 5 window of the given sum around a centre pixel.
Band window5(int centre, int sum) {
    std::vector<std::vector<int>> px(5, std::vector<int>(5, 0));
    int rest = sum - centre;
    for (int i = 0; i < 25; ++i) {
        if (i == 12) continue;
        int v = rest / (24 - (i > 12 ? i - 1 : i));
        px[size_t(i / 5)][size_t(i % 5)] = v;
        rest -= v;
    }
    px[2][2] = centre;
    return Band(5, px);
}

class Curves : public ::testing::Test {
protected:
    void SetUp() override {
        for (int k = 0; k < 256; ++k) avg_curve[k] = thr_curve[k] = uint8_t(k);
    }
};

TEST_F(Curves, BlackWhiteAgainstTheFiveByFiveMean) {
    struct Case {
        int centre, sum, expected;
    } cases[] = {
        {200, 4000, 255},  // mean 160: darker than its surroundings
        {200, 5100, 0},    // mean 204
        {200, 5000, 0},    // mean exactly 200: not below
        {0, 0, 0},
        {255, 6375, 0},
    };
    for (const auto& c : cases) {
        Band b = window5(c.centre, c.sum);
        std::vector<uint8_t> out(5, 9);
        black_white_row(b.rows.data(), out.data(), 2, 1, avg_curve, thr_curve);
        EXPECT_EQ(out[2], c.expected) << c.centre << " in " << c.sum;
        EXPECT_EQ(black_white_decision(uint16_t(c.sum), uint8_t(c.centre)), c.expected);
    }
}

TEST_F(Curves, BlackWhiteCurvesBiasTheMeanAndThePixel) {
    // Every mean reads as 100 through the AVG curve: pixels of 101 and above
    // turn black whatever their surroundings.
    for (int k = 0; k < 256; ++k) avg_curve[k] = 100;
    Band b(6, {{250, 250, 250, 250, 250, 250}, {250, 250, 250, 250, 250, 250},
               {250, 250, 101, 100, 250, 250}, {250, 250, 250, 250, 250, 250},
               {250, 250, 250, 250, 250, 250}});
    std::vector<uint8_t> out(6, 9);
    black_white_row(b.rows.data(), out.data(), 2, 2, avg_curve, thr_curve);
    EXPECT_EQ(out[2], 255);
    EXPECT_EQ(out[3], 0);
}

// Curves that rise all the way but for their last entry, or fall only
// there: no shortcut for rising curves may take them for rising ones. Each
// window decides as the curves say.
TEST_F(Curves, BlackWhiteCurvesThatFallOnlyAtTheirLastEntry) {
    const struct {
        const char* name;
        int last_avg, last_thr;
    } curves[] = {{"avg falls at 255", 0, 255}, {"avg dips by one", 253, 255}, {"thr falls at 255", 255, 0}};
    const int windows[][2] = {{255, 6375}, {255, 6000}, {254, 6374}, {0, 6120}, {128, 3200}, {255, 255}};
    for (const auto& c : curves) {
        SCOPED_TRACE(c.name);
        avg_curve[255] = uint8_t(c.last_avg);
        thr_curve[255] = uint8_t(c.last_thr);
        for (const auto& [centre, sum] : windows) {
            Band b = window5(centre, sum);
            std::vector<uint8_t> out(5, 9);
            black_white_row(b.rows.data(), out.data(), 2, 1, avg_curve, thr_curve);
            const int want = avg_curve[sum / 25] < thr_curve[centre] ? 255 : 0;
            EXPECT_EQ(out[2], want) << centre << " in " << sum;
            EXPECT_EQ(black_white_decision(uint16_t(sum), uint8_t(centre)), want) << centre << " in " << sum;
        }
    }
}

TEST(WindowSum, SumsTheSquareAroundTheColumn) {
    // Rows 4 bytes apart; the 3 x 3 square left-centred on column 1.
    const uint8_t p[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    EXPECT_EQ(window_sum(p + 1, 3, 4), 45);
    const int16_t k[9] = {0, 0, 0, 0, 1, 0, 0, -2, 0};
    EXPECT_EQ(weighted_sum(p + 5, k, 3, 4), 5 - 16);
}

TEST(GradientRow, Variants) {
    // a b / d e with a = 100, b = 40, d = 10, e = 70: g = |40-10| + |100-70| = 60.
    Band b(2, {{100, 40}, {10, 70}});
    struct Case {
        int variant, threshold, expected;
    } cases[] = {
        {1, 0, 60}, {2, 0, 120}, {3, 60, 255}, {3, 61, 0}, {3, 0, 255}, {9, 0, 100},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(2, 3);
        gradient_row(b.rows.data(), out.data(), 0, 1, c.variant, uint8_t(c.threshold));
        EXPECT_EQ(out[0], c.expected) << "variant " << c.variant << " threshold " << c.threshold;
    }
    Band flat = Band::flat(6, 2, 180);
    std::vector<uint8_t> out(6, 3);
    gradient_row(flat.rows.data(), out.data(), 0, 5, 1, 0);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(out[size_t(c)], 0);
    // Clamped: |255-0| + |255-0| = 510.
    Band edge(2, {{255, 0}, {0, 0}});
    gradient_row(edge.rows.data(), out.data(), 0, 1, 1, 0);
    EXPECT_EQ(out[0], 255);
    gradient_row(edge.rows.data(), out.data(), 0, 1, 2, 0);
    EXPECT_EQ(out[0], 255);
}

// One row of a black-and-white picture (`#` black, `.` white), three rows per
// picture; returns the middle row after the filter and the count.
struct SpotCase {
    const char* what;
    int kind;
    const SpotPattern* pattern;
    std::vector<const char*> picture;
    const char* expected;  // the middle row after
    uint32_t count;
};

std::vector<int> bw(const char* s) {
    std::vector<int> v;
    for (; *s; ++s) v.push_back(*s == '#' ? 255 : *s == '.' ? 0 : 128);
    return v;
}

TEST(SpotRow, Patterns) {
    const SpotCase cases[] = {
        {"remove 1: black with white 4-neighbours goes, diagonals ignored", SPOT_REMOVE,
         &remove_pattern_1, {"#.#.....", ".#...#..", "#.#....."}, "._..._..", 2},
        {"remove 1: a pixel with a black 4-neighbour stays", SPOT_REMOVE, &remove_pattern_1,
         {"........", ".##.....", "........"}, ".##.....", 0},
        {"remove 2: clears the inside of black", SPOT_REMOVE, &remove_pattern_2,
         {"#####...", "#####...", "#####..."}, "#___#...", 3},
        {"fill 1: white surrounded by black", SPOT_FILL, &fill_pattern_1,
         {"###.....", "#.#..#..", "###....."}, "#x#..#..", 1},
        {"fill 2: blackens the inside of white", SPOT_FILL, &fill_pattern_2,
         {"#.......", "#.......", "#......."}, "#.xxxxx.", 5},
        {"gray pixels other than the centre value never change", SPOT_REMOVE, &remove_pattern_2,
         {"ggggg", "ggggg", "ggggg"}, "ggggg", 0},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<int>> px;
        for (const char* line : c.picture) px.push_back(bw(line));
        const int w = int(px[0].size());
        Band band(w, px);
        std::vector<uint8_t> out(band.data[1].begin() + BAND_GUARD,
                                 band.data[1].begin() + BAND_GUARD + w);
        // The first and last columns stay out of the area: their outer
        // neighbours would be the white guard columns.
        uint32_t n = spot_row(band.rows.data(), out.data(), 1, uint16_t(w - 2), c.kind, *c.pattern);
        EXPECT_EQ(n, c.count) << c.what;
        for (int i = 0; i < w; ++i) {
            const char e = c.expected[i];
            const int want = e == '#' || e == 'x' ? 255 : e == '.' || e == '_' ? 0 : 128;
            EXPECT_EQ(out[size_t(i)], want) << c.what << " column " << i;
        }
    }
}

TEST(SpotMatches, NeighbourTestsIgnoreTheCentre) {
    const uint8_t lone[9] = {0, 0, 0, 0, 255, 0, 0, 0, 0};
    const uint8_t solid[9] = {255, 255, 255, 255, 0, 255, 255, 255, 255};
    EXPECT_TRUE(spot_remove_matches(lone, remove_pattern_1));
    EXPECT_FALSE(spot_remove_matches(solid, remove_pattern_1));
    EXPECT_TRUE(spot_remove_matches(solid, remove_pattern_2));
    EXPECT_TRUE(spot_fill_matches(solid, fill_pattern_1));
    EXPECT_TRUE(spot_fill_matches(lone, fill_pattern_2));
    EXPECT_FALSE(spot_fill_matches(lone, fill_pattern_1));
}

}  // namespace
