// Colour tables of the graphics functions: the wavelength colour and the
// cold-flame ramp.
#include <gtest/gtest.h>

#include "elements/graphics.h"

namespace {

TEST(GraphicsTables, SpectrumColour)
{
    const struct {
        uint32_t w;
        int r, g, b;
    } cases[] = {
        {0x3FFFFFFF, 192, 192, 192},
        {1u << 29, 312, 0, 0},
        {1u << 0, 0, 0, 312},
        {1u << 10, 0, 208, 208},   // bit 10 lies in both the green and blue bands
        {1u << 19, 208, 208, 0},
        {0, 0, 0, 0},
        {0xC0000000, 0, 0, 0},     // bits above 29 carry no colour
        {0x1F, 0, 0, 520},
        {0x20000FFF, 36, 108, 432},   // bands of unlike counts
        {0x0FF00F0F, 232, 116, 232},
    };
    for (const auto &c : cases) {
        int r = -1, g = -1, b = -1;
        spectrum_colour((int32_t)c.w, &r, &g, &b);
        EXPECT_EQ(r, c.r) << std::hex << c.w;
        EXPECT_EQ(g, c.g) << std::hex << c.w;
        EXPECT_EQ(b, c.b) << std::hex << c.w;
    }
}

TEST(GraphicsTables, ColdFlameRampPassesItsRowsSmoothly)
{
    const struct {
        int row, r, g, b;
    } rows[] = {{0, 0, 0, 0}, {50, 33, 31, 78}, {100, 64, 89, 138}, {150, 84, 150, 174}, {199, 94, 193, 196}};
    for (const auto &t : rows) {
        EXPECT_EQ(cflm_gradient[t.row][0], t.r) << t.row;
        EXPECT_EQ(cflm_gradient[t.row][1], t.g) << t.row;
        EXPECT_EQ(cflm_gradient[t.row][2], t.b) << t.row;
    }
    for (int i = 1; i < 200; i++)
        for (int c = 0; c < 3; c++) {
            EXPECT_GE(cflm_gradient[i][c], cflm_gradient[i - 1][c]) << i;
            EXPECT_LE(cflm_gradient[i][c] - cflm_gradient[i - 1][c], 4) << i;
        }
}

TEST(GraphicsTables, LifeRulesInRuleOrder)
{
    for (int r = 0; r < 24; r++)
        EXPECT_EQ(life_rule_list[r].rule, r);
    EXPECT_STREQ(life_rule_list[0].name, "GOL");
    EXPECT_STREQ(life_rule_list[23].name, "BRAN");
}

} // namespace
