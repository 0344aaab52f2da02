// Antimatter: what it annihilates, into what, and its fourth contact.
#include "elements/fusion.h"

#include "tests/elements/reaction_fixture.h"

namespace {

typedef ReactionTest AntimatterTest;

TEST_F(AntimatterTest, AnnihilatesThreeAndDiesOnTheFourthContact)
{
    int a = place(100, 100, EL_AMTR);
    // In scan order (columns, then rows): three annihilated, the fourth survives.
    const int xy[4][2] = {{99, 99}, {99, 101}, {100, 101}, {101, 100}};
    // Slots are remembered because a stone turned into light keeps its slot but leaves the
    // particle map.
    int ids[4];
    for (int k = 0; k < 4; k++)
        ids[k] = place(xy[k][0], xy[k][1], EL_STNE);
    EXPECT_EQ(run(amtr_update, a), 1);
    EXPECT_EQ(parts[a].type, 0);
    for (int k = 0; k < 3; k++) {
        EXPECT_NE(parts[ids[k]].type, EL_STNE) << k;
        EXPECT_EQ(elem_at(xy[k][0], xy[k][1]), 0) << k;
        // A slot that still has a type must now be light, found in the energy map at the stone's
        // old pixel.
        if (parts[ids[k]].type) {
            EXPECT_EQ(parts[ids[k]].type, EL_PHOT);
            EXPECT_EQ(energy_at(xy[k][0], xy[k][1]), EL_PHOT);
        }
    }
    EXPECT_EQ(parts[ids[3]].type, EL_STNE);
    // Each annihilation lowers the pressure by 2, so three give -6; the fourth contact adds
    // nothing.
    EXPECT_FLOAT_EQ(pressure_at(100, 100), -6.0f);
    expect_store_consistent();

    // About one annihilation in ten leaves light.
    reset();
    a = place(100, 100, EL_AMTR);
    int photons = 0;
    for (int k = 0; k < 3000; k++) {
        // Life counts the contacts so far. Without this reset the antimatter would die on the
        // fourth round.
        parts[a].life = 0;
        int s = place(101, 101, EL_STNE);
        EXPECT_EQ(run(amtr_update, a), 0);
        EXPECT_EQ(parts[a].life, 1);
        photons += parts[s].type == EL_PHOT;
        // Removes the photon, so that light from earlier rounds does not pile up in the store.
        if (parts[s].type)
            sim_kill_particle(s);
    }
    // The expected count is 3000 / 10 = 300 with a standard deviation of about 16, so 60 leaves a
    // wide margin.
    EXPECT_NEAR(photons, 300, 60);
}

TEST_F(AntimatterTest, SparesWhatItMustNotDestroy)
{
    const struct {
        int t, life;
        // Used twice: as the contact count expected in the antimatter's life, and as whether the
        // neighbour changed type.
        int annihilated;
    } cases[] = {
        {EL_DMND, 0, 0}, {EL_CLNE, 0, 0}, {EL_VOID, 0, 0}, {EL_VACU, 0, 0}, {EL_BHOL, 0, 0},
        {EL_PRTI, 0, 0}, {EL_PRTO, 0, 0}, {EL_PPTI, 0, 0}, {EL_PPTO, 0, 0}, {EL_AMTR, 0, 0},
        {EL_PINV, 10, 0}, {EL_PINV, 0, 1}, {EL_BCLN, 0, 1}, {EL_WATR, 0, 1},
    };
    for (const auto &c : cases) {
        reset();
        int a = place(100, 100, EL_AMTR);
        int n = place(101, 99, c.t);
        parts[n].life = c.life;
        EXPECT_EQ(run(amtr_update, a), 0);
        EXPECT_EQ(parts[a].life, c.annihilated) << c.t;
        // Compares with the old type rather than 0, since an annihilated particle may have become
        // PHOT.
        EXPECT_EQ(parts[n].type != c.t, c.annihilated) << c.t;
    }
    // The ctype filter: only STNE, or everything but STNE.
    const struct {
        int inverted, stone_goes, wood_goes;
    } filters[] = {{0, 1, 0}, {1, 0, 1}};
    for (const auto &c : filters) {
        reset();
        int a = place(100, 100, EL_AMTR);
        parts[a].ctype = EL_STNE;
        parts[a].tmp = c.inverted;
        int s = place(99, 100, EL_STNE);
        int w = place(101, 100, EL_WOOD);
        EXPECT_EQ(run(amtr_update, a), 0);
        EXPECT_EQ(parts[s].type != EL_STNE, c.stone_goes);
        EXPECT_EQ(parts[w].type != EL_WOOD, c.wood_goes);
    }
}

} // namespace
