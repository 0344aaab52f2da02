// GOO: melting under pressure, drifting with the air, and disappearing.
#include "tests/elements/element_grid_fixture.h"

#include "elements/absorbent.h"

namespace {

typedef ElementGridTest GooTest;

TEST_F(GooTest, PressureStartsTheMeltingCountdown)
{
    const struct {
        float pressure;
        int melts;
    } cases[] = {{1.0f, 0}, {1.01f, 1}, {-5.0f, 0}, {20.0f, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int g = place(100, 100, EL_GOO);
        pressure_at(100, 100) = c.pressure;
        velocity_x_map[100 / cell_size][100 / cell_size] = 2.0f;
        velocity_y_map[100 / cell_size][100 / cell_size] = -1.0f;
        run(goo_update, g);
        if (c.melts) {
            EXPECT_GE(parts[g].life, 300) << c.pressure;
            EXPECT_LE(parts[g].life, 379) << c.pressure;
            EXPECT_FLOAT_EQ(parts[g].vx, 0.2f);
            EXPECT_FLOAT_EQ(parts[g].vy, -0.1f);
        } else {
            EXPECT_EQ(parts[g].life, 0) << c.pressure;
            EXPECT_FLOAT_EQ(parts[g].vx, 0.0f);
        }
    }
}

TEST_F(GooTest, PressedGooDisappearsInTheFrame)
{
    fill(100, 200, 110, 200, EL_DMND);
    int g = place(105, 199, EL_GOO);
    pressure_at(105, 199) = 2.0f;
    frames(1);
    int life = parts[g].life;
    ASSERT_GE(life, 299);
    frames(life - 1);
    EXPECT_EQ(parts[g].type, EL_GOO);
    frames(2);
    EXPECT_EQ(parts[g].type, 0);
}

} // namespace
