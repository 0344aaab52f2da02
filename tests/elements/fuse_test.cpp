// FUSE and FSEP: lighting by sparks and heat, burning into plasma, crushing.
#include "tests/elements/burning_fixture.h"

namespace {

typedef BurningTest FuseTest;

static int make_spark(int x, int y)
{
    int s = sim_create_particle(create_unchecked, x, y, EL_METL);
    sim_change_type(s, x, y, EL_SPRK);
    parts[s].ctype = EL_METL;
    parts[s].life = 4;
    return s;
}

TEST_F(FuseTest, SparkLightsFuseAtOnceAndFsepByChance)
{
    int i = place(100, 100, EL_FUSE);
    make_spark(102, 102);
    run(fuse_update, i);
    EXPECT_EQ(parts[i].life, 39);

    int lit = 0;
    const int trials = 3000;
    sim_reset();
    i = place(100, 100, EL_FSEP);
    make_spark(101, 100);
    for (int k = 0; k < trials; k++) {
        parts[i].life = 50;
        run(fsep_update, i);
        lit += parts[i].life == 39;
    }
    EXPECT_GT(lit, trials / 15 / 2);
    EXPECT_LT(lit, trials / 15 * 2);
}

TEST_F(FuseTest, HeatLightsWithChance)
{
    const struct {
        int t;
        float temp;
        int lights;
    } cases[] = {
        {EL_FUSE, 973.15f, 1}, {EL_FUSE, 973.0f, 0}, {EL_FSEP, 673.15f, 1}, {EL_FSEP, 673.0f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, c.t);
        place(101, 100, EL_STNE);
        parts[i].temp = c.temp;
        for (int k = 0; k < 2000 && parts[i].life == 50; k++)
            run(c.t == EL_FUSE ? fuse_update : fsep_update, i);
        EXPECT_EQ(parts[i].life == 39, c.lights) << c.t << " at " << c.temp;
    }
}

TEST_F(FuseTest, BurnsIntoPlasmaAndCrushesIntoFsep)
{
    for (int t : {EL_FUSE, EL_FSEP}) {
        sim_reset();
        int i = place(100, 100, t);
        parts[i].life = 39;
        for (int k = 0; k < 39; k++)
            EXPECT_EQ(run(t == EL_FUSE ? fuse_update : fsep_update, i), 0);
        EXPECT_EQ(parts[i].life, 0);
        EXPECT_EQ(run(t == EL_FUSE ? fuse_update : fsep_update, i), 1);
        EXPECT_EQ(parts[i].type, EL_PLSM);
        EXPECT_EQ(parts[i].life, 50);
    }
    int i = place(200, 200, EL_FUSE);
    pressure_at(200, 200) = 3.0f;
    int n = 0;
    while (n < 100 && parts[i].type == EL_FUSE) {
        n++;
        run(fuse_update, i);
    }
    EXPECT_EQ(parts[i].type, EL_FSEP);
    EXPECT_EQ(n, 41);
}

} // namespace
