// GLOW: water into DEUT, and the pressure and motion it records.
#include "elements/waters.h"
#include "tests/elements/burning_fixture.h"

namespace {

typedef BurningTest GlowTest;

TEST_F(GlowTest, RecordsPressureAndMotion)
{
    const struct {
        float pressure, air_x, air_y, vx, vy;
        int ctype, tmp;
    } cases[] = {
        {2.7f, 0, 0, 0, 0, 32, 0},
        {-2.7f, 0, 0, 0, 0, -32, 0},
        {0, 0.5f, 0.25f, 0.1f, 0.2f, 0, 12 + 19},
        {0, -0.5f, -0.25f, -0.1f, -0.2f, 0, 12 + 19},
        {1.0e30f, 0, 0, 1.0e30f, 0, 1600000000, 100000000}, // held in int range
    };
    for (const auto &c : cases) {
        sim_reset();
        int g = place(100, 100, EL_GLOW);
        pressure_at(100, 100) = c.pressure;
        velocity_x_map[25][25] = c.air_x;
        velocity_y_map[25][25] = c.air_y;
        parts[g].vx = c.vx;
        parts[g].vy = c.vy;
        EXPECT_EQ(glow_update(g, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[g].ctype, c.ctype) << c.pressure;
        EXPECT_EQ(parts[g].tmp, c.tmp) << c.air_x << " " << c.vx;
    }
}

TEST_F(GlowTest, TurnsWaterIntoDeuteriumAndIsUsedUp)
{
    int g = place(100, 100, EL_GLOW);
    int w = place(101, 100, EL_WATR);
    int result = 0;
    for (int k = 0; k < 10000 && !result; k++)
        result = glow_update(g, 100, 100, 8, 8);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(parts[g].type, 0);
    EXPECT_EQ(parts[w].type, EL_DEUT);
    EXPECT_EQ(parts[w].life, 10);
}

} // namespace
