// The heat colour table: its anchor rows and a smooth run between them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "render/heat_gradient.h"

namespace {

TEST(HeatGradientTest, PassesThroughTheAnchorRows)
{
    // The table is flat with three values per entry: entry 32 reads indexes 96, 97 and 98,
    // expected to be 0, 135 and 255.
    struct {
        int entry, r, g, b;
    } rows[] = {
        {0, 43, 0, 255},    {32, 0, 135, 255},  {128, 0, 255, 140}, {256, 70, 255, 1},   {448, 245, 227, 0},
        {512, 255, 182, 0}, {704, 255, 11, 0},  {768, 255, 0, 23},  {1023, 255, 0, 212},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(heat_gradient[row.entry * 3], row.r) << row.entry;
        EXPECT_EQ(heat_gradient[row.entry * 3 + 1], row.g) << row.entry;
        EXPECT_EQ(heat_gradient[row.entry * 3 + 2], row.b) << row.entry;
    }
}

TEST(HeatGradientTest, NeighbouringEntriesDifferLittle)
{
    // Starts at 1 because each entry is compared with the one before. The anchors fit the limit:
    // green climbs 135 over the first 32 entries, about 4.2 a step.
    for (int e = 1; e < heat_gradient_entries; e++)
        for (int ch = 0; ch < 3; ch++)
            EXPECT_LE(abs(heat_gradient[e * 3 + ch] - heat_gradient[(e - 1) * 3 + ch]), 6)
                << "entry " << e << " channel " << ch;
}

} // namespace
