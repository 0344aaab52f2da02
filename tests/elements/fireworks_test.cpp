// Fireworks: the colour ramp, launching against gravity (also where there
// is none), the flight and the burst into forty embers.
#include "elements/explosives.h"

#include "tests/elements/reaction_fixture.h"

namespace {

// Checks the firework elements by stepping firw_update and fwrk_update on hand-placed particles
// and reading back their fields, the pressure and the embers they leave. Single steps go through
// run or a direct call, while whole flights go through frames so that movement and the life
// countdown take part. burst_colour serves both the flight test and the burst test, because a
// burst must give all its embers one colour. It scans the whole grid, so a test that bursts
// several fireworks calls reset before each one.
typedef ReactionTest FireworksTest;

TEST_F(FireworksTest, ColourRampPassesThroughItsSections)
{
    // The table is checked as five sections of 40 entries. The inner loop starts one past each
    // section's first entry, so the step across a border, such as 39 to 40, is not compared. The
    // limit is one channel per step, which lets red fall from 1 at entry 40 to 0 by entry 60 while
    // green climbs to 124, provided the two never change in the same step.
    const struct {
        int k, r, g, b;
    } cases[] = {
        {0, 255, 0, 255},   {20, 135, 0, 255}, {40, 1, 0, 255},    {60, 0, 124, 255},
        {80, 0, 254, 255},  {100, 0, 255, 128}, {120, 0, 255, 0},  {140, 130, 255, 0},
        {160, 255, 253, 0}, {180, 255, 121, 0}, {199, 255, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(firework_colours[c.k][0], c.r) << c.k;
        EXPECT_EQ(firework_colours[c.k][1], c.g) << c.k;
        EXPECT_EQ(firework_colours[c.k][2], c.b) << c.k;
    }
    // Within a section one channel moves, and only one way.
    for (int s = 0; s < 5; s++)
        for (int k = s * 40 + 1; k < s * 40 + 40; k++) {
            int moved = 0;
            for (int ch = 0; ch < 3; ch++)
                moved += firework_colours[k][ch] != firework_colours[k - 1][ch];
            EXPECT_LE(moved, 1) << k;
        }
}

// Embers of a burst from pixel (x, y): all of one colour; 0 when any differ.
int burst_colour(int *embers)
{
    // -1 means no ember has been seen yet, so the first one sets the colour without a comparison,
    // and a grid with no embers returns -1. After a mismatch the count stops at the ember that
    // differed.
    int colour = -1;
    *embers = 0;
    for (int k = 0; k <= last_index; k++) {
        if (parts[k].type != EL_EMBR)
            continue;
        ++*embers;
        if (colour >= 0 && parts[k].ctype != colour)
            return 0;
        colour = parts[k].ctype;
    }
    return colour;
}

TEST_F(FireworksTest, FirwShootsUpAndBurstsIntoOneColour)
{
    int f = place(300, 350, EL_FIRW);
    int fire = place(301, 351, EL_FIRE);
    EXPECT_EQ(run(firw_update, f), 0);
    ASSERT_EQ(parts[f].tmp, 1);
    int life = parts[f].life;
    EXPECT_GE(life, 20);
    EXPECT_LT(life, 30);
    EXPECT_FLOAT_EQ(parts[f].vx, 0.0f);
    // The launch speed follows from the life just drawn: 20 gives 8.0 and 29 gives 9.8. It is
    // negative because y grows downward.
    EXPECT_FLOAT_EQ(parts[f].vy, -(life + 20) * 0.2f);

    // It rises straight up and bursts life + 1 frames later.
    sim_kill_particle(fire);
    // Zero doubles as "not burst yet" and keeps the loop going. The longest life, 29, bursts in
    // frame 30, so 40 frames are enough.
    int burst_frame = 0;
    for (int n = 1; n <= 40 && !burst_frame; n++) {
        frames(1);
        if (parts[f].type != EL_FIRW)
            burst_frame = n;
        else
            EXPECT_FLOAT_EQ(parts[f].x, 300.0f) << n;
    }
    EXPECT_EQ(burst_frame, life + 1);
    int embers = 0;
    int colour = burst_colour(&embers);
    EXPECT_EQ(embers, 40);
    int listed = 0;
    // An ember holds its colour in ctype as red, green and blue bytes from high to low, so entry 0
    // (255, 0, 255) is compared as 0xFF00FF.
    for (int k = 0; k < firework_colour_count; k++)
        listed |= colour == (firework_colours[k][0] << 16 | firework_colours[k][1] << 8 |
                             firework_colours[k][2]);
    EXPECT_TRUE(listed) << std::hex << colour;
}

TEST_F(FireworksTest, BurstThrowsFortyEmbers)
{
    // A FIRW with tmp 2 or 7 bursts whatever its life, while a FWRK in flight bursts at life 2 or
    // 1. Both return 1 because the particle itself is gone afterwards.
    const struct {
        update_func_t f;
        int t, life, tmp;
    } cases[] = {{firw_update, EL_FIRW, 0, 2}, {firw_update, EL_FIRW, 5, 7},
                 {fwrk_update, EL_FWRK, 2, 0}, {fwrk_update, EL_FWRK, 1, 0}};
    for (const auto &c : cases) {
        reset();
        int f = place(200, 200, c.t);
        parts[f].life = c.life;
        parts[f].tmp = c.tmp;
        parts[f].vx = 2.0f;
        parts[f].vy = -4.0f;
        parts[f].dcolour = 0xFF112233;
        EXPECT_EQ(run(c.f, f), 1) << c.t;
        EXPECT_EQ(count(c.t), 0);
        EXPECT_FLOAT_EQ(pressure_at(200, 200), 8.0f);
        int embers = 0;
        int colour = burst_colour(&embers);
        EXPECT_EQ(embers, 40) << c.t;
        // Stops on both failure values of burst_colour, -1 for no embers and 0 for mixed colours.
        ASSERT_GT(colour, 0) << "one colour";
        // Only the FWRK colour has a floor of 11 for each channel. FIRW takes ramp entries, and
        // those contain zero channels.
        if (c.t == EL_FWRK) {
            for (int shift = 0; shift <= 16; shift += 8) {
                EXPECT_GE((colour >> shift) & 0xFF, 11);
            }
        }
        for (int k = 0; k <= last_index; k++) {
            const particle &m = parts[k];
            if (m.type != EL_EMBR)
                continue;
            EXPECT_EQ(m.tmp, 1);
            EXPECT_FLOAT_EQ(m.x, 200.0f);
            EXPECT_GE(m.life, 70);
            EXPECT_LT(m.life, 110);
            EXPECT_GE(m.temp, 5750.0f);
            EXPECT_LT(m.temp, 6250.0f);
            EXPECT_EQ(m.dcolour, 0xFF112233u);
            // Embers inherit half of the parent's velocity, so (2, -4) becomes (1, -2). The spread
            // is measured from there, with a small margin for float rounding.
            float s = hypotf(m.vx - 1.0f, m.vy + 2.0f);
            EXPECT_GE(s, 2.0f - 1e-4f);
            EXPECT_LE(s, 4.95f + 1e-4f);
        }
    }
}

TEST_F(FireworksTest, LaunchWhereGravityGivesNoDirection)
{
    // At the centre of radial gravity it picks a random direction; with the
    // element's own gravity 0 as well it still flies, never at a non-finite speed.
    const float gravities[] = {0.1f, 0.0f};
    for (float g : gravities) {
        element_table[EL_FIRW].gravity = g;
        element_table[EL_FWRK].gravity = g;
        gravityMode = 2;
        int upward = 0, sideways = 0;
        for (int trial = 0; trial < 30; trial++) {
            reset();
            int f = place(306, 192, EL_FIRW);
            place(307, 192, EL_FIRE);
            EXPECT_EQ(run(firw_update, f), 0);
            ASSERT_EQ(parts[f].tmp, 1);
            ASSERT_TRUE(isfinite(parts[f].vx) && isfinite(parts[f].vy)) << g;
            EXPECT_NEAR(speed(f), (parts[f].life + 20) * 0.2f, 1e-3f) << g;
            // With evenly spread directions and a speed of at least 8, about nine launches in ten
            // have a sideways part above 1, and almost none is exactly vertical. The limits of 10
            // and 5 out of 30 leave wide room for chance.
            upward += fabsf(parts[f].vx) < 0.01f;
            sideways += fabsf(parts[f].vx) > 1.0f;

            reset();
            int w = place(306, 192, EL_FWRK);
            parts[w].ctype = 1;
            EXPECT_EQ(run(fwrk_update, w), 0);
            EXPECT_GE(parts[w].life, 18) << g;
            ASSERT_TRUE(isfinite(parts[w].vx) && isfinite(parts[w].vy)) << g;
            EXPECT_GT(speed(w), 10.0f);
            EXPECT_LT(speed(w), 20.0f);
        }
        EXPECT_LT(upward, 5) << g;
        EXPECT_GT(sideways, 10) << g;
    }
}

TEST_F(FireworksTest, FwrkLaunchesWhenToldOrHotAndFreeAbove)
{
    // Told to launch (ctype 1) under a solid ceiling: it stays, still told.
    int w = place(300, 300, EL_FWRK);
    parts[w].ctype = 1;
    place(300, 299, EL_METL);
    EXPECT_EQ(run(fwrk_update, w), 0);
    EXPECT_EQ(parts[w].life, 0);
    EXPECT_EQ(parts[w].ctype, 1);
    EXPECT_FLOAT_EQ(parts[w].vy, 0.0f);

    // With the pixel above free it goes up at about 15.
    reset();
    w = place(300, 300, EL_FWRK);
    parts[w].ctype = 1;
    // Metal below must not hold the launch back, since only the pixel above counts.
    place(300, 301, EL_METL);
    EXPECT_EQ(run(fwrk_update, w), 0);
    EXPECT_GE(parts[w].life, 18);
    EXPECT_LT(parts[w].life, 28);
    EXPECT_EQ(parts[w].ctype, 0);
    EXPECT_LT(parts[w].vy, -10.0f);
    EXPECT_GT(speed(w), 11.0f);
    EXPECT_LT(speed(w), 18.5f);

    // Heat: only above 400 K, and only with an empty neighbour.
    const struct {
        float temp;
        int empty, launches;
    } cases[] = {{9999.0f, 1, 1}, {9999.0f, 0, 0}, {400.0f, 8, 0}, {295.15f, 8, 0}};
    for (const auto &c : cases) {
        reset();
        w = place(300, 300, EL_FWRK);
        parts[w].temp = c.temp;
        // A hot launch is a matter of chance, so the update is repeated until life becomes
        // nonzero. The cases that must refuse run through all 5000 tries.
        for (int n = 0; n < 5000 && parts[w].life == 0; n++)
            fwrk_update(w, 300, 300, c.empty, 8);
        EXPECT_EQ(parts[w].life != 0, c.launches) << c.temp << " empty " << c.empty;
    }

    // A life above 44 is no flight: back on the ground; 3 still flies.
    reset();
    w = place(300, 300, EL_FWRK);
    parts[w].life = 45;
    EXPECT_EQ(run(fwrk_update, w), 0);
    EXPECT_EQ(parts[w].life, 0);
    parts[w].life = 3;
    EXPECT_EQ(run(fwrk_update, w), 0);
    EXPECT_EQ(parts[w].type, EL_FWRK);

    // In the running simulation the flight lasts 16 to 25 frames.
    reset();
    w = place(300, 350, EL_FWRK);
    parts[w].ctype = 1;
    frames(1);
    int life = parts[w].life;
    ASSERT_GE(life, 18);
    int burst = 0;
    for (int n = 1; n <= 40 && !burst; n++) {
        frames(1);
        if (parts[w].type != EL_FWRK)
            burst = n;
    }
    // Life drops by one per frame and the burst comes at life 2, so a launch life of 18 bursts in
    // frame 16 and one of 27 in frame 25.
    EXPECT_EQ(burst, life - 2);
    EXPECT_EQ(count(EL_EMBR), 40);
}

} // namespace
