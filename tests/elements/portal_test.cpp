// Portals: taking particles in by side and channel, letting them out, the
// orbiting points and the looks.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "elements/element_functions.h"
#include "elements/portal.h"
#include "elements/side_tables.h"
#include "elements/stickman.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "tests/elements/grid_fixture.h"

namespace {

// Follows particles through the portal store. prti_update finds its channel from temperature and
// moves a neighbour into the row of portal_store for the side it came from; prto_update lets it
// out on the opposite side if the channel matches. Most tests call the two updates by hand and
// repeat prto_update, as a release may take several calls. They check that nothing is lost,
// doubled or altered on the way. The last two use whole frames and the drawing functions.
class PortalTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        fresh_installed_grid();
        paused = 0;
        step_once = 0;
    }

    static int stored(int channel)
    {
        int n = 0;
        for (int r = 0; r < portal_rows; r++)
            for (int s = 0; s < portal_slots; s++)
                n += portal_store[channel][r][s].type != 0;
        return n;
    }
};

TEST_F(PortalTest, WaterTakenOnTheLeftLeavesOnTheRightWithItsFields)
{
    int in = place(100, 200, EL_PRTI);
    int out = place(300, 200, EL_PRTO);
    int w = place(99, 200, EL_WATR);
    parts[w].temp = 350.0f;
    parts[w].tmp = 1234567;
    parts[w].ctype = 0x3FFFFFFF;
    parts[w].vx = 0.5f;
    EXPECT_EQ(run(prti_update, in), 0);
    EXPECT_EQ(parts[in].tmp, 3);
    EXPECT_EQ(elem_at(99, 200), 0);
    // Row 7 is the left side, (x - 1, y).
    ASSERT_EQ(portal_store[3][7][0].type, EL_WATR);
    EXPECT_EQ(portal_store[3][7][0].frames, nullptr);
    EXPECT_NE(parts[in].life, 0); // the points move while the portal is open

    int tries = 0;
    while (stored(3) && tries++ < 200)
        run(prto_update, out);
    ASSERT_EQ(stored(3), 0);
    int found = 0;
    // What enters on the left leaves on the right, but y may be 199, 200 or 201, so all three
    // pixels are searched.
    for (int dy = -1; dy <= 1; dy++) {
        if (elem_at(301, 200 + dy) != EL_WATR)
            continue;
        found++;
        const particle &q = parts[map_index(particle_map[200 + dy][301])];
        EXPECT_EQ(q.temp, 350.0f);
        EXPECT_EQ(q.tmp, 1234567);
        EXPECT_EQ(q.ctype, 0x3FFFFFFF);
        EXPECT_EQ(q.vx, 0.5f);
        EXPECT_EQ(q.x, 301.0f);
        EXPECT_EQ(q.y, (float)(200 + dy));
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(count(EL_WATR), 1);
}

TEST_F(PortalTest, ChannelsComeFromTemperature)
{
    // The channels fit (temp - 73.15) / 100 + 1 with the fraction dropped: 295.15 gives 3.22, so
    // 3; 0 gives 0.27, so 0; 9999 gives 100.26, so 100.
    const struct {
        float temp;
        int channel;
    } cases[] = {{295.15f, 3}, {395.15f, 4}, {0.0f, 0}, {9999.0f, 100}, {73.15f, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int o = place(300, 200, EL_PRTO);
        parts[o].temp = c.temp;
        run(prto_update, o);
        EXPECT_EQ(parts[o].tmp, c.channel) << c.temp;
    }
    // A PRTO of another channel lets nothing out.
    sim_reset();
    int in = place(100, 200, EL_PRTI);
    int out = place(300, 200, EL_PRTO);
    // This PRTO is on channel 4, so the water in channel 3 must stay stored however often it runs.
    parts[out].temp = 395.15f;
    place(99, 200, EL_WATR);
    run(prti_update, in);
    for (int k = 0; k < 100; k++)
        run(prto_update, out);
    EXPECT_EQ(stored(3), 1);
    EXPECT_EQ(count(EL_WATR), 0);
}

TEST_F(PortalTest, FullRowRefusesAndLosesNothing)
{
    int in = place(100, 200, EL_PRTI);
    // Each slot is numbered in tmp, so the last loop would notice any that was overwritten or
    // moved.
    for (int s = 0; s < portal_slots; s++) {
        portal_store[3][7][s].type = EL_DUST;
        portal_store[3][7][s].tmp = s;
    }
    int w = place(99, 200, EL_WATR);
    int sand = place(101, 200, EL_SAND); // row 3 still has room
    // One update serves both sides: the full row 7 leaves the water on the grid, while row 3 still
    // takes the sand.
    run(prti_update, in);
    EXPECT_EQ(parts[w].type, EL_WATR);
    EXPECT_EQ(elem_at(99, 200), EL_WATR);
    EXPECT_EQ(parts[sand].type, 0);
    EXPECT_EQ(portal_store[3][3][0].type, EL_SAND);
    for (int s = 0; s < portal_slots; s++)
        EXPECT_EQ(portal_store[3][7][s].tmp, s);
}

TEST_F(PortalTest, WalledInPortalShowsNoPoints)
{
    int in = place(100, 200, EL_PRTI);
    // DMND on all eight sides closes the portal. The points start non-zero, so the zeros below
    // prove that the update cleared them.
    for (int d = 0; d < 8; d++)
        place(100 + portal_directions_x[d], 200 + portal_directions_y[d], EL_DMND);
    parts[in].life = 0x12345678;
    parts[in].ctype = 0x11223344;
    run(prti_update, in);
    EXPECT_EQ(parts[in].life, 0);
    EXPECT_EQ(parts[in].ctype, 0);
    EXPECT_EQ(stored(3), 0);
    // Solids are never taken, but an energy particle over one is.
    int phot = place(99, 199, EL_PHOT);
    run(prti_update, in);
    EXPECT_EQ(parts[phot].type, 0);
    EXPECT_EQ(portal_store[3][0][0].type, EL_PHOT);
    EXPECT_NE(parts[in].life, 0);
}

TEST_F(PortalTest, OrbitingPointsMoveInAndOut)
{
    int in = place(100, 200, EL_PRTI);
    int out = place(300, 200, EL_PRTO);
    // Radii 100, 20, 12 and 250; angles 10, 254, 0 and 100.
    parts[in].life = parts[out].life = (int32_t)0xFA0C1464u;
    parts[in].ctype = parts[out].ctype = (int32_t)0x6400FE0Au;
    run(prti_update, in);
    uint32_t r = (uint32_t)parts[in].life, a = (uint32_t)parts[in].ctype;
    // Points move inward here: a radius loses 12 and an angle gains 2, so 100 becomes 88 and 10
    // becomes 12. Angles wrap at 255, not 256.
    EXPECT_EQ(r & 0xFF, 88u);
    EXPECT_EQ(a & 0xFF, 12u);
    EXPECT_EQ((r >> 8) & 0xFF, 8u);
    EXPECT_EQ((a >> 8) & 0xFF, 1u); // 256 % 255
    EXPECT_GE((r >> 16) & 0xFF, 128u); // 12 restarts
    EXPECT_EQ(r >> 24, 238u);
    run(prto_update, out);
    r = (uint32_t)parts[out].life;
    a = (uint32_t)parts[out].ctype;
    // Points move outward here: a radius gains 16 and an angle 1. 100 becomes 116, while 250 + 16
    // = 266 no longer fits its byte.
    EXPECT_EQ(r & 0xFF, 116u);
    EXPECT_EQ(a & 0xFF, 11u);
    EXPECT_EQ((r >> 8) & 0xFF, 36u);
    EXPECT_EQ((a >> 8) & 0xFF, 0u); // 255 % 255
    EXPECT_EQ((r >> 16) & 0xFF, 28u);
    EXPECT_EQ(r >> 24, 0u); // 250 restarts at the centre
    for (int k = 0; k < 4; k++)
        EXPECT_LT((a >> (8 * k)) & 0xFF, 255u);
}

TEST_F(PortalTest, SparkLeavesItsConductorAndComesOutAsSparks)
{
    int in = place(100, 200, EL_PRTI);
    int metl = place(99, 200, EL_METL);
    sim_change_type(metl, 99, 200, EL_SPRK);
    parts[metl].ctype = EL_METL;
    parts[metl].life = 4;
    run(prti_update, in);
    // Only the spark goes through. The conductor stays in place and is plain METL again, the type
    // its ctype named.
    EXPECT_EQ(parts[metl].type, EL_METL);
    ASSERT_EQ(portal_store[3][7][0].type, EL_SPRK);

    // Conductors on seven sides of the PRTO; the eighth, (x + 1, y), is open.
    int out = place(300, 200, EL_PRTO);
    // The open pixel is on the right, where something stored from the left would leave. Even so
    // the one stored spark lights all seven conductors and puts no spark in the gap.
    for (int d = 0; d < 8; d++) {
        int nx = 300 + portal_directions_x[d], ny = 200 + portal_directions_y[d];
        if (nx != 301 || ny != 200)
            place(nx, ny, EL_METL);
    }
    int tries = 0;
    while (stored(3) && tries++ < 500)
        run(prto_update, out);
    ASSERT_EQ(stored(3), 0);
    EXPECT_EQ(count(EL_SPRK), 7);
}

TEST_F(PortalTest, FiguresAreNeverTakenAndPoweredPortalsWaitForPower)
{
    int in = place(100, 200, EL_PPTI);
    place(99, 200, EL_WATR);
    // Powered portals need tmp2 of at least 10: at 9 the water stays outside.
    parts[in].tmp2 = 9;
    run(prti_update, in);
    EXPECT_EQ(stored(3), 0);
    parts[in].tmp2 = 10;
    run(prti_update, in);
    EXPECT_EQ(stored(3), 1);

    int out = place(300, 200, EL_PPTO);
    // The same rule holds on the way out: at 0 the water waits in the store, at 10 it leaves.
    parts[out].tmp2 = 0;
    for (int k = 0; k < 50; k++)
        run(prto_update, out);
    EXPECT_EQ(stored(3), 1);
    parts[out].tmp2 = 10;
    for (int k = 0; k < 200 && stored(3); k++)
        run(prto_update, out);
    EXPECT_EQ(stored(3), 0);

    sim_reset();
    in = place(100, 200, EL_PRTI);
    int f = sim_create_particle(create_normal, 99, 200, EL_FIGH);
    ASSERT_GE(f, 0);
    particle_map[200][99] = map_word(f, EL_FIGH); // as the next map rebuild would
    run(prti_update, in);
    EXPECT_EQ(parts[f].type, EL_FIGH);
    EXPECT_EQ(stored(3), 0);
}

TEST_F(PortalTest, StoredFighterKeepsItsOwnRecord)
{
    int out = place(300, 200, EL_PRTO);
    particle &s = portal_store[3][7][0];
    s.type = EL_FIGH;
    // tmp is the index of the fighter's record. Release must reuse record 5; a second record would
    // show as a figh_count of 2 or as record 0 in use.
    s.tmp = 5;
    s.life = 100;
    figh_figures[5].present = 1;
    figh_count = 1;
    for (int k = 0; k < 200 && s.type; k++)
        run(prto_update, out);
    ASSERT_EQ(s.type, 0);
    int n = 0;
    for (int k = 0; k < max_parts; k++) {
        if (parts[k].type == EL_FIGH) {
            n++;
            EXPECT_EQ(parts[k].tmp, 5);
        }
    }
    EXPECT_EQ(n, 1);
    EXPECT_EQ(figh_count, 1);
    EXPECT_EQ(figh_figures[5].present, 1);
    EXPECT_EQ(figh_figures[0].present, 0);
}

TEST_F(PortalTest, FramesBufferIsNeverShared)
{
    // A script may make ANIM movable; its buffer must not be freed twice.
    uint32_t saved = element_table[EL_ANIM].properties;
    element_table[EL_ANIM].properties |= prop_powder;
    int in = place(100, 200, EL_PRTI);
    int out = place(300, 200, EL_PRTO);
    int a = place(99, 200, EL_ANIM);
    ASSERT_NE(parts[a].frames, nullptr);
    run(prti_update, in);
    EXPECT_EQ(parts[a].type, 0);
    // The buffer does not travel: the taken ANIM and the store both hold null, and the particle
    // let out gets a buffer of its own.
    EXPECT_EQ(parts[a].frames, nullptr);
    EXPECT_EQ(portal_store[3][7][0].frames, nullptr);
    for (int k = 0; k < 200 && stored(3); k++)
        run(prto_update, out);
    ASSERT_EQ(stored(3), 0);
    int seen = 0;
    for (int k = 0; k < max_parts; k++) {
        if (parts[k].type == EL_ANIM) {
            seen++;
            EXPECT_NE(parts[k].frames, nullptr);
        }
    }
    EXPECT_EQ(seen, 1);
    sim_reset(); // frees the buffer once
    // The element table is shared by the tests, so ANIM's properties are put back.
    element_table[EL_ANIM].properties = saved;
}

TEST_F(PortalTest, PouredWaterCrossesThroughTheFrameUpdate)
{
    place(100, 300, EL_PRTI);
    place(400, 200, EL_PRTO);
    // A basin under the PRTO keeps what comes out on the grid; thick, as
    // fast drops may pass a floor one pixel thin.
    for (int y = 150; y < 270; y++)
        for (int x = 340; x <= 460; x++)
            if (y >= 260 || x < 350 || x > 450)
                place(x, y, EL_DMND);
    int poured = 0;
    for (int f = 0; f < 300; f++) {
        // Only drops that were really created are counted, since creation can fail. The final sum
        // depends on this.
        if (f < 100 && sim_create_particle(create_normal, 100, 295, EL_WATR) >= 0)
            poured++;
        sim_update_frame();

    }
    ASSERT_GT(poured, 10);
    int near_out = 0;
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_WATR && parts[k].x > 300)
            near_out++;
    EXPECT_GT(near_out, 0);
    // No drop may be lost or doubled: those on the grid on both sides plus those still stored must
    // equal the number poured.
    EXPECT_EQ(count(EL_WATR) + stored(3), poured);
}

TEST_F(PortalTest, Looks)
{
    const struct {
        int t;
        int tmp2;
        int cached;
        // has lists bits that must all be set and lacks bits that must all be clear. With tmp2
        // below 10 a powered portal drops its PIX_PORTAL_IN or PIX_PORTAL_OUT bit.
        int has, lacks; // pixel_mode bits
        int colr, colb; // -1: the element colour
        int firer, fireb;
    } cases[] = {
        {EL_PRTI, 0, 1, PIX_ADD | PIX_PORTAL_IN | PIX_DEBUG_LINKS, PIX_FLAT, -1, -1, 255, 0},
        {EL_PRTO, 0, 1, PIX_ADD | PIX_PORTAL_OUT | PIX_DEBUG_LINKS, PIX_FLAT, -1, -1, 0, 255},
        {EL_PPTI, 9, 0, PIX_FLAT | PIX_DEBUG_LINKS, PIX_PORTAL_IN, 245, -1, 255, 0},
        {EL_PPTI, 12, 0, PIX_FLAT | PIX_PORTAL_IN | PIX_DEBUG_LINKS, 0, 255, -1, 255, 0},
        {EL_PPTO, 3, 0, PIX_FLAT | PIX_DEBUG_LINKS, PIX_PORTAL_OUT, -1, 115, 0, 255},
        {EL_PPTO, 10, 0, PIX_FLAT | PIX_PORTAL_OUT | PIX_DEBUG_LINKS, 0, -1, 255, 0, 255},
    };
    for (const auto &c : cases) {
        particle p;
        memset(&p, 0, sizeof(p));
        p.type = c.t;
        p.tmp2 = c.tmp2;
        uint32_t col = element_table[c.t].colour;
        int mode = PIX_FLAT, a = 255, r = (col >> 16) & 0xFF, g = (col >> 8) & 0xFF, b = col & 0xFF;
        int fa = 0, fr = 0, fg = 0, fb = 0;
        graphics_func_t f = element_table[c.t].graphics_func;
        ASSERT_NE(f, nullptr) << c.t;
        // PRTI and PRTO return 1, so their look can be cached; PPTI and PPTO return 0, as theirs
        // varies with tmp2.
        EXPECT_EQ(f(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb), c.cached) << c.t;
        EXPECT_EQ(mode & c.has, c.has) << c.t << " " << c.tmp2;
        EXPECT_EQ(mode & c.lacks, 0) << c.t << " " << c.tmp2;
        EXPECT_EQ(r, c.colr < 0 ? (int)((col >> 16) & 0xFF) : c.colr) << c.t;
        EXPECT_EQ(b, c.colb < 0 ? (int)(col & 0xFF) : c.colb) << c.t;
        EXPECT_EQ(fa, 8);
        EXPECT_EQ(fr, c.firer);
        EXPECT_EQ(fg, 0);
        EXPECT_EQ(fb, c.fireb);
    }
}

} // namespace
