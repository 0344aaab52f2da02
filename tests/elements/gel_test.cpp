// GEL: soaking water-like neighbours, trading water with SPNG and GEL, and
// the pull toward its neighbours.
#include "tests/elements/element_grid_fixture.h"

#include "elements/absorbent.h"

namespace {

typedef ElementGridTest GelTest;

TEST_F(GelTest, SoaksWaterLikeNeighboursUntilFull)
{
    const struct {
        int neighbour;
        int gel_tmp;
        int left; // what stands at the neighbour's pixel afterwards
        int gained;
    } cases[] = {
        {EL_WATR, 0, 0, 1},        {EL_DSTW, 50, 0, 1},       {EL_FRZW, 99, 0, 1},
        {EL_PSTE, 0, EL_CLST, 1},  {EL_BUBW, 0, EL_CO2, 1},   {EL_WATR, 100, EL_WATR, 0},
        {EL_WATR, 130, EL_WATR, 0}, {EL_STNE, 0, EL_STNE, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int g = place(100, 100, EL_GEL);
        parts[g].tmp = c.gel_tmp;
        place(102, 101, c.neighbour);
        for (int k = 0; k < 3000 && elem_at(102, 101) == c.neighbour; k++)
            run(gel_update, g);
        EXPECT_EQ(elem_at(102, 101), c.left) << c.neighbour << " at tmp " << c.gel_tmp;
        int clamped = c.gel_tmp > 100 ? 100 : c.gel_tmp;
        EXPECT_EQ(parts[g].tmp, clamped + c.gained) << c.neighbour << " at tmp " << c.gel_tmp;
    }
}

TEST_F(GelTest, SaltWaterLeavesSaltOneTimeInFour)
{
    int salt = 0, gone = 0;
    for (int trial = 0; trial < 400; trial++) {
        sim_reset();
        int g = place(100, 100, EL_GEL);
        place(101, 100, EL_SLTW);
        for (int k = 0; k < 3000 && elem_at(101, 100) == EL_SLTW; k++)
            run(gel_update, g);
        ASSERT_EQ(parts[g].tmp, 1);
        salt += elem_at(101, 100) == EL_SALT;
        gone += elem_at(101, 100) == 0;
    }
    EXPECT_EQ(salt + gone, 400);
    EXPECT_GT(salt, 70);
    EXPECT_LT(salt, 130);
}

TEST_F(GelTest, WaterFlowsTowardTheDrierSide)
{
    const struct {
        int neighbour;
        int gel, other;           // gel tmp, neighbour's water (SPNG life, GEL tmp)
        int gel_after, other_after;
    } cases[] = {
        {EL_SPNG, 10, 10, 10, 10}, {EL_SPNG, 10, 20, 11, 19}, {EL_SPNG, 20, 10, 19, 11},
        {EL_SPNG, 100, 100, 100, 100}, {EL_SPNG, 100, 98, 99, 99}, {EL_GEL, 10, 5, 9, 6}, {EL_GEL, 10, 9, 10, 9},
        {EL_GEL, 5, 10, 5, 10},
    };
    for (const auto &c : cases) {
        sim_reset();
        int g = place(100, 100, EL_GEL);
        parts[g].tmp = c.gel;
        int n = place(101, 100, c.neighbour);
        int32_t &water = c.neighbour == EL_SPNG ? parts[n].life : parts[n].tmp;
        water = c.other;
        run(gel_update, g);
        EXPECT_EQ(parts[g].tmp, c.gel_after) << c.neighbour << " " << c.gel << "/" << c.other;
        EXPECT_EQ(water, c.other_after) << c.neighbour << " " << c.gel << "/" << c.other;
    }
}

TEST_F(GelTest, PullsTowardItsNeighbours)
{
    // d2 = 2 at a diagonal: per = (1.5 / 3.5 - 0.5) * 5.
    const float pull = (1.5f / 3.5f - 0.5f) * 5.0f;
    const struct {
        int neighbour;
        int rx, ry, tmp;
        float own_vx;       // the GEL's velocity afterwards
        float neighbour_vx; // the neighbour's
    } cases[] = {
        {EL_STNE, 1, 1, 0, -pull, pull},          // powder: both move
        {EL_METL, 1, 1, 0, -pull, 0.0f},          // static solid: only the GEL
        {EL_OIL, 1, 1, 0, -pull * 0.1f, 0.0f},    // liquid: a tenth
        {EL_STNE, 1, 1, 100, 0.0f, 0.0f},         // full GEL does not pull
        {EL_STNE, 1, 0, 0, 0.0f, 0.0f},           // too close
        {EL_STNE, 2, 1, 0, 0.0f, 0.0f},           // outer ring, falling element
        {EL_METL, 2, 2, 0, -2 * ((7.5f / 15.5f - 0.5f) * 5.0f), 0.0f}, // outer ring, static
    };
    for (const auto &c : cases) {
        sim_reset();
        int g = place(100, 100, EL_GEL);
        parts[g].tmp = c.tmp;
        int n = place(100 + c.rx, 100 + c.ry, c.neighbour);
        run(gel_update, g);
        EXPECT_NEAR(parts[g].vx, c.own_vx, 1e-5f) << c.neighbour << " at " << c.rx << "," << c.ry;
        EXPECT_NEAR(parts[n].vx, c.neighbour_vx, 1e-5f) << c.neighbour << " at " << c.rx << "," << c.ry;
    }
}

} // namespace
