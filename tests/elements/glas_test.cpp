// GLAS: breaking on a pressure change between two frames.
#include "tests/elements/element_grid_fixture.h"

#include "elements/crystals.h"

namespace {

typedef ElementGridTest GlasTest;

TEST_F(GlasTest, BreaksWhenThePressureChangesByMoreThanAQuarter)
{
    const struct {
        float from, to;
        int breaks;
    } cases[] = {{0.0f, 0.25f, 0}, {0.0f, 0.26f, 1}, {0.0f, -0.26f, 1}, {10.0f, 10.2f, 0}, {-3.0f, 3.0f, 1}};
    for (const auto &c : cases) {
        sim_reset();
        pressure_at(100, 100) = c.from; // creation takes the cell's pressure
        int g = place(100, 100, EL_GLAS);
        EXPECT_EQ(run(glas_update, g), 0);
        EXPECT_EQ(run(glas_update, g), 0);
        ASSERT_EQ(parts[g].type, EL_GLAS);
        pressure_at(100, 100) = c.to;
        EXPECT_EQ(run(glas_update, g), 0);
        EXPECT_EQ(parts[g].type, c.breaks ? EL_BGLA : EL_GLAS) << c.from << " -> " << c.to;
    }
}

} // namespace
