// The flame routine: how flames end, what they ignite, and the legacy rules.
#include <math.h>

#include "elements/element_functions.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "tests/elements/burning_fixture.h"

namespace {

typedef BurningTest FireTest;

TEST_F(FireTest, FlamesEndAsWaterSmokeOrNothing)
{
    const struct {
        int t, life, tmp, ctype;
        float temp;
        int want, want_ctype;
    } cases[] = {
        {EL_FIRE, 1, 3, 0, 3000.0f, EL_DSTW, EL_FIRE},
        {EL_FIRE, 1, 0, 0, 624.0f, EL_SMKE, 0},
        {EL_FIRE, 0, 0, 0, 300.0f, EL_SMKE, 0},
        {EL_FIRE, 1, 0, 0, 625.0f, EL_FIRE, 0},
        {EL_FIRE, 2, 3, 0, 300.0f, EL_FIRE, 0},
        {EL_PLSM, 1, 0, EL_NBLE, 3000.0f, EL_NBLE, EL_NBLE},
        {EL_PLSM, 1, 3, 0, 3000.0f, EL_DSTW, EL_FIRE},
        {EL_PLSM, 1, 0, 0, 300.0f, EL_PLSM, 0},
        {EL_LAVA, 1, 3, 0, 1500.0f, EL_LAVA, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.t);
        parts[i].life = c.life;
        parts[i].tmp = c.tmp;
        parts[i].ctype = c.ctype;
        parts[i].temp = c.temp;
        EXPECT_EQ(run(fire_update, i), 0);
        EXPECT_EQ(parts[i].type, c.want) << c.t << " life " << c.life << " temp " << c.temp;
        EXPECT_EQ(elem_at(100, 100), c.want);
        EXPECT_EQ(parts[i].ctype, c.want_ctype);
        if (c.want == EL_SMKE) {
            EXPECT_GE(parts[i].life, 250);
            EXPECT_LE(parts[i].life, 269);
        }
        if (c.want == EL_DSTW || c.want == EL_NBLE) {
            EXPECT_EQ(parts[i].life, 0);
        }
    }
}

TEST_F(FireTest, EnclosedFlameLightsOnlyExplosives)
{
    // A flame packed in wood: no empty neighbour, no wood ever lights.
    int i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    for (int y = 98; y <= 102; y++)
        for (int x = 98; x <= 102; x++)
            if (x != 100 || y != 100)
                place(x, y, EL_WOOD);
    for (int k = 0; k < 3000; k++)
        fire_update(i, 100, 100, 0, 8);
    EXPECT_EQ(count(EL_WOOD), 24);
    EXPECT_EQ(count(EL_FIRE), 1);
    // With one empty neighbour the wood catches.
    for (int k = 0; k < 3000 && count(EL_WOOD) == 24; k++)
        fire_update(i, 100, 100, 1, 8);
    EXPECT_LT(count(EL_WOOD), 24);

    // An explosive neighbour catches without empty neighbours, with the
    // flame's heat plus half its flammability and a push on the flame's cell.
    sim_reset();
    i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    int n = place(102, 101, EL_NITR);
    for (int k = 0; k < 100 && parts[n].type == EL_NITR; k++)
        fire_update(i, 100, 100, 0, 8);
    ASSERT_EQ(parts[n].type, EL_FIRE);
    EXPECT_EQ(elem_at(102, 101), EL_FIRE);
    EXPECT_FLOAT_EQ(parts[n].temp, element_table[EL_FIRE].heat + 500.0f);
    EXPECT_FLOAT_EQ(parts[n].temp, 1195.15f);
    EXPECT_GE(parts[n].life, 180);
    EXPECT_LT(parts[n].life, 260);
    EXPECT_EQ(parts[n].ctype, 0);
    EXPECT_EQ(parts[n].tmp, 0);
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 0.25f);
}

TEST_F(FireTest, RefusedIgnitions)
{
    const struct {
        int burner, fuel, fuel_life;
        float fuel_temp, pressure;
    } cases[] = {
        {EL_SPRK, EL_RBDM, 0, 295.15f, 0},
        {EL_SPRK, EL_LRBD, 0, 295.15f, 0},
        {EL_SPRK, EL_INSL, 0, 295.15f, 0},
        {EL_PHOT, EL_INSL, 0, 295.15f, 0},
        {EL_FIRE, EL_SPNG, 5, 295.15f, 0},
        {EL_FIRE, EL_NITR, 0, 295.15f, -100.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_FIRE);
        sim_change_type(i, 100, 100, c.burner);
        parts[i].life = 500;
        int n = place(101, 100, c.fuel);
        parts[n].life = c.fuel_life;
        parts[n].temp = c.fuel_temp;
        pressure_at(101, 100) = c.pressure;
        for (int k = 0; k < 3000; k++)
            fire_update(i, 100, 100, 8, 8);
        EXPECT_EQ(parts[n].type, c.fuel) << c.burner << " on " << c.fuel;
    }
    // Hydrogen burns only below 2273.15 K (and only through its own flammability).
    if (element_table[EL_HYGN].flammable) {
        sim_reset();
        int i = place(100, 100, EL_FIRE);
        parts[i].life = 500;
        int n = place(101, 100, EL_HYGN);
        parts[n].temp = 2273.15f;
        for (int k = 0; k < 3000; k++)
            fire_update(i, 100, 100, 8, 8);
        EXPECT_EQ(parts[n].type, EL_HYGN);
    }
    // A dry sponge and a flame of another burner do catch.
    sim_reset();
    int i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    int n = place(101, 100, EL_SPNG);
    parts[n].life = 0;
    for (int k = 0; k < 3000 && parts[n].type == EL_SPNG; k++)
        fire_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_FIRE);
}

TEST_F(FireTest, IgnitionBehindWallsAndAtHighPressure)
{
    // A neighbour in a walled cell never lights; in a STREAM cell it does.
    int i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    int walled = place(102, 100, EL_NITR);
    int stream = place(98, 100, EL_NITR);
    wall_map[100 / 4][102 / 4] = 131;
    wall_map[100 / 4][98 / 4] = 125;
    for (int k = 0; k < 200; k++)
        fire_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[walled].type, EL_NITR);
    EXPECT_EQ(parts[stream].type, EL_FIRE);

    // At high pressure weak fuel always catches at the first try.
    sim_reset();
    i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    int n = place(101, 100, EL_WOOD);
    pressure_at(101, 100) = 200.0f;
    fire_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_FIRE);
}

TEST_F(FireTest, LegacyLavaQuenchesAndMeltsOnAsRock)
{
    legacyEnable = 1;
    // Water in the first column scanned, C-4 later at a pressure that
    // makes melting certain (20 x 50 = 1000).
    int lava = place(100, 100, EL_LAVA);
    parts[lava].life = 100;
    parts[lava].ctype = 0;
    int water = place(98, 100, EL_WATR);
    int c4 = place(102, 100, EL_C4);
    pressure_at(102, 100) = 20.0f;
    EXPECT_EQ(fire_legacy_update(lava, 100, 100, 8, 8), 0);
    EXPECT_EQ(parts[water].type, 0);
    EXPECT_EQ(parts[lava].type, EL_STNE);
    EXPECT_EQ(parts[c4].type, EL_LAVA);
    EXPECT_EQ(parts[c4].ctype, EL_C4);
    EXPECT_GE(parts[c4].life, 240);

    // A spent LAVA solidifies into its ctype and stops.
    sim_reset();
    legacyEnable = 1;
    lava = place(100, 100, EL_LAVA);
    parts[lava].life = 0;
    parts[lava].ctype = EL_GLAS;
    c4 = place(101, 100, EL_C4);
    pressure_at(101, 100) = 20.0f;
    EXPECT_EQ(fire_legacy_update(lava, 100, 100, 8, 8), 1);
    EXPECT_EQ(parts[lava].type, EL_GLAS);
    EXPECT_EQ(parts[lava].ctype, 0);
    EXPECT_EQ(parts[c4].type, EL_C4);

    // Water puts a flame out; ice turns to water by its type alone.
    sim_reset();
    legacyEnable = 1;
    int fire = place(100, 100, EL_FIRE);
    parts[fire].life = 100;
    int ice = place(98, 99, EL_ICE);
    EXPECT_EQ(fire_update(fire, 100, 100, 8, 8), 0);
    EXPECT_EQ(parts[fire].type, 0);
    EXPECT_EQ(parts[ice].type, EL_WATR);
    EXPECT_EQ(elem_at(98, 99), EL_ICE);

    // A flame never melts metals, and sparks run no legacy rules.
    sim_reset();
    legacyEnable = 1;
    fire = place(100, 100, EL_FIRE);
    int metal = place(101, 100, EL_METL);
    pressure_at(101, 100) = 5000.0f;
    EXPECT_EQ(fire_legacy_update(fire, 100, 100, 8, 8), 0);
    EXPECT_EQ(parts[metal].type, EL_METL);
    sim_change_type(fire, 100, 100, EL_SPRK);
    place(99, 100, EL_WATR);
    EXPECT_EQ(fire_legacy_update(fire, 100, 100, 8, 8), 0);
    EXPECT_EQ(elem_at(99, 100), EL_WATR);
}

TEST_F(FireTest, NonFinitePressureIsHarmless)
{
    int i = place(100, 100, EL_FIRE);
    parts[i].life = 500;
    int n = place(101, 100, EL_WOOD);
    pressure_at(101, 100) = NAN;
    for (int k = 0; k < 100; k++)
        fire_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_WOOD);
    pressure_at(101, 100) = INFINITY;
    fire_update(i, 100, 100, 8, 8);
    EXPECT_EQ(parts[n].type, EL_FIRE);
}

TEST_F(FireTest, DyingFlameInTheFrame)
{
    elem_install_functions();
    sim_build_move_table();
    const struct {
        float temp;
        int want;
    } cases[] = {{624.0f, EL_SMKE}, {625.0f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int i = place(300, 200, EL_FIRE);
        parts[i].life = 3;
        parts[i].temp = c.temp;
        for (int k = 0; k < 4 && parts[i].type == EL_FIRE; k++)
            sim_update_frame();
        EXPECT_EQ(parts[i].type, c.want) << c.temp;
    }
}

} // namespace
