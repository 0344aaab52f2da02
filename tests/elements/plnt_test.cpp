// PLNT and VINE: drinking, burning, breathing, and vines on wood.
#include "tests/elements/element_grid_fixture.h"

#include "elements/living.h"

namespace {

// Runs plnt_update and vine_update on a plant or vine set up by hand, mostly repeating the call
// until something changes, since a single update may do nothing. The life and tmp values left
// behind show which reaction took place. The last test leaves the plant to whole frames instead.
typedef ElementGridTest PlntTest;

TEST_F(PlntTest, NeighboursChangeThePlant)
{
    const struct {
        int neighbour;
        int neighbour_after; // at the neighbour's pixel once it reacted
        int plant_after;
    } cases[] = {
        {EL_WATR, EL_PLNT, EL_PLNT}, // drinks and grows
        {EL_LAVA, EL_LAVA, EL_FIRE}, // catches fire
        {EL_SMKE, 0, EL_PLNT},       // breathes smoke in
        {EL_CO2, 0, EL_PLNT},
    };
    for (const auto &c : cases) {
        sim_reset();
        int p = place(100, 100, EL_PLNT);
        // The neighbour sits two pixels across and one up, so the plant must reach beyond the
        // pixels that touch it.
        int n = place(102, 99, c.neighbour);
        // A non-zero start shows that water turned plant gets life 0 rather than keeping its own.
        parts[n].life = 33;
        int k = 0;
        while (k++ < 5000 && elem_at(102, 99) == c.neighbour && parts[p].type == EL_PLNT)
            run(plnt_update, p);
        EXPECT_EQ(elem_at(102, 99), c.neighbour_after) << c.neighbour;
        EXPECT_EQ(parts[p].type, c.plant_after) << c.neighbour;
        if (c.neighbour == EL_WATR) {
            EXPECT_EQ(parts[n].life, 0);
        }
        if (c.neighbour == EL_LAVA) {
            EXPECT_EQ(parts[p].life, 4);
        }
        if (c.neighbour == EL_SMKE || c.neighbour == EL_CO2) {
            EXPECT_GE(parts[p].life, 60);
            EXPECT_LE(parts[p].life, 119);
        }
    }
}

TEST_F(PlntTest, BreathesOutOxygenIntoEveryFreeCellWhenLifeReachesTwo)
{
    int p = place(100, 100, EL_PLNT);
    place(101, 101, EL_STNE);
    parts[p].life = 3;
    run(plnt_update, p);
    EXPECT_EQ(count(EL_OXYG), 0);
    parts[p].life = 2;
    run(plnt_update, p);
    // Eight neighbours less the stone give seven OXYG, and life drops to 0 so the plant does not
    // breathe out again.
    EXPECT_EQ(count(EL_OXYG), 7);
    EXPECT_EQ(parts[p].life, 0);
    EXPECT_EQ(elem_at(101, 101), EL_STNE);
}

TEST_F(PlntTest, SproutsVinesOnWoodOnlyWhenAllowed)
{
    // Either vine_mode or the plant's own tmp allows vines, but an empty count of 0 stops them.
    // Wood at (2, -1) works while (2, 1) and (-2, -1) do not.
    const struct {
        int rx, ry;  // the wood's offset
        int empty;   // empty_neighbours handed to the update
        int mode, tmp;
        int sprouts;
    } cases[] = {
        {1, 0, 8, 1, 0, 1},  {1, 0, 8, 0, 1, 1},  {1, 0, 8, 0, 0, 0}, {1, 0, 0, 1, 1, 0},
        {2, 1, 8, 1, 1, 0},  {2, -1, 8, 1, 1, 1}, {-2, -1, 8, 1, 1, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        vine_mode = c.mode;
        int p = place(100, 100, EL_PLNT);
        parts[p].tmp = c.tmp;
        place(100 + c.rx, 100 + c.ry, EL_WOOD);
        for (int k = 0; k < 2000 && count(EL_VINE) == 0; k++)
            plnt_update(p, 100, 100, c.empty, 8);
        EXPECT_EQ(count(EL_VINE) > 0, c.sprouts)
            << c.rx << "," << c.ry << " empty " << c.empty << " mode " << c.mode << " tmp " << c.tmp;
    }
}

TEST_F(PlntTest, VineGrowsThenSettlesIntoPlant)
{
    int grew = 0, settled = 0;
    for (int trial = 0; trial < 200; trial++) {
        sim_reset();
        int v = place(100, 100, EL_VINE);
        parts[v].tmp = 5;
        parts[v].temp = 310.0f;
        while (parts[v].type == EL_VINE)
            run(vine_update, v);
        ASSERT_EQ(parts[v].type, EL_PLNT);
        // A VINE still present after this one turned to PLNT means it grew: the new one has its
        // 310 K and the old one gets tmp 1. Otherwise it settled where it stood and kept tmp 5.
        if (count(EL_VINE) == 1) {
            grew++;
            EXPECT_EQ(parts[v].tmp, 1);
            for (int k = 0; k < max_parts; k++) {
                if (parts[k].type == EL_VINE) {
                    EXPECT_FLOAT_EQ(parts[k].temp, 310.0f);
                }
            }
        } else {
            settled++;
            EXPECT_EQ(count(EL_VINE), 0);
            EXPECT_EQ(parts[v].tmp, 5);
        }
    }
    // Growing is the likelier outcome, but 200 trials must show both.
    EXPECT_GT(grew, settled);
    EXPECT_GT(settled, 0);
}

TEST_F(PlntTest, PlantNextToWaterGrowsInTheFrame)
{
    // A diamond cup of water with a plant at the bottom.
    fill(100, 200, 120, 200, EL_DMND);
    fill(100, 185, 100, 199, EL_DMND);
    fill(120, 185, 120, 199, EL_DMND);
    place(110, 199, EL_PLNT);
    fill(101, 190, 119, 199, EL_WATR);
    frames(300);
    EXPECT_GT(count(EL_PLNT), 3);
}

} // namespace
