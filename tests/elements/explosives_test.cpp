// Explosives: TNT blocks in the order the pass reaches them, the bomb's
// disc and ring, DMG's blast, EXPL, the gravity bomb and DEST.
#include "elements/explosives.h"

#include "base/util.h"
#include "elements/framework.h"
#include "sim/transition_table.h"
#include "tests/elements/reaction_fixture.h"

namespace {

typedef ReactionTest ExplosivesTest;

TEST_F(ExplosivesTest, TntLightsByHeatOrAFlameBesideIt)
{
    const struct {
        float temp;
        int beside;
        int lit;
    } cases[] = {
        {673.0f, 0, 1},       {672.9f, 0, 0},       {295.15f, EL_FIRE, 1}, {295.15f, EL_PLSM, 1},
        {295.15f, EL_LIGH, 1}, {295.15f, EL_SPRK, 1}, {295.15f, EL_EMBR, 0}, {295.15f, EL_LAVA, 0},
    };
    for (const auto &c : cases) {
        reset();
        int t = place(100, 100, EL_TNT);
        parts[t].temp = c.temp;
        if (c.beside == EL_SPRK) {
            place(101, 101, EL_METL);
            ASSERT_GE(sim_create_particle(create_normal, 101, 101, EL_SPRK), 0);
        } else if (c.beside) {
            place(101, 101, c.beside);
        }
        EXPECT_EQ(run(tnt_update, t), 0);
        EXPECT_EQ(parts[t].tmp, c.lit) << c.temp << " beside " << c.beside;
    }
    // Negative tmp: nothing happens, even beside a flame.
    reset();
    int t = place(100, 100, EL_TNT);
    parts[t].tmp = -1;
    place(101, 100, EL_FIRE);
    EXPECT_EQ(run(tnt_update, t), 0);
    EXPECT_EQ(parts[t].tmp, -1);
}

// Index of the frame (1..) in which each TNT of a line stopped being TNT,
// and the pressure of the line's cells (from first_x / 4) after each frame.
void explode_line(int first_x, int last_x, int y, int fire_x, int *frame_of,
                  float (*pressure)[10])
{
    for (int x = first_x; x <= last_x; x++)
        sim_create_particle(create_unchecked, x, y, EL_TNT);
    int fire = sim_create_particle(create_unchecked, fire_x, y, EL_FIRE);
    parts[fire].life = 1000;
    parts[fire].temp = 500.0f; // lights only through the scan, never by heat
    for (int f = 1; f <= 6; f++) {
        sim_update_frame();
        for (int k = 0; k <= last_x - first_x; k++)
            if (!frame_of[k] && parts[k].type != EL_TNT)
                frame_of[k] = f;
        for (int c = 0; c < 10; c++)
            pressure[f][c] = pressure_map[y / cell_size][first_x / cell_size + c];
    }
}

TEST_F(ExplosivesTest, TntLineGoesOffInTheOrderThePassReachesIt)
{
    gravityMode = 1;
    // Lit at its first (lowest) index: the flood of frame 2 reaches the rest
    // before their own update, so they count on at once and go off in frame
    // 3; the lit one goes off in frame 4.
    // Each explosion adds 0.5 to its cell; the flame's hot air adds a little.
    int frame_of[40] = {0};
    float pressure[7][10];
    explode_line(100, 139, 200, 99, frame_of, pressure);
    EXPECT_EQ(frame_of[0], 4);
    for (int k = 1; k < 40; k++)
        EXPECT_EQ(frame_of[k], 3) << k;
    EXPECT_NEAR(pressure[2][0], 0.0f, 0.01f);
    EXPECT_NEAR(pressure[3][0], 1.5f, 0.01f);
    EXPECT_NEAR(pressure[4][0], 2.0f, 0.05f);
    for (int c = 1; c < 10; c++) {
        EXPECT_NEAR(pressure[2][c], 0.0f, 0.01f) << c;
        EXPECT_NEAR(pressure[3][c], 2.0f, 0.01f) << c;
    }

    // Lit at its last index: the rest were passed over in frame 2 before the
    // flood, so the whole block goes off together in frame 4.
    reset();
    int frame_of_last[40] = {0};
    explode_line(100, 139, 200, 140, frame_of_last, pressure);
    for (int k = 0; k < 40; k++)
        EXPECT_EQ(frame_of_last[k], 4) << k;
    for (int c = 0; c < 10; c++) {
        EXPECT_NEAR(pressure[3][c], 0.0f, 0.01f) << c;
        EXPECT_NEAR(pressure[4][c], 2.0f, 0.01f) << c;
    }

    // TNT one pixel of air away joins no flood.
    reset();
    int lone = place(200, 100, EL_TNT);
    int near = place(202, 100, EL_TNT);
    parts[lone].tmp = 1;
    EXPECT_EQ(run(tnt_update, lone), 0);
    EXPECT_EQ(parts[near].tmp, 0);
}

TEST_F(ExplosivesTest, ExplodingTntLeavesFireSmokeEmbersOrNothing)
{
    const float temps[] = {295.15f, 9000.0f};
    for (float temp : temps) {
        int fire_or_smoke = 0, embers = 0, gone = 0;
        for (int trial = 0; trial < 3000; trial++) {
            int i = place(100, 100, EL_TNT);
            parts[i].tmp = 3;
            parts[i].temp = temp;
            pressure_at(100, 100) = 0;
            EXPECT_EQ(run(tnt_update, i), 1);
            EXPECT_FLOAT_EQ(pressure_at(100, 100), 0.5f);
            const particle &p = parts[i];
            float t = temp - 275.13f;
            switch (p.type) {
            case EL_FIRE:
            case EL_SMKE:
                fire_or_smoke++;
                EXPECT_FLOAT_EQ(p.temp, util_clamp_float(t + 2499.0f, 0, 9999));
                EXPECT_EQ(p.tmp, 0);
                break;
            case EL_EMBR:
                embers++;
                EXPECT_FLOAT_EQ(p.temp, util_clamp_float(t + 3333.0f, 0, 9999));
                EXPECT_GE(p.vx, -10.0f);
                EXPECT_LT(p.vx, 10.0f);
                EXPECT_GE(p.vy, -10.0f);
                EXPECT_LT(p.vy, 10.0f);
                break;
            case 0:
                gone++;
                EXPECT_EQ(elem_at(100, 100), 0);
                break;
            default:
                ADD_FAILURE() << "TNT became " << p.type;
            }
            if (p.type)
                sim_kill_particle(i);
        }
        // A third, a fifteenth of the rest, and the rest.
        EXPECT_NEAR(fire_or_smoke, 1000, 90) << temp;
        EXPECT_NEAR(embers, 133, 40) << temp;
        EXPECT_EQ(fire_or_smoke + embers + gone, 3000);
    }
}

TEST_F(ExplosivesTest, BombBlowsADiscOfEmbersAndARing)
{
    // A block of stone below the bomb and a diamond inside the disc.
    for (int y = 101; y <= 130; y++)
        for (int x = 80; x <= 120; x++)
            place(x, y, EL_STNE);
    sim_kill_particle(map_index(particle_map[104][104]));
    int dmnd = place(104, 104, EL_DMND);
    int bomb = place(100, 100, EL_BOMB);
    EXPECT_EQ(run(bomb_update, bomb), 1);
    EXPECT_EQ(count(EL_BOMB), 0);
    EXPECT_EQ(parts[dmnd].type, EL_DMND);
    for (int dy = -10; dy <= 10; dy++)
        for (int dx = -10; dx <= 10; dx++) {
            int x = 100 + dx, y = 100 + dy, d = dx * dx + dy * dy;
            if (x == 104 && y == 104)
                continue;
            if (d <= 64) {
                ASSERT_EQ(elem_at(x, y), EL_EMBR) << dx << "," << dy;
                const particle &m = at(x, y);
                EXPECT_EQ(m.life, 2);
                EXPECT_EQ(m.tmp, 2);
                EXPECT_FLOAT_EQ(m.temp, 9999.0f);
                EXPECT_FLOAT_EQ(m.vx, 0.0f);
            } else if (d <= 81 && y <= 100) {
                // The ring fills only empty pixels.
                ASSERT_EQ(elem_at(x, y), EL_EMBR) << dx << "," << dy;
                const particle &m = at(x, y);
                EXPECT_EQ(m.life, 50);
                EXPECT_EQ(m.tmp, 0);
                EXPECT_FLOAT_EQ(m.temp, 9999.0f);
                EXPECT_GE(m.vx, -20.0f);
                EXPECT_LT(m.vx, 20.0f);
            } else {
                EXPECT_EQ(elem_at(x, y), y >= 101 ? EL_STNE : 0) << dx << "," << dy;
            }
        }
    // 0.1 per disc pixel but the diamond's: the 16 pixels of cell (25, 25)
    // with x, y in 100..103 all lie in the disc.
    EXPECT_NEAR(pressure_at(100, 100), 1.6f, 1e-4f);
    expect_store_consistent();
}

TEST_F(ExplosivesTest, BombGoesOffOnlyOnWhatCanBeDestroyed)
{
    const struct {
        int t, pinv_open, goes_off;
    } cases[] = {
        {EL_EMBR, 0, 0}, {EL_BOMB, 0, 0}, {EL_DMND, 0, 0}, {EL_PINV, 1, 0},
        {EL_PINV, 0, 1}, {EL_STNE, 0, 1}, {EL_WATR, 0, 1},
    };
    for (const auto &c : cases) {
        reset();
        int bomb = place(200, 200, EL_BOMB);
        int n = place(202, 198, c.t);
        if (c.t == EL_PINV)
            parts[n].life = c.pinv_open ? 10 : 0;
        EXPECT_EQ(run(bomb_update, bomb), c.goes_off) << c.t;
        EXPECT_EQ(parts[bomb].type, c.goes_off ? 0 : EL_BOMB) << c.t;
    }

    // Falling onto stone lying on metal in the running simulation.
    reset();
    for (int x = 190; x <= 210; x++) {
        place(x, 260, EL_STNE);
        place(x, 261, EL_METL);
    }
    place(200, 240, EL_BOMB);
    for (int f = 0; f < 100 && count(EL_BOMB); f++)
        frames(1);
    EXPECT_EQ(count(EL_BOMB), 0);
    EXPECT_GT(count(EL_EMBR), 0);
    EXPECT_LT(count(EL_STNE), 21) << "the stone under it was blown";
    EXPECT_LT(count(EL_METL), 21);
}

TEST_F(ExplosivesTest, DmgBreaksAndPushesEverythingInReach)
{
    // DMND, an ember, another DMG or a cloner does not set it off.
    const int inert[] = {EL_DMND, EL_EMBR, EL_DMG, EL_CLNE, EL_PCLN, EL_BCLN};
    for (int t : inert) {
        reset();
        int d = place(300, 200, EL_DMG);
        place(301, 201, t);
        EXPECT_EQ(run(dmg_update, d), 0) << t;
        EXPECT_EQ(parts[d].type, EL_DMG);
    }

    ASSERT_EQ(transition_table[EL_GAS].presHighType, EL_OIL);
    const struct {
        int dx, dy, t, want;
        int pushed;
    } cases[] = {
        {10, 0, EL_GLAS, EL_BGLA, 1},  {0, -10, EL_BMTL, EL_BRMT, 1}, {-20, 5, EL_COAL, EL_BCOL, 1},
        {5, 20, EL_QRTZ, EL_PQRT, 1},  {-3, -3, EL_GAS, EL_OIL, 1},   {25, 0, EL_STNE, EL_STNE, 1},
        {18, 18, EL_STNE, EL_STNE, 1}, {19, 18, EL_GLAS, EL_GLAS, 0}, {26, 0, EL_GLAS, EL_GLAS, 0},
    };
    reset();
    int d = place(300, 200, EL_DMG);
    place(301, 200, EL_SAND); // the trigger
    int ids[sizeof(cases) / sizeof(cases[0])];
    int k = 0;
    for (const auto &c : cases)
        ids[k++] = place(300 + c.dx, 200 + c.dy, c.t);
    EXPECT_EQ(run(dmg_update, d), 1);
    EXPECT_EQ(parts[d].type, 0);
    EXPECT_EQ(elem_at(300, 200), 0);
    k = 0;
    for (const auto &c : cases) {
        const particle &m = parts[ids[k++]];
        EXPECT_EQ(m.type, c.want) << c.dx << "," << c.dy;
        float len = hypotf((float)c.dx, (float)c.dy);
        EXPECT_NEAR(m.vx, c.pushed ? 7.0f * c.dx / len : 0.0f, 1e-4f) << c.dx << "," << c.dy;
        EXPECT_NEAR(m.vy, c.pushed ? 7.0f * c.dy / len : 0.0f, 1e-4f) << c.dx << "," << c.dy;
    }
    // The air of each hit particle's cell is pushed and compressed.
    EXPECT_FLOAT_EQ(pressure_at(310, 200), 1.0f);
    EXPECT_NEAR(velocity_x_map[200 / 4][310 / 4], 7.0f, 1e-4f);
    EXPECT_FLOAT_EQ(pressure_at(300, 260), 0.0f);
    EXPECT_FLOAT_EQ(pressure_at(300, 200), 1.0f) << "the sand, not the gone DMG";
}

TEST_F(ExplosivesTest, ExplMakesDestructibleNeighboursUnstable)
{
    element_table[EL_EXPL].enabled = 1; // not in the menus; saves and scripts place it
    const struct {
        int t, pinv_open, unstable;
    } cases[] = {
        {EL_WOOD, 0, 1}, {EL_WATR, 0, 1}, {EL_DMND, 0, 0}, {EL_EMBR, 0, 0},
        {EL_PINV, 1, 0}, {EL_PINV, 0, 1}, {EL_EXPL, 0, 0},
    };
    for (const auto &c : cases) {
        reset();
        int e = place(100, 100, EL_EXPL);
        int n = place(99, 101, c.t);
        if (c.t == EL_PINV)
            parts[n].life = c.pinv_open ? 10 : 0;
        int far = place(102, 100, EL_WOOD);
        EXPECT_EQ(run(expl_update, e), 0);
        EXPECT_EQ((parts[n].flags & pflag_unstable) != 0, c.unstable) << c.t;
        EXPECT_EQ(parts[far].flags & pflag_unstable, 0u) << "outside the 3 x 3";
        EXPECT_EQ(parts[e].type, EL_EXPL);
    }
}

TEST_F(ExplosivesTest, GravityBombAttractsThenRepels)
{
    ASSERT_NE(grav_mass_map, nullptr);
    const struct {
        int life;
        float want;
    } cases[] = {{60, 20.0f}, {30, 20.0f}, {21, 20.0f}, {20, 3.0f}, {19, -80.0f}, {10, -80.0f},
                 {1, -80.0f}};
    for (const auto &c : cases) {
        reset();
        int g = place(200, 200, EL_GBMB);
        parts[g].life = c.life;
        mass_at(200, 200) = 3.0f;
        EXPECT_EQ(run(gbmb_update, g), 0);
        EXPECT_FLOAT_EQ(mass_at(200, 200), c.want) << c.life;
        EXPECT_EQ(parts[g].life, c.life);
    }
    // Falling: only a destructible, non-cloning neighbour sets the fuse.
    const struct {
        int t, lit;
    } touch[] = {{EL_STNE, 1}, {EL_BOMB, 0}, {EL_GBMB, 0}, {EL_CLNE, 0}, {EL_DMND, 0}, {0, 0}};
    for (const auto &c : touch) {
        reset();
        int g = place(200, 200, EL_GBMB);
        if (c.t)
            place(198, 202, c.t);
        EXPECT_EQ(run(gbmb_update, g), 0);
        EXPECT_EQ(parts[g].life, c.lit ? 60 : 0) << c.t;
        EXPECT_FLOAT_EQ(mass_at(200, 200), c.lit ? 20.0f : 0.0f) << c.t;
    }
}

TEST_F(ExplosivesTest, DestEatsIntoItsSurroundings)
{
    // DEST amid plutonium: half its hits make a neutron; each heats it by
    // 28000 K, clamped.
    int neutrons = 0, hits = 0;
    for (int trial = 0; trial < 200; trial++) {
        reset();
        int d = place(200, 200, EL_DEST);
        for (int x = 198; x <= 202; x++)
            for (int y = 198; y <= 202; y++)
                if (x != 200 || y != 200)
                    place(x, y, EL_PLUT);
        parts[d].life = 20;
        parts[d].temp = 300.0f;
        EXPECT_EQ(run(dest_update, d), 0);
        EXPECT_EQ(parts[d].type, EL_DEST);
        int n = count(EL_NEUT);
        EXPECT_LE(n, 1);
        if (count(EL_PLUT) + n == 24 && parts[d].temp == 300.0f)
            continue; // it picked its own pixel
        hits++;
        neutrons += n;
        EXPECT_FLOAT_EQ(parts[d].temp, 9999.0f);
        EXPECT_EQ(parts[d].life, n ? 16 : 20);
    }
    EXPECT_GT(hits, 175);
    EXPECT_NEAR(neutrons, hits / 2, hits / 8);

    // First hit on insulation: a new life of 30..49, plasma, and the pressure
    // of P + 40 + min((int)(Tn / 900 + P / 9), 40) with P = 60 after the hit.
    reset();
    int d = place(200, 200, EL_DEST);
    for (int x = 198; x <= 202; x++)
        for (int y = 198; y <= 202; y++)
            if (x != 200 || y != 200)
                place(x, y, EL_INSL);
    int k = 0;
    while (count(EL_PLSM) == 0 && k++ < 100)
        run(dest_update, d);
    ASSERT_EQ(count(EL_PLSM), 1);
    EXPECT_GE(parts[d].life, 30);
    EXPECT_LT(parts[d].life, 50);
    float plasma = element_table[EL_PLSM].heat;
    float boost = util_clamp_float(plasma * 0.0011111111f + 60.0f * 0.11111111f, -1e6f, 40.0f);
    EXPECT_FLOAT_EQ(pressure_at(200, 200), 60.0f + 40.0f + (float)(int)boost);
    EXPECT_FLOAT_EQ(parts[d].temp, 9999.0f);

    // It never attacks what it must not, nor itself.
    const int spared[] = {EL_DMND, EL_VOID, EL_VACU, EL_BHOL, EL_DEST};
    for (int t : spared) {
        reset();
        d = place(200, 200, EL_DEST);
        for (int x = 198; x <= 202; x++)
            for (int y = 198; y <= 202; y++)
                if (x != 200 || y != 200)
                    place(x, y, t);
        for (int n = 0; n < 100; n++)
            run(dest_update, d);
        EXPECT_EQ(count(t), t == EL_DEST ? 25 : 24) << t;
        EXPECT_EQ(parts[d].life, 0) << t;
        EXPECT_FLOAT_EQ(pressure_at(200, 200), 0.0f) << t;
    }
    // Other matter is removed a third of the time (wearing a solid DEST's
    // life by 12) or heated by 10000 K when it conducts heat.
    reset();
    d = place(200, 200, EL_DEST);
    parts[d].life = 30;
    int s = place(201, 200, EL_METL);
    parts[s].temp = 300.0f;
    for (int n = 0; n < 2000 && parts[s].type == EL_METL; n++) {
        float before = parts[s].temp;
        int life = parts[d].life;
        run(dest_update, d);
        if (parts[s].type == EL_METL && parts[s].temp != before) {
            EXPECT_FLOAT_EQ(parts[s].temp, util_clamp_float(before + 10000.0f, 0, 9999));
        } else if (parts[s].type == 0) {
            EXPECT_EQ(parts[d].life, life > 13 ? life - 12 : 1) << "METL is solid";
        }
        parts[d].life = 30;
    }
    EXPECT_EQ(parts[s].type, 0);
}

} // namespace
