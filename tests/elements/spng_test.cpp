// SPNG: soaking and dripping by fill, pressure and temperature, sharing,
// drying by fire and boiling off as steam.
#include "tests/elements/element_grid_fixture.h"

#include <stdint.h>

#include "elements/absorbent.h"

namespace {

typedef ElementGridTest SpngTest;

TEST_F(SpngTest, SoaksWhenCoolAndUnsqueezedElseDrips)
{
    const struct {
        int life;
        float pressure, temp;
        int soaks; // 1: takes in the water beside it; 0: drips WATR instead
    } cases[] = {
        {49, 3.0f, 295.0f, 1}, {49, 3.5f, 295.0f, 0}, {49, -3.0f, 295.0f, 1},
        {49, -3.5f, 295.0f, 0}, {50, 0.0f, 295.0f, 0}, {20, 0.0f, 374.1f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_SPNG);
        parts[s].life = c.life;
        parts[s].temp = c.temp;
        pressure_at(100, 100) = c.pressure;
        // Everything around taken but one water, so nothing dries off.
        for (int x = 99; x <= 101; x++)
            for (int y = 99; y <= 101; y++)
                if ((x != 100 || y != 100) && (x != 101 || y != 100))
                    place(x, y, EL_GLAS);
        place(101, 100, EL_WATR);
        for (int k = 0; k < 500 && elem_at(101, 100) == EL_WATR; k++)
            run(spng_update, s);
        EXPECT_EQ(elem_at(101, 100), c.soaks ? 0 : EL_WATR) << c.life << " " << c.pressure;
        EXPECT_EQ(parts[s].life, c.life + c.soaks) << c.life << " " << c.pressure;

        // With a free pixel a squeezed or full sponge drips into it.
        if (!c.soaks) {
            sim_kill_particle(map_index(particle_map[99][99]));
            run(spng_update, s);
            EXPECT_EQ(elem_at(99, 99), EL_WATR) << c.life << " " << c.pressure;
            EXPECT_EQ(parts[s].life, c.life - 1);
        }
    }
}

TEST_F(SpngTest, WetSpongeAtBoilingBothSoaksAndSteams)
{
    // The water taken in leaves its pixel free for steam in the same call.
    int soaked_and_steamed = 0;
    for (int trial = 0; trial < 20 && !soaked_and_steamed; trial++) {
        sim_reset();
        int s = place(100, 100, EL_SPNG);
        parts[s].life = 10;
        parts[s].temp = 374.0f;
        place(101, 100, EL_WATR);
        run(spng_update, s);
        if (elem_at(101, 100) == EL_WTRV) {
            soaked_and_steamed = 1;
            EXPECT_EQ(count(EL_WTRV), 8);
            EXPECT_EQ(parts[s].life, 10 + 1 - 8);
            EXPECT_FLOAT_EQ(parts[s].temp, 374.0f - 8 * 20.0f);
            EXPECT_FLOAT_EQ(at(99, 99).temp, 374.0f);
        } else {
            EXPECT_EQ(elem_at(101, 100), EL_WATR);
            EXPECT_EQ(count(EL_WTRV), 7);
        }
    }
    EXPECT_TRUE(soaked_and_steamed);
    // Just below boiling and away from fire it keeps its water.
    sim_reset();
    int s = place(100, 100, EL_SPNG);
    parts[s].life = 10;
    parts[s].temp = 373.9f;
    run(spng_update, s);
    EXPECT_EQ(count(EL_WTRV), 0);
    EXPECT_EQ(parts[s].life, 10);
}

TEST_F(SpngTest, FireDriesTheSpongeAndBurnsShorter)
{
    const struct {
        int fires;
        int life_after; // of a sponge with 30 boxed in: a third, then k
    } cases[] = {{1, 19}, {2, 19}, {4, 18}};
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_SPNG);
        parts[s].life = 30;
        int made = 0, fire[4];
        for (int x = 99; x <= 101; x++)
            for (int y = 99; y <= 101; y++) {
                if (x == 100 && y == 100)
                    continue;
                if (made < c.fires) {
                    fire[made] = place(x, y, EL_FIRE);
                    parts[fire[made]].life = made % 2 ? 30 : 120;
                    made++;
                } else {
                    place(x, y, EL_GLAS);
                }
            }
        run(spng_update, s);
        EXPECT_EQ(parts[s].life, c.life_after) << c.fires;
        for (int k = 0; k < c.fires; k++)
            EXPECT_EQ(parts[fire[k]].life, k % 2 ? 29 : 118) << c.fires;
    }
}

TEST_F(SpngTest, SpongesShareTheirWater)
{
    int wet = place(100, 100, EL_SPNG);
    int dry = place(101, 101, EL_SPNG);
    parts[wet].life = 40;
    // Boxed in so neither drips nor steams.
    for (int x = 98; x <= 103; x++)
        for (int y = 98; y <= 103; y++)
            if (!particle_map[y][x])
                place(x, y, EL_GLAS);
    for (int k = 0; k < 100 && parts[dry].life == 0; k++)
        run(spng_update, wet);
    EXPECT_EQ(parts[wet].life, 20);
    EXPECT_EQ(parts[dry].life, 20);
}

TEST_F(SpngTest, ScriptWrittenWaterIsSafe)
{
    for (int32_t life : {INT32_MIN, -1000000, -1}) {
        sim_reset();
        int s = place(100, 100, EL_SPNG);
        parts[s].life = life;
        place(101, 100, EL_WATR);
        for (int k = 0; k < 20; k++)
            run(spng_update, s);
        EXPECT_EQ(count(EL_WTRV), 0) << life;
        EXPECT_EQ(parts[s].type, EL_SPNG);
    }
}

} // namespace
