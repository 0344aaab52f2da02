// Element graphics functions: looks from particle fields, cacheability, the
// particle write-backs, and finite output for any field value.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <string.h>

#include "elements/graphics.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"

namespace {

struct look {
    int result, mode, a, r, g, b, fa, fr, fg, fb;
};

// Calls f the way the renderer does, with the entry values of the contract.
static look draw(graphics_func_t f, particle &p, int nx = 100, int ny = 100)
{
    uint32_t c = element_table[p.type].colour;
    look l = {0, PIX_FLAT, 255, (int)(c >> 16) & 0xFF, (int)(c >> 8) & 0xFF, (int)c & 0xFF, 0, -1, -1, -1};
    l.result = f(&p, nx, ny, &l.mode, &l.a, &l.r, &l.g, &l.b, &l.fa, &l.fr, &l.fg, &l.fb);
    return l;
}

static particle make(int type)
{
    particle p;
    memset(&p, 0, sizeof p);
    p.type = type;
    p.temp = 295.15f;
    return p;
}

struct gfx_row {
    const char *name;
    graphics_func_t f;
    int type;
};

const gfx_row all_functions[] = {
    {"acel", acel_graphics, EL_ACEL}, {"dcel", dcel_graphics, EL_DCEL}, {"bomb", bomb_graphics, EL_BOMB},
    {"dmg", dmg_graphics, EL_DMG},    {"expl", expl_graphics, EL_EXPL}, {"dest", dest_graphics, EL_DEST},
    {"dtec", dtec_graphics, EL_DTEC}, {"firw", firw_graphics, EL_FIRW}, {"gbmb", gbmb_graphics, EL_GBMB},
    {"elec", elec_graphics, EL_ELEC}, {"neut", neut_graphics, EL_NEUT}, {"thdr", thdr_graphics, EL_THDR},
    {"sprk", sprk_graphics, EL_SPRK}, {"smke", smke_graphics, EL_SMKE}, {"swch", swch_graphics, EL_SWCH},
    {"actv", actv_graphics, EL_ACTV}, {"stor", stor_graphics, EL_STOR}, {"brck", brck_graphics, EL_BRCK},
    {"wire", wire_graphics, EL_WIRE}, {"clst", clst_graphics, EL_CLST}, {"bubw", bubw_graphics, EL_BUBW},
    {"spng", spng_graphics, EL_SPNG}, {"gel", gel_graphics, EL_GEL},    {"pcln", pcln_graphics, EL_PCLN},
    {"pbcn", pbcn_graphics, EL_PBCN}, {"hswc", hswc_graphics, EL_HSWC}, {"pvod", pvod_graphics, EL_PVOD},
    {"pump", pump_graphics, EL_PUMP}, {"pwht", pwht_graphics, EL_PWHT}, {"gpmp", gpmp_graphics, EL_GPMP},
    {"dlay", dlay_graphics, EL_DLAY}, {"lava", lava_graphics, EL_LAVA}, {"emp", emp_graphics, EL_EMP},
    {"acid", acid_graphics, EL_ACID}, {"deut", deut_graphics, EL_DEUT}, {"invs", invs_graphics, EL_INVS},
    {"pinv", pinv_graphics, EL_PINV}, {"warp", warp_graphics, EL_WARP}, {"wifi", wifi_graphics, EL_WIFI},
    {"phot", phot_graphics, EL_PHOT}, {"fire", fire_graphics, EL_FIRE}, {"plsm", plsm_graphics, EL_PLSM},
    {"cflm", cflm_graphics, EL_CFLM}, {"glow", glow_graphics, EL_GLOW}, {"embr", embr_graphics, EL_EMBR},
    {"exot", exot_graphics, EL_EXOT}, {"life", life_graphics, EL_LIFE}, {"grav", grav_graphics, EL_GRAV},
    {"bizr", bizr_graphics, EL_BIZR}, {"filt", filt_graphics, EL_FILT}, {"bray", bray_graphics, EL_BRAY},
    {"lcry", lcry_graphics, EL_LCRY}, {"plnt", plnt_graphics, EL_PLNT}, {"wood", wood_graphics, EL_WOOD},
    {"coal", coal_graphics, EL_COAL}, {"qrtz", qrtz_graphics, EL_QRTZ},
};

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        decorations_shown = 0;
        find_mode = 0;
        // A recognisable ramp: entry i is (i, 200 - i, i / 2).
        for (int i = 0; i < gradient_size; i++) {
            flame_gradient[i][0] = plasma_gradient[i][0] = (uint8_t)i;
            flame_gradient[i][1] = plasma_gradient[i][1] = (uint8_t)(200 - i);
            flame_gradient[i][2] = plasma_gradient[i][2] = (uint8_t)(i / 2);
        }
    }
};

TEST_F(GraphicsTest, OnlySixLooksAreCacheable)
{
    const char *cacheable[] = {"bomb", "dmg", "neut", "thdr", "smke", "sprk"};
    for (const auto &row : all_functions) {
        particle p = make(row.type);
        int want = 0;
        for (const char *c : cacheable)
            want |= strcmp(c, row.name) == 0;
        EXPECT_EQ(draw(row.f, p).result, want) << row.name;
    }
}

TEST_F(GraphicsTest, AnyFieldValueGivesDefinedOutput)
{
    // Saved or scripted fields may hold anything; sanitizer builds check
    // that no arithmetic overflows and no conversion is undefined.
    const int32_t ints[] = {0, 1, -1, 10, 240, 1000, INT_MAX, INT_MIN};
    const float floats[] = {0.0f, 273.15f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN};
    int before = transition_table[EL_QRTZ].tempHighValue;
    for (const auto &row : all_functions)
        for (int32_t v : ints)
            for (float f : floats) {
                particle p = make(row.type);
                p.life = p.ctype = p.tmp = p.tmp2 = v;
                p.temp = p.vx = p.vy = f;
                p.dcolour = (uint32_t)v;
                decorations_shown = v & 1;
                draw(row.f, p);
            }
    transition_table[EL_QRTZ].tempHighValue = (float)before;
}

TEST_F(GraphicsTest, PhotonColourFromWavelengths)
{
    particle p = make(EL_PHOT);
    p.ctype = 0x3FFFFFFF;
    look l = draw(phot_graphics, p);
    EXPECT_EQ(l.result, 0);
    EXPECT_EQ(l.r, 192);
    EXPECT_EQ(l.g, 192);
    EXPECT_EQ(l.b, 192);
    EXPECT_EQ(l.fa, 100);
    EXPECT_EQ(l.fr, 192);
    EXPECT_EQ(l.mode, PIX_FIRE_ADD | PIX_ADD);
    p.ctype = 1 << 29;
    l = draw(phot_graphics, p);
    EXPECT_EQ(l.r, 312);
    EXPECT_EQ(l.g, 0);
}

TEST_F(GraphicsTest, FlameRamps)
{
    const struct {
        graphics_func_t f;
        int type, life, entry, mode;
        const uint8_t (*ramp)[3];
    } cases[] = {
        {fire_graphics, EL_FIRE, 250, 199, PIX_FIRE_ADD, flame_gradient},
        {fire_graphics, EL_FIRE, -5, 0, PIX_FIRE_ADD, flame_gradient},
        {fire_graphics, EL_FIRE, 120, 120, PIX_FIRE_ADD, flame_gradient},
        {plsm_graphics, EL_PLSM, 77, 77, PIX_FIRE_ADD | PIX_ADD | PIX_GLOW, plasma_gradient},
        {cflm_graphics, EL_CFLM, 399, 199, PIX_FIRE_ADD, cflm_gradient},
        {cflm_graphics, EL_CFLM, 101, 50, PIX_FIRE_ADD, cflm_gradient},
        {cflm_graphics, EL_CFLM, INT_MIN, 0, PIX_FIRE_ADD, cflm_gradient},
    };
    for (const auto &c : cases) {
        particle p = make(c.type);
        p.life = c.life;
        look l = draw(c.f, p);
        EXPECT_EQ(l.r, c.ramp[c.entry][0]) << c.type << " life " << c.life;
        EXPECT_EQ(l.g, c.ramp[c.entry][1]) << c.type << " life " << c.life;
        EXPECT_EQ(l.b, c.ramp[c.entry][2]) << c.type << " life " << c.life;
        EXPECT_EQ(l.fa, 255);
        EXPECT_EQ(l.fg, l.g);
        EXPECT_EQ(l.mode, c.mode);
    }
    particle p = make(EL_CFLM);
    p.life = 399;
    look l = draw(cflm_graphics, p);
    EXPECT_EQ(l.r, 94);
    EXPECT_EQ(l.g, 193);
    EXPECT_EQ(l.b, 196);
}

TEST_F(GraphicsTest, LifeRuleColours)
{
    const struct {
        int rule, state, r, g, b;
    } cases[] = {
        {0, 0, 12, 172, 0},   {7, 1, 224, 80, 16},  {18, 0, 12, 60, 0},  {19, 2, 255, 128, 0},
        {19, 1, 255, 255, 0}, {19, 5, 255, 0, 0},   {20, 2, 0, 100, 50}, {20, 0, 0, 255, 90},
        {21, 4, 0, 0, 128},   {21, 1, 0, 0, 230},   {21, 0, 0, 0, 70},   {22, 2, 0, 100, 0},
        {22, 1, 0, 255, 0},   {23, 1, 150, 150, 0}, {23, 2, 255, 255, 0},
    };
    for (const auto &c : cases) {
        particle p = make(EL_LIFE);
        p.ctype = c.rule;
        p.tmp = c.state;
        look l = draw(life_graphics, p);
        EXPECT_EQ(l.r, c.r) << c.rule << "/" << c.state;
        EXPECT_EQ(l.g, c.g) << c.rule << "/" << c.state;
        EXPECT_EQ(l.b, c.b) << c.rule << "/" << c.state;
    }
    // No such rule: the element colour stays.
    particle p = make(EL_LIFE);
    p.ctype = 24;
    look l = draw(life_graphics, p);
    EXPECT_EQ((uint32_t)((l.r << 16) | (l.g << 8) | l.b), element_table[EL_LIFE].colour);
}

TEST_F(GraphicsTest, WriteBacksOfFiltPlantAndWood)
{
    particle f = make(EL_FILT);
    f.temp = 273.0f;
    draw(filt_graphics, f);
    EXPECT_EQ(f.ctype, 0x1F);
    f.temp = 313.0f;
    look l = draw(filt_graphics, f);
    EXPECT_EQ(f.ctype, 0x3E);
    EXPECT_EQ(l.a, 127);
    EXPECT_EQ(l.mode, PIX_BLEND);
    f.temp = 5000.0f;
    draw(filt_graphics, f);
    EXPECT_EQ(f.ctype, 0x1F << 25);

    particle plant = make(EL_PLNT);
    plant.temp = 500.0f;
    look hot = draw(plnt_graphics, plant);
    EXPECT_EQ(plant.tmp2, 500);
    plant.temp = 295.15f;
    look cooled = draw(plnt_graphics, plant);
    EXPECT_EQ(cooled.r, hot.r);
    EXPECT_EQ(cooled.g, hot.g);
    particle fresh = make(EL_PLNT);
    EXPECT_NE(draw(plnt_graphics, fresh).g, cooled.g);

    particle wood = make(EL_WOOD);
    wood.temp = 500.0f;
    draw(wood_graphics, wood);
    EXPECT_EQ(wood.tmp, 0);
    wood.temp = 600.0f;
    hot = draw(wood_graphics, wood);
    EXPECT_EQ(wood.tmp, 600);
    wood.temp = 295.15f;
    cooled = draw(wood_graphics, wood);
    EXPECT_EQ(cooled.r, hot.r);
    EXPECT_EQ(cooled.b, hot.b);
}

TEST_F(GraphicsTest, SwitchesGatesAndInvisibles)
{
    particle s = make(EL_SWCH);
    s.life = 10;
    look l = draw(swch_graphics, s);
    EXPECT_EQ(l.g, 217);
    EXPECT_EQ(l.mode, PIX_FLAT | PIX_GLOW);
    s.life = 9;
    l = draw(swch_graphics, s);
    EXPECT_EQ(l.mode, PIX_FLAT);
    EXPECT_EQ((uint32_t)((l.r << 16) | (l.g << 8) | l.b), element_table[EL_SWCH].colour);

    particle pinv = make(EL_PINV);
    pinv.life = 10;
    l = draw(pinv_graphics, pinv);
    EXPECT_EQ(l.mode, PIX_FLAT | PIX_BLEND);
    EXPECT_EQ(l.a, 100);
    pinv.life = 9;
    l = draw(pinv_graphics, pinv);
    EXPECT_EQ(l.mode, PIX_FLAT);
    EXPECT_EQ(l.a, 255);

    particle warp = make(EL_WARP);
    find_mode = 0x8;
    EXPECT_EQ(draw(warp_graphics, warp).mode, 0);
    for (int bit : {0x1, 0x2, 0x4}) {
        find_mode = bit | 0x8;
        l = draw(warp_graphics, warp);
        EXPECT_EQ(l.mode, PIX_FLAT);
        EXPECT_EQ(l.a, 0);
    }

    particle invs = make(EL_INVS);
    pressure_map[25][25] = 4.5f;
    l = draw(invs_graphics, invs, 100, 100);
    EXPECT_EQ(l.mode, PIX_BLEND);
    EXPECT_EQ(l.b, 150);
    pressure_map[25][25] = -3.0f;
    EXPECT_EQ(draw(invs_graphics, invs, 100, 100).mode, PIX_FLAT);
}

TEST_F(GraphicsTest, EmbersAndGravity)
{
    particle e = make(EL_EMBR);
    e.ctype = 10 << 16;
    e.life = 50;
    look l = draw(embr_graphics, e);
    EXPECT_EQ(l.r, 60);
    EXPECT_EQ(l.g, 0);
    EXPECT_EQ(l.b, 0);
    EXPECT_EQ(l.mode, PIX_ADD | PIX_SPARK);
    EXPECT_EQ(l.a, 200);
    e.ctype = 0;
    e.tmp = 1;
    l = draw(embr_graphics, e);
    EXPECT_EQ(l.r, 255);
    EXPECT_EQ(l.b, 255);
    EXPECT_EQ(l.fa, 4 * 50 - 60);
    EXPECT_EQ(l.a, 4 * 50 + 60);
    EXPECT_EQ(l.mode, PIX_FIRE_ADD | PIX_BLEND | PIX_GLOW);
    // The decoration blends in when shown.
    e.tmp = 2;
    e.dcolour = 0xFF0000FF;
    decorations_shown = 1;
    l = draw(embr_graphics, e);
    EXPECT_EQ(l.r, 255 >> 8);
    EXPECT_EQ(l.b, (255 * 0 + 255 * 255) >> 8);
    EXPECT_EQ(l.fa, 255);
    EXPECT_EQ(l.mode, PIX_FIRE_ADD | PIX_FLAT);

    for (int k = 0; k < 3; k++) {
        grav_cycle_colour_1[k] = 7 * k + 3;
        grav_cycle_colour_2[k] = 5 * k + 1;
    }
    particle g = make(EL_GRAV);
    l = draw(grav_graphics, g);
    EXPECT_EQ(l.r, 20);
    EXPECT_EQ(l.g, 20);
    EXPECT_EQ(l.b, 20);
    g.vx = 2.5f;
    g.vy = -1.0f;
    l = draw(grav_graphics, g);
    EXPECT_EQ(l.r, 20 + 2 * 3 + 1 * 1);
    EXPECT_EQ(l.g, 20 + 2 * 10 + 1 * 6);
    EXPECT_EQ(l.b, 20 + 2 * 17 + 1 * 11);
}

TEST_F(GraphicsTest, DivisionsThatMeetZeroStayFinite)
{
    particle d = make(EL_DLAY);
    d.temp = 273.15f;
    d.life = 5;
    look l = draw(dlay_graphics, d);
    EXPECT_EQ((uint32_t)((l.r << 16) | (l.g << 8) | l.b), element_table[EL_DLAY].colour);
    d.temp = 283.15f;
    l = draw(dlay_graphics, d);
    EXPECT_EQ(l.r, (int)(element_table[EL_DLAY].colour >> 16) + 50);

    float before = transition_table[EL_QRTZ].tempHighValue;
    transition_table[EL_QRTZ].tempHighValue = -800.0f;
    particle q = make(EL_QRTZ);
    q.tmp = 5;
    l = draw(qrtz_graphics, q);
    EXPECT_GT(l.r, -1000);
    EXPECT_LT(l.r, 1000);
    EXPECT_LT(abs(l.g), 1000);
    transition_table[EL_QRTZ].tempHighValue = before;
    // Far below the glow range only the tmp tint applies.
    q.tmp = 7;
    q.temp = before - 900.0f;
    l = draw(qrtz_graphics, q);
    EXPECT_EQ(l.r, (int)(element_table[EL_QRTZ].colour >> 16) + 32);
}

TEST_F(GraphicsTest, FieldTintedLooks)
{
    particle p = make(EL_LAVA);
    look l = draw(lava_graphics, p);
    EXPECT_EQ(l.r, 224);
    EXPECT_EQ(l.g, 80);
    EXPECT_EQ(l.b, 16);
    EXPECT_EQ(l.fa, 40);
    EXPECT_EQ(l.mode, PIX_FLAT | PIX_FIRE_ADD | PIX_BLUR);
    p.life = 300;
    l = draw(lava_graphics, p);
    EXPECT_EQ(l.r, 255);
    EXPECT_EQ(l.g, 192);
    EXPECT_EQ(l.b, 128);

    particle coal = make(EL_COAL);
    coal.tmp2 = 295;
    coal.temp = 700.0f;
    l = draw(coal_graphics, coal);
    int grey = (int)(element_table[EL_COAL].colour >> 16);
    EXPECT_EQ(l.r, grey + 214);
    EXPECT_EQ(l.b, grey - 22);

    particle glow = make(EL_GLOW);
    glow.temp = 400.0f;
    glow.ctype = 100;
    l = draw(glow_graphics, glow);
    EXPECT_EQ(l.r, 156);
    EXPECT_EQ(l.g, 164);
    EXPECT_EQ(l.b, 64);
    EXPECT_EQ(l.fr, 1);
    EXPECT_EQ(l.fg, 2);
    EXPECT_EQ(l.fa, 0);

    particle lcry = make(EL_LCRY);
    lcry.tmp2 = 4;
    l = draw(lcry_graphics, lcry);
    EXPECT_EQ(l.r, 120);
    EXPECT_EQ(l.mode, PIX_FLAT | PIX_NO_DECO);
    lcry.dcolour = 0xFF6432C8;
    decorations_shown = 1;
    l = draw(lcry_graphics, lcry);
    EXPECT_EQ(l.r, 100 / 6);
    EXPECT_EQ(l.b, 200 / 6);

    particle bray = make(EL_BRAY);
    bray.tmp = 2;
    bray.life = 1;
    l = draw(bray_graphics, bray);
    EXPECT_EQ(l.a, 100);
    EXPECT_EQ(l.r, 255);
    EXPECT_EQ(l.mode, PIX_BLEND | PIX_GLOW);
}

} // namespace
