// Drawing effects of one particle: clipping at the frame's edges, the spark
// and flare crosses, figures, grid, bonds, portals and the fire-map feed.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "app/app_state.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/particle_effects.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"

namespace {

// Draws single particles into a private frame and compares pixels with values worked out by hand.
// The fixture places a particle in both parts and particle_map, then passes a particle_look to
// render_draw_particle, whose output depends on that look, on the particle's fields and on globals
// such as the mouse position and display mode. Guard words on both sides of the frame reveal
// writes outside it. Expected colours repeat the integer blending step by step, because each blend
// cuts its fraction and the order of overlapping blends matters. Effects with a random part are
// tested under a chosen seed.
uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

// A seed whose first rand() % 20 is 0.
unsigned seed_for_zero(void)
{
    // The sequence of rand differs between C libraries, so the seed is searched for instead of
    // written down. The search uses up the first number, which is why callers pass the result to
    // srand again.
    for (unsigned s = 1;; s++) {
        srand(s);
        if (rand() % 20 == 0)
            return s;
    }
}

class ParticleEffectsTest : public testing::Test {
protected:
    static const int guard = 4096;
    void SetUp() override
    {
        sim_reset();
        memset(fire_maps, 0, sizeof(fire_maps));
        color_mode = 0;
        display_mode = 0;
        find_mode = 0;
        debug_mode = 0;
        // Keeps the mouse far from the particles, since figures and portals draw extra things
        // under it.
        mouse_sim_x = mouse_sim_y = -100;
        memory.assign(guard + screen_words + guard, 0x5A5A5A5Au);
        // Must follow the assign, which may move the storage and leave an older pointer dangling.
        frame = memory.data() + guard;
        fill(0);
    }
    void fill(uint32_t c) { std::fill(frame, frame + screen_words, c); }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    // Sees writes up to 4096 words before or after the frame. A write that wraps into a
    // neighbouring row stays inside the frame and goes unnoticed here.
    int guards_intact() const
    {
        for (int k = 0; k < guard; k++)
            if (memory[k] != 0x5A5A5A5Au || memory[guard + screen_words + k] != 0x5A5A5A5Au)
                return 0;
        return 1;
    }
    // Fills the particle record and its map entry together, because effects may look up a
    // neighbour through the map. The position is not checked, so x and y must lie inside the map.
    int place(int i, int t, int x, int y)
    {
        particle *p = &parts[i];
        memset(p, 0, sizeof(*p));
        p->type = t;
        p->x = (float)x;
        p->y = (float)y;
        particle_map[y][x] = map_word(i, t);
        return i;
    }
    void draw(int i, int pixel_mode, int r, int g, int b, int a = 255)
    {
        // The last four zeros are the fire alpha and fire colour, so this short form feeds no
        // fire; tests that need fire build the whole look themselves.
        particle_look l = {pixel_mode, a, r, g, b, 0, 0, 0, 0};
        draw_look(i, l);
    }
    void draw_look(int i, const particle_look &l)
    {
        render_draw_particle(frame, i, parts[i].type, (int)parts[i].x, (int)parts[i].y, &l);
    }
    std::vector<uint32_t> memory;
    uint32_t *frame;
};

TEST_F(ParticleEffectsTest, GlowAndBlurAtTheCornersStayInsideThePicture)
{
    // Rows wrap: a write left of column 0 would land at the end of the row above.
    for (int y = 0; y < screen_height; y++)
        frame[y * screen_width + screen_width - 1] = rgb(1, 1, 1);
    place(0, EL_DUST, 0, 0);
    place(1, EL_DUST, 0, 200);
    place(2, EL_DUST, 611, 383);
    for (int i = 0; i < 3; i++) {
        draw(i, PIX_GLOW, 255, 255, 255);
        draw(i, PIX_BLUR, 255, 255, 255);
        draw(i, PIX_SPARK | PIX_FLARE | PIX_FLARE_LARGE, 255, 255, 255);
    }
    EXPECT_TRUE(guards_intact());
    // Only the bottom-right particle's flare may reach the menu column, along its own row.
    for (int y = 0; y < screen_height; y++) {
        // The particle at (611, 383) sits next to the menu column, so its flare may light the
        // marker on its own row. A changed marker on another row means a write that ran over a
        // row's end.
        if (y != 383) {
            EXPECT_EQ(at(screen_width - 1, y), rgb(1, 1, 1)) << y;
        }
    }
    EXPECT_NE(at(0, 0), 0u);
    EXPECT_NE(at(5, 2), 0u); // glow halo
}

TEST_F(ParticleEffectsTest, GlowWeights)
{
    place(0, EL_DUST, 100, 100);
    draw(0, PIX_GLOW, 255, 0, 0, 255);
    // Centre alpha 192, the four neighbours 96 plus the halo's 5, the halo 5.
    EXPECT_EQ(at(100, 100), rgb((255 * 192) >> 8, 0, 0));
    int near = (255 * 96) >> 8;
    // The two blends are cut separately: 255 * 96 >> 8 is 95, and (95 * 255 + 255 * 5) >> 8 is 99.
    EXPECT_EQ(at(101, 100), rgb((near * 255 + 255 * 5) >> 8, 0, 0));
    EXPECT_EQ(at(105, 102), rgb((255 * 5) >> 8, 0, 0));
    EXPECT_EQ(at(105, 103), 0u); // |dx| + |dy| = 8
    // Here |dx| + |dy| is only 6, less than the 7 at the lit pixel (105, 102), so the halo is also
    // limited to 5 columns to each side.
    EXPECT_EQ(at(106, 100), 0u);
}

TEST_F(ParticleEffectsTest, BlurRings)
{
    place(0, EL_DUST, 100, 100);
    draw(0, PIX_BLUR, 255, 255, 255);
    // Worked through for the pixel beside the centre: alpha 30 on black gives 29, then alpha 20
    // gives (255 * 20 + 29 * 235) >> 8 = 46. Swapping the rings would change the result.
    auto blend = [](int old, int a) { return (255 * a + old * (255 - a)) >> 8; };
    EXPECT_EQ(at(100, 100) & 0xFF, (uint32_t)blend(0, 30));
    EXPECT_EQ(at(101, 100) & 0xFF, (uint32_t)blend(blend(0, 30), 20));
    EXPECT_EQ(at(101, 101) & 0xFF, (uint32_t)blend(blend(0, 20), 10));
    EXPECT_EQ(at(103, 100) & 0xFF, (uint32_t)blend(0, 20));
    EXPECT_EQ(at(102, 102), 0u); // distance 4
}

TEST_F(ParticleEffectsTest, SparkCrossFollowsLife)
{
    // A grey ground shows changes in both directions; on black, the loss of one level at alpha 0
    // could not be seen.
    fill(rgb(100, 100, 100));
    place(0, EL_SPRK, 100, 100);
    parts[0].life = 1;
    srand(seed_for_zero());
    draw(0, PIX_SPARK, 255, 255, 255); // f = 4: alphas 4, 2, 1, 1, 0, 0
    // Each add is (255 * 4 + old * 255) >> 8, so the centre climbs 100, 103, 106, 109, 112. With
    // alpha 0 the same formula gives 25500 >> 8 = 99.
    EXPECT_EQ(at(100, 100), rgb(112, 112, 112)); // four adds of alpha 4
    EXPECT_EQ(at(101, 100), rgb(101, 101, 101));
    EXPECT_EQ(at(100, 98), rgb(100, 100, 100));
    EXPECT_EQ(at(97, 100), rgb(100, 100, 100));
    EXPECT_EQ(at(104, 100), rgb(99, 99, 99)); // alpha 0 still lowers by one
    EXPECT_EQ(at(100, 105), rgb(99, 99, 99));
    EXPECT_EQ(at(106, 100), rgb(100, 100, 100)); // stopped

    fill(rgb(100, 100, 100));
    parts[0].life = 0;
    srand(seed_for_zero());
    draw(0, PIX_SPARK, 255, 255, 255);
    EXPECT_EQ(at(100, 100), rgb(100, 100, 100)); // f = 0: nothing
}

TEST_F(ParticleEffectsTest, HugeLifeSparkSaturatesWithoutOverflow)
{
    place(0, EL_SPRK, 300, 200);
    // INT_MAX / 4 + 1 is 536870912, the smallest life whose fourfold value, 2147483648, no longer
    // fits an int. INT_MIN tries the negative end, where nothing may be drawn.
    for (int life : {INT_MAX, INT_MAX / 4 + 1, INT_MIN}) {
        fill(0);
        parts[0].life = life;
        draw(0, PIX_SPARK, 255, 255, 255);
        if (life > 0) {
            EXPECT_EQ(at(300, 200), rgb(255, 255, 255)) << life;
            EXPECT_EQ(at(330, 200), rgb(255, 255, 255)) << life; // a long bright cross, clipped at the edges
        } else {
            EXPECT_EQ(at(300, 200), 0u);
        }
    }
    EXPECT_TRUE(guards_intact());
}

TEST_F(ParticleEffectsTest, RestingFlareIsInvisible)
{
    place(0, EL_DUST, 100, 100);
    srand(seed_for_zero());
    draw(0, PIX_FLARE, 255, 255, 255);
    for (int y = 90; y <= 110; y++)
        for (int x = 90; x <= 110; x++)
            EXPECT_EQ(at(x, y), 0u);
    // A moving one: f = 17; centre 68, sides 34, corners 17, cross from 17 down.
    parts[0].vx = 1.0f;
    srand(seed_for_zero());
    draw(0, PIX_FLARE, 255, 255, 255);
    // The centre's 68 is four times f, giving 17340 >> 8 = 67; a corner gets f once, 4335 >> 8 =
    // 16.
    EXPECT_EQ(at(100, 100) & 0xFF, (uint32_t)((255 * 68) >> 8));
    EXPECT_EQ(at(101, 101) & 0xFF, (uint32_t)((255 * 17) >> 8));
    EXPECT_NE(at(110, 100), 0u);
    EXPECT_EQ(at(130, 100), 0u);
    parts[0].vx = 0.0f / 0.0f; // NaN speed draws as a resting flare
    fill(0);
    draw(0, PIX_FLARE, 255, 255, 255);
    EXPECT_EQ(at(105, 100), 0u);
}

TEST_F(ParticleEffectsTest, Stk2FigureColours)
{
    place(0, EL_STK2, 100, 100);
    stk2_figure.elem = EL_WATR;
    for (int k = 0; k < 16; k++)
        stk2_figure.legs[k] = 0;
    // Each group of four entries begins with the x and y of one joint: (98, 106) and (97, 110) for
    // one leg, (102, 106) and (103, 110) for the other. The remaining entries stay 0.
    stk2_figure.legs[0] = 98;
    stk2_figure.legs[1] = 106;
    stk2_figure.legs[4] = 97;
    stk2_figure.legs[5] = 110;
    stk2_figure.legs[8] = 102;
    stk2_figure.legs[9] = 106;
    stk2_figure.legs[12] = 103;
    stk2_figure.legs[13] = 110;
    uint32_t water = element_table[EL_WATR].colour;
    draw(0, PIX_FIGURE | PIX_FLAT, 10, 20, 30);
    EXPECT_EQ(at(98, 102), water);           // head square corner
    EXPECT_EQ(at(100, 100), water);          // the flat pixel takes the head colour
    EXPECT_EQ(at(103, 110), rgb(100, 100, 255)); // second foot
    EXPECT_EQ(at(100, 103), rgb(100, 100, 255)); // hip

    fill(0);
    // In the heat colours the head and feet take the colour of the look instead of the element's
    // colour and the fixed blue.
    color_mode = colour_mode_heat;
    draw(0, PIX_FIGURE, 10, 20, 30);
    EXPECT_EQ(at(98, 102), rgb(10, 20, 30));
    EXPECT_EQ(at(103, 110), rgb(10, 20, 30));
}

TEST_F(ParticleEffectsTest, FigureBitOnAnotherElementDrawsNothing)
{
    place(0, EL_DUST, 100, 100);
    // The figure bit takes over the whole drawing: on an element without a figure, the flat, glow
    // and fire bits beside it have no effect either.
    particle_look l = {PIX_FIGURE | PIX_FLAT | PIX_GLOW | PIX_FIRE_ADD, 255, 255, 255, 255,
                       255, 255, 255, 255};
    draw_look(0, l);
    for (int y = 90; y <= 110; y++)
        for (int x = 90; x <= 110; x++)
            EXPECT_EQ(at(x, y), 0u);
    EXPECT_EQ(fire_maps[0][25][25], 0);

    place(1, EL_FIGH, 200, 100);
    // tmp selects the fighter's record, so a number out of range must end the drawing before that
    // record is read.
    parts[1].tmp = 100; // no such fighter record
    draw_look(1, l);
    EXPECT_EQ(at(200, 100), 0u);
}

TEST_F(ParticleEffectsTest, FigureShowsItsLifeUnderTheMouse)
{
    place(0, EL_STKM, 100, 100);
    parts[0].life = 100;
    stkm_figure.elem = EL_DUST;
    // Folds the legs into the single point (100, 100), so that leg lines cannot add lit pixels to
    // the rows above the head where the number is counted.
    for (int k = 0; k < 16; k++)
        stkm_figure.legs[k] = 100;
    mouse_sim_x = 101;
    mouse_sim_y = 99;
    draw(0, PIX_FIGURE, 255, 255, 255);
    int lit = 0;
    for (int y = 87; y < 97; y++)
        for (int x = 93; x < 115; x++)
            lit += at(x, y) == rgb(255, 255, 255);
    EXPECT_GT(lit, 5);
}

TEST_F(ParticleEffectsTest, GridBlendsEveryFourthRowAndColumn)
{
    render_draw_grid(frame, 1);
    // Rows and columns are blended one after the other, so crossings are hit twice: 8000 >> 8 =
    // 31, then (31 * 175 + 8000) >> 8 = 52.
    int once = (0 * 175 + 8000) >> 8, twice = (once * 175 + 8000) >> 8;
    EXPECT_EQ(at(0, 0), rgb(twice, twice, twice));
    EXPECT_EQ(at(4, 8), rgb(twice, twice, twice));
    EXPECT_EQ(at(1, 0), rgb(once, once, once));
    EXPECT_EQ(at(0, 3), rgb(once, once, once));
    EXPECT_EQ(at(1, 1), 0u);
    EXPECT_EQ(at(612, 0), 0u); // the simulation area only
    EXPECT_EQ(at(0, 384), 0u);
    fill(0);
    // Lines are 4 * size pixels apart: size 3 puts one at column 12 and none at column 4.
    render_draw_grid(frame, 3);
    EXPECT_EQ(at(12, 5), rgb(once, once, once));
    EXPECT_EQ(at(4, 5), 0u);
}

TEST_F(ParticleEffectsTest, SoapBondNeedsAValidPartner)
{
    place(0, EL_SOAP, 100, 100);
    place(1, EL_SOAP, 110, 100);
    parts[0].ctype = 7;
    // tmp holds the partner's index in parts. The pixel mode is 0, so what appears between the two
    // particles is the bond line.
    parts[0].tmp = 1;
    draw(0, 0, 200, 100, 50);
    EXPECT_EQ(at(105, 100), rgb(200, 100, 50));
    fill(0);
    // One below the first index, one past the last, and the largest int; the cast gives the list a
    // single element type.
    for (int bad : {-1, (int)max_parts, INT_MAX}) {
        parts[0].tmp = bad;
        draw(0, 0, 200, 100, 50);
        EXPECT_EQ(at(101, 100), 0u) << bad;
    }
    parts[0].tmp = 1;
    // 3 lacks the bit of value 4 that 7 has, and without it no line is drawn even though the
    // partner is valid.
    parts[0].ctype = 3; // no link both ways
    draw(0, 0, 200, 100, 50);
    EXPECT_EQ(at(105, 100), 0u);
    parts[0].ctype = 7;
    parts[1].x = 1e30f; // a corrupt partner position keeps the line finite and clipped
    draw(0, 0, 200, 100, 50);
    EXPECT_TRUE(guards_intact());
}

TEST_F(ParticleEffectsTest, PortalPointsSkipPortalsOfTheirKind)
{
    place(0, EL_PRTI, 100, 100);
    // Radius bytes 16 (1 pixel) and 32 (2 pixels); angles 0 and 64 (about 90 degrees).
    parts[0].life = 16 | (32 << 8) | (32 << 16);
    parts[0].ctype = 0 | (64 << 8) | (0 << 16);
    place(1, EL_PRTI, 102, 100); // third point lands here
    draw(0, PIX_PORTAL_IN, 255, 255, 255);
    EXPECT_EQ(at(101, 100), rgb((255 * 239) >> 8, (255 * 239) >> 8, (255 * 239) >> 8));
    // The offset is cut towards zero: the sine of about 1.575 is just under 1, so twice that gives
    // 1 and the point lands at (100, 101), not (100, 102).
    int y2 = 100 + (int)(sin(64 * 0.024609141870553557) * 2);
    int x2 = 100 + (int)(cos(64 * 0.024609141870553557) * 2);
    EXPECT_NE(at(x2, y2), 0u);
    // The third point falls on particle 1, a portal of the same kind, and is skipped there.
    EXPECT_EQ(at(102, 100), 0u);
    EXPECT_EQ(at(100, 100), 0u); // the fourth point, radius 0, falls on the portal itself
}

TEST_F(ParticleEffectsTest, DebugLinksOnlyUnderTheMouseInDebugMode)
{
    place(0, EL_PRTI, 100, 100);
    place(1, EL_PRTO, 200, 100);
    place(2, EL_PRTO, 300, 100);
    // An equal tmp ties portals together: particle 1 shares the 5, particle 2 does not.
    parts[0].tmp = parts[1].tmp = 5;
    parts[2].tmp = 6;
    mouse_sim_x = 100;
    mouse_sim_y = 100;
    draw(0, PIX_DEBUG_LINKS, 0, 0, 0);
    EXPECT_EQ(at(150, 100), 0u);
    debug_mode = 1;
    draw(0, PIX_DEBUG_LINKS, 0, 0, 0);
    EXPECT_EQ(at(150, 100), 0xC0C0C0u);
    // This pixel lies between the two exits, where a line to particle 2 would have to pass.
    EXPECT_EQ(at(250, 100), 0u);
}

TEST_F(ParticleEffectsTest, FireMapFeed)
{
    place(0, EL_FIRE, 41, 82); // cell (10, 20)
    fire_maps[0][20][10] = 100;
    fire_maps[1][20][10] = 250;
    particle_look l = {PIX_FIRE_BLEND | PIX_FIRE_ADD, 255, 0, 0, 0, 255, 200, 250, 0};
    draw_look(0, l);
    // The fire alpha of 255 is halved to 127. Red becomes (200 * 127 + 100 * 128) >> 8 = 149, and
    // the add, which comes after the blend, brings 200 * 15 >> 8 = 11 more, giving 160. Green
    // reaches 249 + 14 = 263 and is held at 255.
    int blend_r = (200 * 127 + 100 * 128) >> 8, blend_g = (250 * 127 + 250 * 128) >> 8;
    EXPECT_EQ(fire_maps[0][20][10], blend_r + ((200 * 15) >> 8));
    EXPECT_EQ(fire_maps[1][20][10], 255 < blend_g + ((250 * 15) >> 8) ? 255 : blend_g + ((250 * 15) >> 8));
    EXPECT_EQ(fire_maps[2][20][10], 0);

    memset(fire_maps, 0, sizeof(fire_maps));
    l = {PIX_FIRE_BLEND | PIX_FIRE_ADD, 255, 0, 0, 0, 1, 200, 200, 200}; // halves to 0: stop
    draw_look(0, l);
    EXPECT_EQ(fire_maps[0][20][10], 0);
    l = {PIX_FIRE_ADD, 255, 0, 0, 0, 255, 255, 255, 255};
    // Each add brings 255 * 15 >> 8 = 14, so the limit is reached at the 19th call and the rest
    // must leave 255 in place without wrapping.
    for (int k = 0; k < 30; k++)
        draw_look(0, l);
    EXPECT_EQ(fire_maps[2][20][10], 255);
    memset(fire_maps, 0, sizeof(fire_maps));
    l = {PIX_FLAT, 255, 0, 0, 0, 255, 255, 255, 255}; // no fire bit: nothing fed
    draw_look(0, l);
    EXPECT_EQ(fire_maps[0][20][10], 0);
}

TEST_F(ParticleEffectsTest, BlobDisplayModeSoftensEveryParticle)
{
    display_mode = DISP_BLOB;
    place(0, EL_DUST, 100, 100);
    // The pixel mode is 0, so the soft edge comes from the display mode alone: full red in the
    // centre, 222 beside it and 111 at the corners.
    draw(0, 0, 255, 0, 0);
    EXPECT_EQ(at(100, 100), rgb(255, 0, 0));
    EXPECT_EQ(at(101, 100), rgb((255 * 223) >> 8, 0, 0));
    EXPECT_EQ(at(101, 101), rgb((255 * 112) >> 8, 0, 0));
}

} // namespace
