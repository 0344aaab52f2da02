// Pipes: building, colouring from the mouth, carrying particles along and
// out, portals and STOR, and the powered pipe's triggers.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include "elements/element_functions.h"
#include "elements/pipe.h"
#include "elements/side_tables.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "tests/elements/grid_fixture.h"

namespace {

// Tests pipes at two levels: single calls that load, move, push, unload or draw a pipe's store,
// and whole frames in which a line of pipe walls itself, colours and carries a particle. A pipe
// keeps the type it holds in the low byte of tmp and its phase in ctype: 1 waits for an opening,
// and 2, 3 and 4 are the running phases. build_line makes the finished pipe that the transport
// tests then open and feed.
class PipeTest : public GridTest {
protected:
    // paused and step_once are cleared so that frames advance, and ppip_changed so that a flood in
    // an earlier test does not carry over.
    void SetUp() override
    {
        GridTest::SetUp();
        fresh_installed_grid();
        paused = 0;
        step_once = 0;
        ppip_changed = 0;
    }

    static int run(int i, int empty = 8, int unlike = 8)
    {
        return GridTest::run(pipe_update, i, empty, unlike);
    }
    // Returns how many particles have type t and leaves the last one's index in *index. With no
    // match *index keeps its old value, so callers must check the count before they use it.
    static int find(int t, int *index)
    {
        int n = 0;
        for (int k = 0; k < max_parts; k++)
            if (parts[k].type == t) {
                n++;
                *index = k;
            }
        return n;
    }
    // A one-pixel-wide pipe along row y, columns x1..x2, walled and running
    // from its mouth at x1 - 1.
    static void build_line(int x1, int x2, int y)
    {
        for (int x = x1; x <= x2; x++)
            ASSERT_GE(sim_create_particle(create_normal, x, y, EL_PIPE), 0);
        // A new pipe counts life down from 60, building its wall on the way; 70 frames leave it
        // waiting in phase 1.
        frames(70);
        for (int x = x1; x <= x2; x++)
            ASSERT_EQ(at(x, y).ctype, 1) << x;
        ASSERT_EQ(elem_at(x1 - 1, y), EL_BRCK);
        sim_kill_particle(map_index(particle_map[y][x1 - 1]));
        // 60 frames cover the 50-frame count at the mouth, and each pixel gets 3 more for the
        // phase to reach it: 41 pixels get 60 + 123 = 183 frames.
        frames(60 + 3 * (x2 - x1 + 1));
        for (int x = x1; x <= x2; x++)
            ASSERT_TRUE(at(x, y).ctype >= 2 && at(x, y).ctype <= 4) << x;
    }
};

TEST_F(PipeTest, StoreKeepsWholeIntegers)
{
    // These values expose a store that passes through float: 16777217 is 2^24 + 1, the first whole
    // number a float cannot hold, and 0x3FFFFFFF would round up to 0x40000000. For PHOT that
    // rounded value is turned back, while WATR keeps it as it is.
    const struct {
        int t;
        int32_t tmp, ctype, ctype_out;
    } cases[] = {
        {EL_PHOT, 0, 0x3FFFFFFF, 0x3FFFFFFF},
        {EL_PHOT, -5, 0x1F00, 0x1F00},
        {EL_PHOT, 0, 0x40000000, 0x3FFFFFFF}, // the full set as a float store left it
        {EL_WATR, 0x7FFFFFFF, 0x40000000, 0x40000000},
        {EL_DUST, 0x7F800001, (int32_t)0xFFC00001u, (int32_t)0xFFC00001u}, // NaN patterns
        {EL_DUST, 16777217, -16777217, -16777217},
    };
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_PIPE), b = place(110, 100, EL_PIPE);
        int p = place(200, 100, c.t);
        parts[p].tmp = c.tmp;
        parts[p].ctype = c.ctype;
        parts[p].life = 321;
        parts[p].temp = 400.0f;
        pipe_load_store(a, p);
        pipe_move_store(a, b);
        EXPECT_EQ(parts[a].tmp & 0xFF, 0);
        ASSERT_EQ(parts[b].tmp & 0xFF, c.t);
        particle out;
        // The junk fill proves that unloading writes the fields checked below, including tmp2,
        // flags and dcolour, which must come out zero.
        memset(&out, 0xAB, sizeof(out));
        pipe_unload_store(b, &out);
        EXPECT_EQ(out.type, c.t);
        EXPECT_EQ(out.tmp, c.tmp) << c.t;
        EXPECT_EQ(out.ctype, c.ctype_out) << c.t;
        EXPECT_EQ(out.life, 321);
        EXPECT_EQ(out.temp, 400.0f);
        EXPECT_EQ(out.tmp2, 0);
        EXPECT_EQ(out.flags, 0u);
        EXPECT_EQ(out.dcolour, 0u);
        EXPECT_EQ(parts[b].tmp & 0xFF, 0);
    }
}

TEST_F(PipeTest, WallsThenMouthThenPhasesSpread)
{
    // Drawn at 273.15 K: BRCK round it once life reaches 10, then waiting.
    for (int x = 100; x <= 104; x++)
        place(x, 100, EL_PIPE);
    int first = map_index(particle_map[100][100]);
    EXPECT_EQ(parts[first].life, 60);
    // 49 frames bring life from 60 to 11, one short of the wall; the next two pass 10. (100, 98)
    // and (98, 100) show that the wall reaches two pixels out.
    frames(49);
    EXPECT_EQ(elem_at(100, 98), 0);
    frames(2);
    EXPECT_EQ(elem_at(100, 98), EL_BRCK);
    EXPECT_EQ(elem_at(98, 100), EL_BRCK);
    frames(20);
    EXPECT_EQ(parts[first].ctype, 1);
    EXPECT_EQ(parts[first].life, 0);
    frames(30);
    EXPECT_EQ(parts[first].ctype, 1) << "walled in, it stays waiting";

    // (100, 99) touches the first pipe, so removing it opens the wall. The next frame starts a
    // count of 50, and 48 more bring phase 2.
    sim_kill_particle(map_index(particle_map[100][99]));
    frames(1);
    EXPECT_EQ(parts[first].life, 50);
    frames(48);
    EXPECT_EQ(parts[first].ctype, 2);
    frames(3 * 5 + 3);
    // Each pixel takes the phase after its giver's in the cycle 2, 4, 3, so a particle travels
    // against the order in which the colours spread.
    const int phases[5] = {2, 4, 3, 2, 4};
    for (int x = 100; x <= 104; x++) {
        EXPECT_EQ(at(x, 100).ctype, phases[x - 100]) << x;
        if (x >= 102) {
            // Forward points back at the giver: (x - 1, y) is pipe_directions entry 1.
            uint32_t tmp = (uint32_t)at(x, 100).tmp;
            EXPECT_NE(tmp & pipe_fwd_set, 0u) << x;
            // The field holds the mirrored index: 6 is stored, and 7 - 6 = 1. The same 6 shifted
            // by 10 makes the hand-built pipes below point left.
            EXPECT_EQ(7 - (int)((tmp & pipe_fwd_dir) >> 10), 1) << x;
        }
    }
}

TEST_F(PipeTest, TemperaturePresetsThePhase)
{
    // At 200, 100 and 50 K the pipe starts in phase 2, 3 or 4. 173.2 and 73.2 fall in the gaps
    // between those bands and set no phase, but still leave the pipe without a wall.
    const struct {
        float temp;
        int ctype;
    } cases[] = {{200.0f, 2}, {173.2f, 0}, {100.0f, 3}, {73.2f, 0}, {50.0f, 4}, {272.5f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_PIPE);
        parts[i].temp = c.temp;
        parts[i].life = 10;
        run(i);
        EXPECT_EQ(parts[i].ctype, c.ctype) << c.temp;
        EXPECT_EQ(elem_at(100, 98), c.temp < 272.15f ? 0 : EL_BRCK) << c.temp;
    }
}

TEST_F(PipeTest, DustFedAtOneEndLeavesAtTheMouthWithItsFields)
{
    build_line(100, 140, 100);
    // Open the far end and feed it.
    sim_kill_particle(map_index(particle_map[100][141]));
    int d = place(141, 100, EL_DUST);
    parts[d].tmp = 77;
    parts[d].ctype = 12345;
    parts[d].life = 9;
    int out = -1;
    // While the dust rides inside the pipe no DUST particle exists and find returns 0. The loop
    // therefore tests the count as well, as x alone could come from a stale index.
    for (int f = 0; f < 600 && !(find(EL_DUST, &out) == 1 && parts[out].x < 100); f++) {
        sim_update_frame();
        find(EL_DUST, &out);
    }
    ASSERT_EQ(find(EL_DUST, &out), 1);
    EXPECT_LT(parts[out].x, 100.0f);
    EXPECT_EQ(parts[out].tmp, 77);
    EXPECT_EQ(parts[out].ctype, 12345);
    EXPECT_EQ(parts[out].life, 9);
}

TEST_F(PipeTest, PhotonKeepsItsColourMaskThroughThePipe)
{
    build_line(100, 120, 100);
    // The wall is two bricks thick, so both must go to give the photon a clear path to the pipe's
    // end.
    sim_kill_particle(map_index(particle_map[100][121]));
    sim_kill_particle(map_index(particle_map[100][122]));
    int p = place(124, 100, EL_PHOT);
    parts[p].vx = -1;
    parts[p].vy = 0;
    parts[p].ctype = 0x3FFFFFFF;
    int seen = 0, out = -1;
    for (int f = 0; f < 400 && !seen; f++) {
        sim_update_frame();
        seen = find(EL_PHOT, &out) == 1 && parts[out].x < 100;
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(parts[out].ctype, 0x3FFFFFFF);
}

TEST_F(PipeTest, PushesStopAtTwoPixelsAFrame)
{
    // Running red pipes in a row, one path, each pointing left; all hold nothing but the last.
    const int n = 8;
    int ids[n];
    for (int k = 0; k < n; k++) {
        ids[k] = place(100 + k, 100, EL_PIPE);
        parts[ids[k]].ctype = 2 + (k * 2) % 3; // 2, 4, 3, 2 ...: each hands to its left
        parts[ids[k]].tmp = (int32_t)(pipe_one_path | pipe_fwd_set | (6u << 10));
    }
    int w = place(200, 100, EL_WATR);
    pipe_load_store(ids[n - 1], w);
    sim_kill_particle(w);
    pipe_push_store(ids[n - 1], 0, ids[n - 1]);
    // The water starts in pipe 7, moves to 6 and then 5, and stops there although the path goes
    // on.
    for (int k = 0; k < n; k++)
        EXPECT_EQ(parts[ids[k]].tmp & 0xFF, k == n - 3 ? EL_WATR : 0) << k;
    // Pipes ahead of the pass's origin are marked to skip their own push.
    sim_reset();
    for (int k = 0; k < n; k++) {
        ids[k] = place(100 + k, 100, EL_PIPE);
        parts[ids[k]].ctype = 2 + (k * 2) % 3;
        parts[ids[k]].tmp = (int32_t)(pipe_one_path | pipe_fwd_set | (6u << 10));
    }
    w = place(200, 100, EL_WATR);
    pipe_load_store(ids[n - 1], w);
    sim_kill_particle(w);
    // With 0 as the origin, pipes 6 and 5 have higher indices and the frame's pass has yet to
    // reach them. Without the mark they would push the same water again.
    pipe_push_store(ids[n - 1], 0, 0);
    EXPECT_NE(parts[ids[n - 2]].flags & pflag_pipe_skip, 0u);
    EXPECT_NE(parts[ids[n - 3]].flags & pflag_pipe_skip, 0u);
}

TEST_F(PipeTest, PipeIntoPortalStoresOrKeeps)
{
    for (int full : {0, 1}) {
        sim_reset();
        int in = place(99, 100, EL_PRTI);
        parts[in].tmp = 3;
        int pipe = place(100, 100, EL_PIPE);
        parts[pipe].ctype = 2;
        parts[pipe].tmp = (int32_t)(pipe_one_path | pipe_fwd_set | (6u << 10));
        // A pipe's particle goes into row 0 of the channel. Filling every slot of that row leaves
        // the push nowhere to put the photon, so the pipe must keep it.
        for (int s = 0; full && s < portal_slots; s++)
            portal_store[3][0][s].type = EL_DUST;
        int p = place(200, 100, EL_PHOT);
        parts[p].ctype = 0x3FFFFFFF;
        pipe_load_store(pipe, p);
        sim_kill_particle(p);
        pipe_push_store(pipe, 0, pipe);
        if (full) {
            EXPECT_EQ(parts[pipe].tmp & 0xFF, EL_PHOT);
        } else {
            EXPECT_EQ(parts[pipe].tmp & 0xFF, 0);
            EXPECT_EQ(portal_store[3][0][0].type, EL_PHOT);
            EXPECT_EQ(portal_store[3][0][0].ctype, 0x3FFFFFFF);
        }
    }
}

TEST_F(PipeTest, TakesOverWhatAStorHolds)
{
    int pipe = place(100, 100, EL_PIPE);
    parts[pipe].ctype = 2;
    // Every neighbour but the STOR is pipe, so the random pick finds it.
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (dx || dy)
                place(100 + dx, 100 + dy, dx == 1 && dy == 0 ? EL_STOR : EL_PIPE);
    // The STOR uses its fields differently from a loose particle: tmp is the held type, tmp2
    // becomes life, aux0 becomes tmp and aux1 becomes ctype. The values 5, 6 and 7 tell them
    // apart.
    particle &stor = at(101, 100);
    stor.tmp = EL_WATR;
    stor.temp = 280.0f;
    stor.tmp2 = 5;
    stor.aux0 = 6.0f;
    stor.aux1 = 7.0f;
    for (int k = 0; k < 200 && !(parts[pipe].tmp & 0xFF); k++)
        run(pipe, 0, 1);
    ASSERT_EQ(parts[pipe].tmp & 0xFF, EL_WATR);
    EXPECT_EQ(stor.tmp, 0);
    particle out;
    memset(&out, 0, sizeof(out));
    pipe_unload_store(pipe, &out);
    EXPECT_EQ(out.temp, 280.0f);
    EXPECT_EQ(out.life, 5);
    EXPECT_EQ(out.tmp, 6);
    EXPECT_EQ(out.ctype, 7);
}

TEST_F(PipeTest, SparkTriggersFloodThePoweredPipe)
{
    // An L of PPIP with a diagonal step, and a PPIP apart from it.
    const int body[][2] = {{100, 100}, {101, 100}, {102, 100}, {103, 101}, {103, 102}, {103, 103}};
    for (const auto &b : body) {
        int i = place(b[0], b[1], EL_PPIP);
        parts[i].ctype = 2;
        parts[i].life = 6;
    }
    int apart = place(110, 100, EL_PPIP);
    int brck = place(100, 102, EL_BRCK);
    parts[brck].tmp = 1;
    // The flood crosses the diagonal from (102, 100) to (103, 101), marks each pixel of the body
    // as pending and raises ppip_changed. It must not jump to the PPIP at (110, 100).
    ppip_flood_trigger(100, 100, EL_NSCN);
    EXPECT_EQ(ppip_changed, 1);
    for (const auto &b : body)
        EXPECT_NE((uint32_t)at(b[0], b[1]).tmp & ppip_pending_off, 0u) << b[0] << "," << b[1];
    EXPECT_EQ((uint32_t)parts[apart].tmp & ppip_pending_off, 0u);
    ppip_changed = 0;
    ppip_flood_trigger(102, 100, EL_NSCN);
    EXPECT_EQ(ppip_changed, 0) << "nothing new";
    ppip_flood_trigger(102, 100, EL_METL);
    EXPECT_EQ(ppip_changed, 0);
    ppip_changed = 1;

    // The next pass makes the bit active and each PPIP switches off.
    sim_update_frame();
    for (const auto &b : body) {
        uint32_t tmp = (uint32_t)at(b[0], b[1]).tmp;
        EXPECT_NE(tmp & ppip_off, 0u) << b[0] << "," << b[1];
        EXPECT_EQ(tmp & 0xFC000000u & ~ppip_off, 0u);
    }
    EXPECT_EQ(parts[brck].tmp, 0);

    // Reversal swaps the phase ends and a one-path pixel's directions.
    int r = place(200, 200, EL_PPIP);
    parts[r].ctype = 2;
    parts[r].life = 6;
    // Forward is 5 and back is 2. After the update they have changed places, phase 2 has become 4,
    // and the active bit is gone, so the next update does not turn the pipe round again.
    parts[r].tmp = (int32_t)(ppip_active_reverse | pipe_one_path | pipe_fwd_set | (5u << 10) |
                             pipe_back_set | (2u << 14));
    run(r);
    uint32_t tmp = (uint32_t)parts[r].tmp;
    EXPECT_EQ(parts[r].ctype, 4);
    EXPECT_NE(tmp & ppip_reversed, 0u);
    EXPECT_EQ((tmp & pipe_fwd_dir) >> 10, 2u);
    EXPECT_EQ((tmp & pipe_back_dir) >> 14, 5u);
    EXPECT_EQ(tmp & ppip_active_reverse, 0u);
}

TEST_F(PipeTest, Looks)
{
    particle p;
    memset(&p, 0, sizeof(p));
    p.type = EL_PIPE;
    p.temp = 295.15f;
    // ctype 2, 3 and 4 draw red, green and blue. With ctype 0 the temperature picks the colour, so
    // 200 K is red and 20 K blue; with ctype 1 it has no say.
    const struct {
        int ctype;
        float temp;
        int r, g, b; // -1: the element colour
    } cases[] = {
        {2, 295.15f, 50, 1, 1}, {3, 295.15f, 1, 50, 1}, {4, 295.15f, 1, 1, 50},
        {0, 295.15f, -1, -1, -1}, {0, 200.0f, 50, 1, 1}, {1, 200.0f, -1, -1, -1},
        {0, 20.0f, 1, 1, 50}, {7, 173.2f, -1, -1, -1},
    };
    uint32_t col = element_table[EL_PIPE].colour;
    for (const auto &c : cases) {
        p.ctype = c.ctype;
        p.temp = c.temp;
        int mode = PIX_FLAT, a = 255, r = (col >> 16) & 0xFF, g = (col >> 8) & 0xFF, b = col & 0xFF;
        int fa = 0, fr = 0, fg = 0, fb = 0;
        EXPECT_EQ(pipe_graphics(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb), 0);
        EXPECT_EQ(r, c.r < 0 ? (int)((col >> 16) & 0xFF) : c.r) << c.ctype << " " << c.temp;
        EXPECT_EQ(g, c.g < 0 ? (int)((col >> 8) & 0xFF) : c.g) << c.ctype << " " << c.temp;
        EXPECT_EQ(b, c.b < 0 ? (int)(col & 0xFF) : c.b) << c.ctype << " " << c.temp;
        EXPECT_EQ(mode, PIX_FLAT);
    }
    // Holding a particle it looks like it: from the ready cache, or by the
    // held element's own function, with the store's ctype.
    p.ctype = 2;
    p.tmp = EL_PHOT;
    p.aux1 = pipe_store_put(0x3FFFFFFF);
    // With the cache not ready, the pipe must call PHOT's own function. The expected colours come
    // from calling that function directly on a photon of the same temp and ctype.
    graphics_cache[EL_PHOT].ready = 0;
    int mode = PIX_FLAT, a = 255, r = 0, g = 0, b = 0, fa = 0, fr = 0, fg = 0, fb = 0;
    pipe_graphics(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb);
    particle phot;
    memset(&phot, 0, sizeof(phot));
    phot.type = EL_PHOT;
    phot.temp = p.temp;
    phot.ctype = 0x3FFFFFFF;
    int m2 = PIX_FLAT, a2 = 255, r2 = 0, g2 = 0, b2 = 0, fa2 = 0, fr2 = 0, fg2 = 0, fb2 = 0;
    uint32_t pc = element_table[EL_PHOT].colour;
    r2 = (pc >> 16) & 0xFF;
    g2 = (pc >> 8) & 0xFF;
    b2 = pc & 0xFF;
    element_table[EL_PHOT].graphics_func(&phot, 0, 0, &m2, &a2, &r2, &g2, &b2, &fa2, &fr2, &fg2, &fb2);
    EXPECT_EQ(mode, m2);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(g, g2);
    EXPECT_EQ(b, b2);
    p.tmp = EL_DUST;
    // An invented cache entry with the distinct values 1 to 8 shows that its fields reach the
    // right outputs, from a = 1 to fb = 8.
    graphics_cache[EL_DUST] = {1, PIX_GLOW, 1, 2, 3, 4, 5, 6, 7, 8};
    pipe_graphics(&p, 0, 0, &mode, &a, &r, &g, &b, &fa, &fr, &fg, &fb);
    EXPECT_EQ(mode, PIX_GLOW);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(fb, 8);
    graphics_cache[EL_DUST].ready = 0;
}

} // namespace
