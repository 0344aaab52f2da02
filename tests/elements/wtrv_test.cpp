// WTRV flashing into fire by rubidium and cooling itself when made by fire.
#include "tests/elements/burning_fixture.h"

namespace {

// Runs wtrv_update directly on one steam particle to check when rubidium turns it into fire, and
// when steam whose ctype marks it as made by fire loses heat.
typedef BurningTest WtrvTest;

TEST_F(WtrvTest, RubidiumFlashesSteamOutsideLegacyMode)
{
    const struct {
        int legacy;
        float temp;
        int flashes;
    } cases[] = {{0, 400.0f, 1}, {1, 400.0f, 0}, {0, 285.15f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        // sim_reset keeps this setting, so each case sets its own.
        legacyEnable = c.legacy;
        int s = place(100, 100, EL_WTRV);
        place(102, 100, EL_RBDM);
        parts[s].temp = c.temp;
        // The flash is left to chance, hence the many tries; the loop stops once the particle is
        // no longer steam.
        for (int k = 0; k < 5000 && parts[s].type == EL_WTRV; k++)
            EXPECT_EQ(run(wtrv_update, s), 0);
        EXPECT_EQ(parts[s].type == EL_FIRE, c.flashes) << c.legacy << " " << c.temp;
        if (c.flashes) {
            EXPECT_EQ(parts[s].life, 4);
            EXPECT_EQ(parts[s].ctype, EL_WATR);
        }
    }
}

TEST_F(WtrvTest, SteamFromFireCoolsItself)
{
    int s = place(100, 100, EL_WTRV);
    parts[s].temp = 2000.0f;
    parts[s].ctype = EL_FIRE;
    run(wtrv_update, s);
    EXPECT_FLOAT_EQ(parts[s].temp, 2000.0f * 0.999f);
    parts[s].ctype = 0;
    run(wtrv_update, s);
    EXPECT_FLOAT_EQ(parts[s].temp, 2000.0f * 0.999f);
    parts[s].ctype = EL_FIRE;
    // Steam at 2000 drops to 1998 in one update, but at 1273 it keeps its heat.
    parts[s].temp = 1273.0f;
    run(wtrv_update, s);
    EXPECT_FLOAT_EQ(parts[s].temp, 1273.0f);
}

} // namespace
