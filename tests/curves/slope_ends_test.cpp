// The two entries a slope line is drawn between take exactly the values
// picked there, for pairs of points all over the plot: the line arithmetic
// in single precision would leave many ends one below.
#include <gtest/gtest.h>

#include <cstring>

#include "curves/curve_tools.h"

namespace {

TEST(SlopeLineEnds, BothEndsTakeThePickedValues) {
    for (int px = 0; px < 256; px += 5)
        for (int qx = 0; qx < 256; qx += 7) {
            if (px == qx) continue;
            const PlotPoint p{px, (px * 37 + 11) & 255};
            const PlotPoint q{qx, (qx * 91 + 13) & 255};
            uint8_t curve[256];
            std::memset(curve, 0x5A, sizeof curve);
            ASSERT_TRUE(apply_slope_line(curve, p, q));
            ASSERT_EQ(curve[p.x], p.v) << px << " -> " << qx;
            ASSERT_EQ(curve[q.x], q.v) << px << " -> " << qx;
        }
}

}  // namespace
