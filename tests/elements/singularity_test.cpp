// Singularities and holes: mass written into the gravity map, the
// singularity's suction, eating, merging, seeding and collapse.
#include "elements/fusion.h"

#include <float.h>

#include "tests/elements/reaction_fixture.h"

namespace {

// Checks the updates of holes and singularities by placing one particle, setting its fields and
// reading back the mass map, the pressure map and the particle store. In a singularity life is its
// strength, tmp the number of particles eaten and tmp2 the mode that selects gravity, suction or
// both. Eating and merging raise life, and at life 0 the particle collapses into a blast sized by
// tmp. reset() between cases matters because mass would otherwise carry over from one case to the
// next.
typedef ReactionTest SingularityTest;

// A black hole adds tmp / 1000 per update, held between 0.1 and 51.2: tmp 50 would give 0.05 and
// is raised to 0.1, and 100000 would give 100 and is cut to 51.2.
TEST_F(SingularityTest, HolesAddAndRemoveMassEveryFrame)
{
    ASSERT_NE(grav_mass_map, nullptr);
    const struct {
        int t, tmp;
        float per_update;
    } cases[] = {
        {EL_BHOL, 0, 0.1f},        {EL_BHOL, 50, 0.1f},     {EL_BHOL, 1000, 1.0f},
        {EL_BHOL, 100000, 51.2f},  {EL_BHOL, -40, 0.1f},    {EL_WHOL, 0, -0.1f},
    };
    for (const auto &c : cases) {
        reset();
        int h = place(200, 200, c.t);
        parts[h].tmp = c.tmp;
        EXPECT_EQ(run(c.t == EL_BHOL ? bhol_update : whol_update, h), 0);
        EXPECT_FLOAT_EQ(mass_at(200, 200), c.per_update) << c.t << " tmp " << c.tmp;
        EXPECT_FLOAT_EQ(mass_at(204, 200), 0.0f) << "only its own cell";
    }
    // In the running simulation, once per frame; the map is cleared only
    // when the gravity worker takes it.
    reset();
    // Both holes stand in the same cell, so three frames add 3 x 2 x 0.1 = 0.6.
    place(200, 200, EL_BHOL);
    place(201, 200, EL_BHOL);
    frames(3);
    EXPECT_NEAR(mass_at(200, 200), 0.6f, 1e-5f);
}

// Mode 0 only sucks, mode 1 only pulls, and the other values tried, a negative one included, do
// both.
TEST_F(SingularityTest, PullAndSuctionFollowTheMode)
{
    const int cx = 200 / cell_size, cy = 200 / cell_size;
    const struct {
        int mode;
        int pulls, sucks;
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {-3, 1, 1}};
    for (const auto &c : cases) {
        reset();
        int s = place(200, 200, EL_SING);
        parts[s].life = 100;
        parts[s].tmp2 = c.mode;
        // Starts the cell below under -life, which is -100, the one case in which that cell is
        // changed.
        pressure_map[cy + 1][cx] = -200.0f;
        EXPECT_EQ(run(sing_update, s), 0);
        EXPECT_FLOAT_EQ(mass_at(200, 200), c.pulls ? 5.0f : 0.0f) << c.mode;
        // Toward -life: always the cells right, right-below, left and
        // left-above; the own cell and those above and below only from below -life.
        float pulled = c.sucks ? -10.0f : 0.0f;
        // Each affected cell moves a tenth of the way to -life: from 0 to -10, and from -200 up to
        // -190.
        EXPECT_FLOAT_EQ(pressure_map[cy][cx + 1], pulled) << c.mode;
        EXPECT_FLOAT_EQ(pressure_map[cy + 1][cx + 1], pulled);
        EXPECT_FLOAT_EQ(pressure_map[cy][cx - 1], pulled);
        EXPECT_FLOAT_EQ(pressure_map[cy - 1][cx - 1], pulled);
        EXPECT_FLOAT_EQ(pressure_map[cy - 1][cx + 1], 0.0f);
        EXPECT_FLOAT_EQ(pressure_map[cy][cx], 0.0f);
        EXPECT_FLOAT_EQ(pressure_map[cy - 1][cx], 0.0f);
        EXPECT_FLOAT_EQ(pressure_map[cy + 1][cx], c.sucks ? -190.0f : -200.0f);
    }

    // The mass grows only above -life, and the write-back stays finite.
    const struct {
        // The mass gains a twentieth of its distance from -life: 10 + (100 + 10) / 20 = 15.5. At
        // or below -100 it stays put, and huge or infinite values come back as 1e6.
        float before, after;
    } masses[] = {{-200.0f, -200.0f}, {-100.0f, -100.0f}, {10.0f, 15.5f}, {FLT_MAX, 1e6f},
                  {INFINITY, 1e6f}};
    for (const auto &c : masses) {
        reset();
        int s = place(200, 200, EL_SING);
        parts[s].life = 100;
        parts[s].tmp2 = 1;
        mass_at(200, 200) = c.before;
        run(sing_update, s);
        EXPECT_FLOAT_EQ(mass_at(200, 200), c.after) << c.before;
        EXPECT_FLOAT_EQ(mass_at(204, 200), 0.0f);
    }
}

TEST_F(SingularityTest, EatsMergesAndSeeds)
{
    // Eating: life + 3, one more eaten, the heat taken in.
    int s = place(200, 200, EL_SING);
    parts[s].life = 100;
    parts[s].temp = 9000.0f;
    int n = place(201, 201, EL_STNE);
    parts[n].temp = 2000.0f;
    int k = 0;
    while (parts[n].type == EL_STNE && k++ < 200)
        run(sing_update, s);
    EXPECT_EQ(parts[n].type, 0);
    EXPECT_EQ(parts[s].life, 103);
    EXPECT_EQ(parts[s].tmp, 1);
    // 9000 + 2000 would be 11000; the temperature is capped at 9999.
    EXPECT_FLOAT_EQ(parts[s].temp, 9999.0f);

    // Never DMND, VOID, VACU or BHOL.
    const int spared[] = {EL_DMND, EL_VOID, EL_VACU, EL_BHOL};
    for (int t : spared) {
        reset();
        s = place(200, 200, EL_SING);
        parts[s].life = 100;
        n = place(199, 200, t);
        for (int u = 0; u < 300; u++)
            run(sing_update, s);
        EXPECT_EQ(parts[n].type, t);
        EXPECT_EQ(parts[s].life, 100);
    }

    // Two singularities merge when their lives sum to 255 or less.
    const struct {
        // 200 + 100 passes 255, so both stay, and the heavier one does not eat the other either. A
        // neighbour of life 5 is eaten like ordinary matter: life rises by 3 to 103 instead of by
        // 5, and tmp counts it.
        int life, other, life_after, other_left, eaten;
    } merges[] = {
        {200, 100, 200, 1, 0}, {100, 100, 200, 0, 0}, {100, 155, 255, 0, 0}, {100, 5, 103, 0, 1},
    };
    for (const auto &c : merges) {
        reset();
        s = place(200, 200, EL_SING);
        parts[s].life = c.life;
        n = place(200, 201, EL_SING);
        parts[n].life = c.other;
        for (int u = 0; u < 200 && parts[n].type == EL_SING; u++)
            run(sing_update, s);
        EXPECT_EQ(parts[n].type == EL_SING, c.other_left) << c.life << " + " << c.other;
        EXPECT_EQ(parts[s].life, c.life_after) << c.life << " + " << c.other;
        EXPECT_EQ(parts[s].tmp, c.eaten);
    }

    // From life 253 on it seeds new singularities, with its mode, instead of eating.
    reset();
    s = place(200, 200, EL_SING);
    // One more meal would bring life to 256, past the 255 that also limits merging.
    parts[s].life = 253;
    parts[s].tmp2 = 1;
    n = place(201, 200, EL_STNE);
    k = 0;
    while (parts[n].type == EL_STNE && k++ < 20000)
        run(sing_update, s);
    ASSERT_EQ(parts[n].type, EL_SING);
    EXPECT_EQ(parts[n].tmp2, 1);
    EXPECT_GE(parts[n].life, 60);
    EXPECT_LT(parts[n].life, 110);
    // The stone was converted, not eaten, so neither life nor the eaten count moves.
    EXPECT_EQ(parts[s].life, 253);
    EXPECT_EQ(parts[s].tmp, 0);
}

// The blast releases pi x r x r particles, rounded down, with r = eaten / 8 in whole numbers and
// eaten capped at 255. Eaten 7 gives r = 0 and nothing, 16 gives r = 2 and 12, and 255 gives r =
// 31 and 3019, as does 1000.
TEST_F(SingularityTest, CollapseReleasesEnergyParticles)
{
    const struct {
        int eaten, released;
    } cases[] = {{0, 0}, {7, 0}, {8, 3}, {16, 12}, {255, 3019}, {1000, 3019}};
    for (const auto &c : cases) {
        reset();
        int s = place(200, 200, EL_SING);
        parts[s].life = 0;
        parts[s].tmp = c.eaten;
        parts[s].tmp2 = 1; // no suction, to see the blast alone
        // A return of 1 tells the caller that the particle is gone; the updates that keep it
        // return 0.
        EXPECT_EQ(run(sing_update, s), 1);
        EXPECT_EQ(parts[s].type == EL_SING, 0);
        EXPECT_EQ(elem_at(200, 200), 0);
        int released = 0, kinds[3] = {0, 0, 0};
        for (int k = 0; k <= last_index; k++) {
            const particle &p = parts[k];
            if (!p.type)
                continue;
            released++;
            ASSERT_TRUE(p.type == EL_NEUT || p.type == EL_ELEC || p.type == EL_PHOT) << p.type;
            kinds[p.type == EL_NEUT ? 0 : p.type == EL_ELEC ? 1 : 2]++;
            EXPECT_FLOAT_EQ(p.temp, 4999.0f);
            EXPECT_GE(p.life, 0);
            EXPECT_LT(p.life, 300);
            EXPECT_LE(speed(k), 5.0f + 1e-4f);
            EXPECT_FLOAT_EQ(p.x, 200.0f);
        }
        EXPECT_EQ(released, c.released) << c.eaten;
        // An even split of 3019 is about 1006 of each kind; 800 leaves room for chance.
        if (c.released > 1000) {
            for (int kind : kinds)
                EXPECT_GT(kind, 800);
        }
        // The pressure takes the uncapped count, so 1000 eaten gives 1000 here although the
        // particle number stops growing at 255. It reaches the 3 x 3 cells around the centre and
        // no further.
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++)
                EXPECT_FLOAT_EQ(pressure_at(200 + 4 * dx, 200 + 4 * dy), (float)c.eaten);
        EXPECT_FLOAT_EQ(pressure_at(208, 200), 0.0f);
        expect_store_consistent();
    }

    // With the store nearly full the blast makes what it can and stops.
    reset();
    int s = place(200, 200, EL_SING);
    parts[s].life = 0;
    parts[s].tmp = 255;
    // The singularity holds one slot, so this leaves exactly 100 free, far fewer than the 3019 the
    // blast asks for.
    int to_fill = max_parts - 1 - 100;
    for (int y = 0; y < grid_height && to_fill > 0; y++)
        for (int x = 0; x < grid_width && to_fill > 0; x++)
            if (!particle_map[y][x]) {
                sim_create_particle(create_unchecked, x, y, EL_DMND);
                to_fill--;
            }
    EXPECT_EQ(run(sing_update, s), 1);
    EXPECT_EQ(count(EL_NEUT) + count(EL_ELEC) + count(EL_PHOT), 100);
    // The singularity's own slot is freed only after the blast, so it is the single free slot left
    // and no released particle has taken it.
    EXPECT_EQ(free_head, s);
    expect_store_consistent();
}

} // namespace
