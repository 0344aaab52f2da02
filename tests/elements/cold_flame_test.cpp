// C-5 and ANAR turning into cold flame.
#include "tests/elements/burning_fixture.h"

namespace {

// Puts one trigger particle diagonally beside a C-5 or ANAR, updates it until it changes type or
// 500 updates pass, and checks the result. A change leaves marks on the particle, on its trigger
// and in the pressure map. A case that must not fire runs through all 500 updates.
typedef BurningTest ColdFlameTest;

TEST_F(ColdFlameTest, TriggersAndEffects)
{
    // The trigger's state matters as well as its element: LN2 sets off C-5 at 70.15 K but not at
    // 100 K, and HSWC does so with life 10 but not with 0.
    const struct {
        int t, trigger, trigger_life;
        float trigger_temp;
        int fires;
        float pressure;
    } cases[] = {
        {EL_C5, EL_LN2, 0, 70.15f, 1, 1.5f},    {EL_C5, EL_LN2, 0, 100.0f, 0, 0},
        {EL_C5, EL_CFLM, 0, 295.15f, 1, 1.5f},  {EL_C5, EL_C5, 0, 50.0f, 0, 0},
        {EL_C5, EL_HSWC, 0, 50.0f, 0, 0},       {EL_C5, EL_HSWC, 10, 50.0f, 1, 1.5f},
        {EL_C5, EL_INSL, 0, 50.0f, 0, 0},       {EL_ANAR, EL_CFLM, 0, 295.15f, 1, -0.5f},
        {EL_ANAR, EL_LN2, 0, 70.15f, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.t);
        int n = place(101, 99, c.trigger);
        parts[n].life = c.trigger_life;
        parts[n].temp = c.trigger_temp;
        update_func_t f = c.t == EL_C5 ? c5_update : anar_update;
        for (int k = 0; k < 500 && parts[i].type == c.t; k++)
            EXPECT_EQ(run(f, i), 0);
        EXPECT_EQ(parts[i].type == EL_CFLM, c.fires) << c.t << " by " << c.trigger;
        if (c.fires) {
            EXPECT_EQ(elem_at(100, 100), EL_CFLM);
            EXPECT_EQ(parts[i].temp, 0.0f);
            // The trigger is chilled along with the particle it set off.
            EXPECT_EQ(parts[n].temp, 0.0f);
            EXPECT_GE(parts[i].life, 50);
            EXPECT_LT(parts[i].life, 200);
            EXPECT_FLOAT_EQ(pressure_at(100, 100), c.pressure);
        }
    }
}

} // namespace
