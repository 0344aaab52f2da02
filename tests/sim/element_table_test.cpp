// Checks the element table field by field against the element lists it was
// written from: names, the fully given rows, motion groups, property bits and
// the per-field value lists.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "sim/element_table.h"

namespace {

// Compares the global element table with a second, hand-written description of the same data.
// Names and a few complete rows are compared directly, while motion constants and property bits
// are listed by group. The remaining columns are written as a default plus lists of exceptions,
// which expected_column expands to one value per id before the comparison. A deliberate change to
// the table therefore has to be made in the matching list here as well. Ids index both the table
// and the expected arrays, and failures are labelled with id and name.
std::string id_label(int id)
{
    const char *n = element_table[id].name;
    return std::to_string(id) + " " + (n ? n : "(null)");
}

// The position in this array is the id, so a name inserted in the middle shifts all that follow.
// One name too many does not compile. One too few leaves a null pointer at the end, which then
// fails against the table's name.
const char *const expected_names[element_count] = {
    "", "DUST", "WATR", "OIL", "FIRE", "STNE", "LAVA", "GUN", "NITR", "CLNE", "GAS", "C-4", "GOO",
    "ICE", "METL", "SPRK", "SNOW", "WOOD", "NEUT", "PLUT", "PLNT", "ACID", "VOID", "WTRV", "CNCT",
    "DSTW", "SALT", "SLTW", "DMND", "BMTL", "BRMT", "PHOT", "URAN", "WAX", "MWAX", "PSCN", "NSCN",
    "LN2", "INSL", "VACU", "VENT", "RBDM", "LRBD", "NTCT", "SAND", "GLAS", "PTCT", "BGLA", "THDR",
    "PLSM", "ETRD", "NICE", "NBLE", "BTRY", "LCRY", "STKM", "SWCH", "SMKE", "DESL", "COAL", "LOXY",
    "OXYG", "INWR", "YEST", "DYST", "THRM", "GLOW", "BRCK", "CFLM", "FIRW", "FUSE", "FSEP", "AMTR",
    "BCOL", "PCLN", "HSWC", "IRON", "MORT", "LIFE", "DLAY", "CO2", "DRIC", "BUBW", "STOR", "PVOD",
    "CONV", "CAUS", "LIGH", "TESC", "DEST", "SPNG", "RIME", "FOG", "BCLN", "LOVE", "DEUT", "WARP",
    "PUMP", "FWRK", "PIPE", "FRZZ", "FRZW", "GRAV", "BIZR", "BIZG", "BIZS", "INST", "ISOZ", "ISZS",
    "PRTI", "PRTO", "PSTE", "PSTS", "ANAR", "VINE", "INVS", "EQVE", "SPWN2", "SPWN", "SHLD", "SHD2",
    "SHD3", "SHD4", "LOLZ", "WIFI", "FILT", "ARAY", "BRAY", "STK2", "BOMB", "C-5", "SING", "QRTZ",
    "PQRT", "EMP", "BREL", "ELEC", "ACEL", "DCEL", "TNT", "IGNC", "BOYL", "GEL", "TRON", "TTAN",
    "EXOT", "BRAN", "EMBR", "HYGN", "SOAP", "BHOL", "WHOL", "MERC", "PBCN", "GPMP", "CLST", "WIRE",
    "GBMB", "FIGH", "FRAY", "RPEL", "PPIP", "DTEC", "DMG", "TSNS", "BALL", "ANIM", "INDI", "OTWR",
    "PPTI", "PPTO", "VIRS", "VRSS", "VRSG", "CURE", "ACTV", "PINV", "RAZR", "COND", "PWHT", "EXPL",
};

TEST(ElementTable, NamesFollowTheIdOrder)
{
    for (int id = 0; id < element_count; id++) {
        ASSERT_NE(element_table[id].name, nullptr) << id;
        EXPECT_STREQ(element_table[id].name, expected_names[id]) << id;
    }
}

TEST(ElementTable, NamesAreShortUniqueUpperCase)
{
    // Id 0 is the one entry with an empty name, so the length and character checks start at 1.
    EXPECT_STREQ(element_table[0].name, "");
    for (int id = 1; id < element_count; id++) {
        const char *n = element_table[id].name;
        size_t len = strlen(n);
        EXPECT_GE(len, 3u) << id_label(id);
        EXPECT_LE(len, 5u) << id_label(id);
        // Digits and the hyphen are allowed for names such as STK2 and C-4. The cast matters
        // because the ctype functions are undefined for negative values, which a plain char may
        // hold.
        for (size_t k = 0; k < len; k++)
            EXPECT_TRUE(isupper((unsigned char)n[k]) || isdigit((unsigned char)n[k]) || n[k] == '-')
                << id_label(id);
        // Looking only at lower ids compares each pair once. Case is ignored, so names that differ
        // only in case count as repeats.
        for (int other = 0; other < id; other++)
            EXPECT_STRCASENE(n, element_table[other].name) << id_label(id) << " repeats " << other;
    }
}

TEST(ElementTable, EveryElementHasADescriptionAndAColourInRange)
{
    for (int id = 0; id < element_count; id++) {
        ASSERT_NE(element_table[id].description, nullptr) << id_label(id);
        EXPECT_GT(strlen(element_table[id].description), 0u) << id_label(id);
        // Colours are 24-bit values such as 0xFFE0A0, and the top byte must stay zero.
        EXPECT_EQ(element_table[id].colour & 0xFF000000u, 0u) << id_label(id);
    }
}

// The fourteen rows given in full.
struct telling_row {
    int id;
    const char *name;
    uint32_t colour;
    // The rows below are initialised by position and these seven fields are all plain integers, so
    // two swapped numbers still compile. Keep the order here and in the rows the same.
    int falldown, flammable, explosive, menu, enabled, weight, section;
    float heat;
    int hconduct, state;
    uint32_t properties;
    const char *description;
};

// These rows repeat values that the lists further down also give, so a change to one of these
// elements has to be made in both places. They include unlike cases: LIFE is hidden from the menu
// but enabled, EXPL is neither shown nor enabled, and NEUT and PHOT have a negative weight.
const telling_row telling_rows[] = {
    {0, "", 0x000000, 0, 0, 0, 1, 1, 100, 11, 295.15f, 251, 0, 0, "Erases particles."},
    {1, "DUST", 0xFFE0A0, 1, 10, 0, 1, 1, 85, 8, 295.15f, 70, 1, prop_powder,
     "Very light dust. Flammable."},
    {2, "WATR", 0x2030D0, 2, 0, 0, 1, 1, 30, 7, 293.15f, 29, 2,
     prop_liquid | prop_conducts | prop_neut_penetrate | prop_life_dec,
     "Liquid. Conducts electricity. Freezes. Extinguishes fires."},
    {4, "FIRE", 0xFF1000, 1, 0, 0, 1, 1, 2, 5, 695.15f, 88, 3,
     prop_gas | prop_life_dec | prop_life_kill, "Ignites flammable materials. Heats air."},
    {9, "CLNE", 0xFFD010, 0, 0, 0, 1, 1, 100, 11, 295.15f, 251, 1,
     prop_solid | prop_indestructible | prop_clone, "Solid. Duplicates any particles it touches."},
    {14, "METL", 0x404060, 0, 0, 0, 1, 1, 100, 1, 295.15f, 251, 1,
     prop_solid | prop_conducts | prop_hot_glow | prop_life_dec,
     "Solid. Conducts electricity. Meltable."},
    {15, "SPRK", 0xFFFF80, 0, 0, 0, 1, 1, 100, 1, 295.15f, 251, 1, prop_solid | prop_life_dec,
     "Electricity. Conducted by metal and water."},
    {18, "NEUT", 0x20E0FF, 0, 0, 0, 1, 1, -1, 10, 299.15f, 60, 3,
     prop_energy | prop_life_dec | prop_life_kill_dec,
     "Neutrons. Interact with matter in odd ways."},
    {31, "PHOT", 0xFFFFFF, 0, 0, 0, 1, 1, -1, 10, 1195.15f, 251, 3,
     prop_energy | prop_life_dec | prop_life_kill_dec, "Photons. Travel in straight lines."},
    {45, "GLAS", 0x404040, 0, 0, 0, 1, 1, 100, 9, 295.15f, 150, 1,
     prop_solid | prop_neut_pass | prop_hot_glow | prop_ember_safe,
     "Solid. Meltable. Shatters under pressure"},
    {55, "STKM", 0xFFE0A0, 0, 0, 0, 1, 1, 50, 11, 309.75f, 0, 0, 0, "Stickman. Don't kill him!"},
    {78, "LIFE", 0x0CAC00, 0, 0, 0, 0, 1, 100, 12, 9000.0f, 40, 0, prop_solid | prop_life_like,
     "Game Of Life B3/S23"},
    {165, "BALL", 0x0010A0, 0, 0, 0, 1, 1, 85, 11, 295.15f, 70, 0,
     prop_powder | prop_moving_solid, "Moving solid. Acts like a bouncy ball"},
    {180, "EXPL", 0xFEA713, 1, 0, 0, 0, 0, 99, 5, 293.15f, 29, 1,
     prop_powder | prop_indestructible | prop_ember_safe,
     "Explosion, causes everything it touches to explode"},
};

TEST(ElementTable, TellingRowsInFull)
{
    for (const telling_row &r : telling_rows) {
        const element_props &e = element_table[r.id];
        // Adds the id and name to each failure in this pass of the loop, since the checks below
        // carry no message of their own.
        SCOPED_TRACE(id_label(r.id));
        EXPECT_STREQ(e.name, r.name);
        EXPECT_EQ(e.colour, r.colour);
        EXPECT_EQ(e.falldown, r.falldown);
        EXPECT_EQ(e.flammable, r.flammable);
        EXPECT_EQ(e.explosive, r.explosive);
        EXPECT_EQ(e.menu, r.menu);
        EXPECT_EQ(e.enabled, r.enabled);
        EXPECT_EQ(e.weight, r.weight);
        EXPECT_EQ(e.menusection, r.section);
        // Exact equality works for this float because the expected value is stored as a float too,
        // so both sides are rounded in the same way.
        EXPECT_EQ(e.heat, r.heat);
        EXPECT_EQ(e.hconduct, r.hconduct);
        EXPECT_EQ(e.state, r.state);
        EXPECT_EQ(e.properties, r.properties);
        EXPECT_STREQ(e.description, r.description);
    }
}

// Motion constants: advection, airdrag, airloss, loss, collision, gravity,
// diffusion, hotair. Every element belongs to exactly one group.
struct motion_group {
    // Holds the eight constants in the order given above. The test reads the element's fields into
    // an array in that same order, so the two must change together.
    float v[8];
    std::vector<int> ids;
};

// Groups can differ in one small constant only, so check all eight before moving an element. NICE
// and DRIC have a hotair of -0.0005, while PRTI and PPTI have -0.005 and are otherwise the same.
// An element whose constants match no group needs a group of its own, even if it is the only
// member.
const motion_group motion_groups[] = {
    {{0, 0, 0.9f, 0, 0, 0, 0, 0}, {EL_CLNE, EL_C4, EL_METL, EL_WOOD, EL_DMND, EL_BMTL,
         EL_WAX, EL_PSCN, EL_NSCN, EL_RBDM, EL_NTCT, EL_GLAS, EL_PTCT, EL_ETRD, EL_BTRY, EL_LCRY,
         EL_SWCH, EL_COAL, EL_INWR, EL_BRCK, EL_FUSE, EL_PCLN, EL_HSWC, EL_IRON, EL_LIFE, EL_DLAY,
         EL_STOR, EL_PVOD, EL_CONV, EL_LIGH, EL_TESC, EL_BIZS, EL_INST, EL_INVS, EL_WIFI, EL_FILT,
         EL_ARAY, EL_BRAY, EL_C5, EL_QRTZ, EL_EMP, EL_ACEL, EL_DCEL, EL_TNT, EL_IGNC, EL_TRON,
         EL_TTAN, EL_BRAN, EL_BHOL, EL_WHOL, EL_GPMP, EL_FRAY, EL_RPEL, EL_ANIM, EL_INDI, EL_OTWR,
         EL_VRSS, EL_ACTV}},
    {{0.6f, 0.01f, 0.98f, 0.95f, 0, 0.1f, 0, 0}, {EL_WATR, EL_OIL, EL_ACID, EL_DSTW, EL_SLTW,
         EL_LN2, EL_LOXY, EL_BUBW, EL_DEUT, EL_FRZW, EL_BIZR, EL_ISOZ, EL_PSTE, EL_BOMB, EL_GEL,
         EL_SOAP, EL_GBMB, EL_DMG, EL_VIRS, EL_CURE}},
    {{0, 0, 1, 0, 0, 0, 0, 0}, {EL_NONE, EL_SPWN2, EL_SPWN, EL_SHLD, EL_SHD2, EL_SHD3,
         EL_SHD4, EL_PINV}},
    {{0.4f, 0.04f, 0.94f, 0.95f, -0.1f, 0.3f, 0, 0}, {EL_STNE, EL_CNCT, EL_SALT, EL_BRMT, EL_SAND,
         EL_BGLA, EL_THRM, EL_BCOL}},
    {{0, 0, 0.95f, 0, 0, 0, 0, 0}, {EL_PLNT, EL_INSL, EL_PUMP, EL_PIPE, EL_VINE, EL_PPIP}},
    {{0.7f, 0.02f, 0.96f, 0.8f, 0, 0.1f, 0, 0}, {EL_DUST, EL_YEST, EL_DYST, EL_FSEP, EL_EQVE}},
    {{0, 0, 0, 0, 0, 0, 0, 0}, {EL_LOVE, EL_PSTS, EL_LOLZ, EL_WIRE}},
    {{0, 0, 0.97f, 0.5f, 0, 0, 0, 0}, {EL_GOO, EL_BCLN, EL_PBCN}},
    {{0.4f, 0.01f, 0.99f, 0.95f, 0, 0.4f, 0, 0}, {EL_PLUT, EL_URAN, EL_FWRK}},
    {{0.5f, 0, 0.2f, 1, 0, 0, 0, 0}, {EL_STKM, EL_STK2, EL_FIGH}},
    {{0.9f, 0.04f, 0.97f, 0.2f, 0, -0.1f, 0, 0.001f}, {EL_FIRE, EL_SMKE}},
    {{0.3f, 0.02f, 0.95f, 0.8f, 0, 0.15f, 0, 0.0003f}, {EL_LAVA, EL_EXOT}},
    {{1, 0.01f, 0.99f, 0.3f, -0.1f, 0, 0.75f, 0.001f}, {EL_GAS, EL_NBLE}},
    {{0.7f, 0.01f, 0.96f, 0.9f, -0.1f, 0.05f, 0.01f, -0.00005f}, {EL_SNOW, EL_FRZZ}},
    {{0, 0, 1, 1, -0.99f, 0, 0.01f, 0.002f}, {EL_NEUT, EL_MORT}},
    {{0, 0, 1, 1, -0.99f, 0, 0, 0}, {EL_PHOT, EL_ELEC}},
    {{0.3f, 0.02f, 0.95f, 0.8f, 0, 0.15f, 0, 0.000001f}, {EL_MWAX, EL_LRBD}},
    {{0, 0, 0.9f, 0, 0, 0, 0, -0.0005f}, {EL_NICE, EL_DRIC}},
    {{2, 0, 0.99f, 0.3f, -0.1f, 0, 3, 0}, {EL_OXYG, EL_HYGN}},
    {{0, 0, 0, 1, 0, 0, 0, 0}, {EL_SPNG, EL_RIME}},
    {{0, 0, 0.9f, 0, 0, 0, 0, -0.005f}, {EL_PRTI, EL_PPTI}},
    {{0, 0, 0.9f, 0, 0, 0, 0, 0.005f}, {EL_PRTO, EL_PPTO}},
    {{0, 0, 0.96f, 0, 0, 0, 0, 0}, {EL_DTEC, EL_TSNS}},
    {{0.7f, 0.02f, 0.94f, 0.8f, -0.1f, 0.1f, 0, 0}, {EL_GUN}},
    {{0.5f, 0.02f, 0.92f, 0.97f, 0, 0.2f, 0, 0}, {EL_NITR}},
    {{0, 0, 0.9f, 0, 0, 0, 0, -0.0003f}, {EL_ICE}},
    {{0, 0, 0.9f, 0, 0, 0, 0, 0.001f}, {EL_SPRK}},
    {{0, 0, 1, 0, 0, 0, 0, -0.0003f}, {EL_VOID}},
    {{1, 0.01f, 0.99f, 0.3f, -0.1f, -0.1f, 0.75f, 0.0003f}, {EL_WTRV}},
    {{0, 0, 0.95f, 0, 0, 0, 0, -0.01f}, {EL_VACU}},
    {{0, 0, 0.95f, 0, 0, 0, 0, 0.01f}, {EL_VENT}},
    {{0, 0, 1, 0.3f, -0.99f, 0.6f, 0.62f, 0}, {EL_THDR}},
    {{0.9f, 0.04f, 0.97f, 0.2f, 0, -0.1f, 0.3f, 0.001f}, {EL_PLSM}},
    {{1, 0.01f, 0.98f, 0.95f, 0, 0.1f, 0, 0}, {EL_DESL}},
    {{0.3f, 0.02f, 0.98f, 0.8f, 0, 0.15f, 0, 0}, {EL_GLOW}},
    {{0.9f, 0.04f, 0.97f, 0.2f, 0, -0.1f, 0, 0.0005f}, {EL_CFLM}},
    {{0.2f, 0.01f, 0.96f, 0.95f, -0.1f, 0.1f, 0, 0}, {EL_FIRW}},
    {{0.7f, 0.02f, 0.96f, 0.8f, 0, 0.1f, 1, 0}, {EL_AMTR}},
    {{2, 0, 0.99f, 0.3f, -0.1f, 0.1f, 1, 0}, {EL_CO2}},
    {{2, 0, 0.99f, 0.3f, -0.1f, 0, 1.5f, 0}, {EL_CAUS}},
    {{-0.05f, 0, 0.95f, 0.95f, -0.1f, 0.4f, 0, 0}, {EL_DEST}},
    {{0.8f, 0, 0.4f, 0.7f, -0.1f, 0, 0.99f, 0}, {EL_FOG}},
    {{0.8f, 0, 0.9f, 0.7f, -0.1f, 0, 3, 0}, {EL_WARP}},
    {{0.7f, 0, 1, 1, 0, 0, 0, 0}, {EL_GRAV}},
    {{1, 0.01f, 0.99f, 0.3f, -0.1f, 0, 2.75f, 0}, {EL_BIZG}},
    {{0, 0, 0.9f, 0, 0, 0, 0, -0.0007f}, {EL_ISZS}},
    {{-0.7f, -0.02f, 0.96f, 0.8f, 0.1f, -0.1f, 0, 0}, {EL_ANAR}},
    {{0.7f, 0.36f, 0.96f, 0.8f, 0.1f, 0.12f, 0, -0.001f}, {EL_SING}},
    {{0.4f, 0.04f, 0.94f, 0.95f, -0.1f, 0.27f, 0, 0}, {EL_PQRT}},
    {{0.4f, 0.04f, 0.94f, 0.95f, -0.1f, 0.18f, 0, 0}, {EL_BREL}},
    {{1, 0.01f, 0.99f, 0.3f, -0.1f, 0, 0.18f, 0}, {EL_BOYL}},
    {{0.4f, 0.001f, 0.99f, 0.9f, 0, 0.07f, 0, 0}, {EL_EMBR}},
    {{0.4f, 0.04f, 0.94f, 0.8f, 0, 0.3f, 0, 0}, {EL_MERC}},
    {{0.7f, 0.02f, 0.94f, 0.95f, 0, 0.2f, 0, 0}, {EL_CLST}},
    {{0.4f, 0.004f, 0.92f, 0.8f, 0, 0.1f, 0, 0}, {EL_BALL}},
    {{1, 0.01f, 0.99f, 0.3f, -0.1f, 0, 0.75f, 0}, {EL_VRSG}},
    {{0.7f, 0.07f, 0.97f, 0, 0, 1.5f, 0, 0}, {EL_RAZR}},
    {{0, 0, 0.85f, 0, 0, 0, 0, 0}, {EL_COND}},
    {{0, 0, 0.97f, 0, 0, 0, 0, 0}, {EL_PWHT}},
    {{0.6f, 0.1f, 0.96f, 0.95f, 0, 0.1f, 0, 0}, {EL_EXPL}},
};

TEST(ElementTable, MotionGroupsCoverEveryElementOnce)
{
    // Counts how often an id is listed. The constants are checked in the same pass, but an element
    // missing from the groups would never be compared there, so the count is what reveals it.
    int seen[element_count] = {};
    for (const motion_group &g : motion_groups) {
        for (int id : g.ids) {
            seen[id]++;
            const element_props &e = element_table[id];
            const float got[8] = {e.advection, e.airdrag, e.airloss, e.loss,
                                  e.collision, e.gravity, e.diffusion, e.hotair};
            for (int k = 0; k < 8; k++)
                EXPECT_EQ(got[k], g.v[k]) << id_label(id) << " motion constant " << k;
        }
    }
    // A count of 0 means the element was left out, and 2 or more means it is in several groups or
    // twice in one.
    for (int id = 0; id < element_count; id++)
        EXPECT_EQ(seen[id], 1) << id_label(id);
}

// Pairs one property bit with the elements that carry it. An element may be in many of these
// lists, unlike the value lists further down.
struct bit_list {
    uint32_t bit;
    std::vector<int> ids;
};

// Together the lists give an element its complete set of bits. WATR is under liquid, conducts,
// neut_penetrate and life_dec, which gives the same four bits as its full row above. An element in
// no list, such as STKM, is expected to have no bits at all. A new property needs a new entry
// here, or the elements that carry it fail.
const bit_list property_lists[] = {
    {prop_powder, {EL_DUST, EL_STNE, EL_GUN, EL_SNOW, EL_PLUT, EL_CNCT, EL_SALT, EL_BRMT, EL_URAN,
         EL_SAND, EL_BGLA, EL_THDR, EL_YEST, EL_DYST, EL_THRM, EL_FIRW, EL_FSEP, EL_AMTR, EL_BCOL,
         EL_MORT, EL_DEST, EL_FWRK, EL_FRZZ, EL_FRZW, EL_GRAV, EL_ANAR, EL_EQVE, EL_BOMB, EL_SING,
         EL_PQRT, EL_BREL, EL_EMBR, EL_CLST, EL_GBMB, EL_DMG, EL_BALL, EL_RAZR, EL_EXPL}},
    {prop_liquid, {EL_WATR, EL_OIL, EL_LAVA, EL_NITR, EL_ACID, EL_DSTW, EL_SLTW, EL_MWAX, EL_LN2,
         EL_LRBD, EL_DESL, EL_LOXY, EL_GLOW, EL_BUBW, EL_DEUT, EL_BIZR, EL_ISOZ, EL_PSTE, EL_GEL,
         EL_EXOT, EL_SOAP, EL_MERC, EL_VIRS, EL_CURE}},
    {prop_solid, {EL_CLNE, EL_C4, EL_GOO, EL_ICE, EL_METL, EL_SPRK, EL_WOOD, EL_PLNT, EL_VOID,
         EL_DMND, EL_BMTL, EL_WAX, EL_PSCN, EL_NSCN, EL_INSL, EL_VACU, EL_VENT, EL_RBDM, EL_NTCT,
         EL_GLAS, EL_PTCT, EL_ETRD, EL_NICE, EL_BTRY, EL_LCRY, EL_SWCH, EL_COAL, EL_INWR, EL_BRCK,
         EL_FUSE, EL_PCLN, EL_HSWC, EL_IRON, EL_LIFE, EL_DLAY, EL_DRIC, EL_STOR, EL_PVOD, EL_CONV,
         EL_LIGH, EL_TESC, EL_SPNG, EL_RIME, EL_BCLN, EL_LOVE, EL_PUMP, EL_PIPE, EL_BIZS, EL_INST,
         EL_ISZS, EL_PRTI, EL_PRTO, EL_PSTS, EL_VINE, EL_INVS, EL_SPWN2, EL_SPWN, EL_SHLD, EL_SHD2,
         EL_SHD3, EL_SHD4, EL_LOLZ, EL_WIFI, EL_FILT, EL_ARAY, EL_BRAY, EL_C5, EL_QRTZ, EL_EMP,
         EL_ACEL, EL_DCEL, EL_TNT, EL_IGNC, EL_TRON, EL_TTAN, EL_BRAN, EL_BHOL, EL_WHOL, EL_PBCN,
         EL_GPMP, EL_WIRE, EL_FRAY, EL_RPEL, EL_PPIP, EL_DTEC, EL_TSNS, EL_ANIM, EL_INDI, EL_OTWR,
         EL_PPTI, EL_PPTO, EL_VRSS, EL_ACTV, EL_PINV, EL_COND, EL_PWHT}},
    {prop_gas, {EL_FIRE, EL_GAS, EL_WTRV, EL_PLSM, EL_NBLE, EL_SMKE, EL_OXYG, EL_CFLM, EL_CO2,
         EL_CAUS, EL_FOG, EL_WARP, EL_BIZG, EL_BOYL, EL_HYGN, EL_VRSG}},
    {prop_energy, {EL_NEUT, EL_PHOT, EL_ELEC}},
    {prop_conducts, {EL_WATR, EL_METL, EL_SLTW, EL_BMTL, EL_BRMT, EL_PSCN, EL_NSCN, EL_RBDM,
         EL_LRBD, EL_NTCT, EL_PTCT, EL_ETRD, EL_NBLE, EL_INWR, EL_IRON, EL_BUBW, EL_TESC, EL_BREL,
         EL_TTAN, EL_MERC, EL_OTWR, EL_COND}},
    {prop_neut_penetrate, {EL_WATR, EL_C4, EL_GOO, EL_WOOD, EL_PLUT, EL_PLNT, EL_DSTW, EL_SLTW,
         EL_BUBW, EL_DEUT, EL_ISOZ, EL_C5, EL_TNT, EL_IGNC, EL_GEL, EL_SOAP}},
    {prop_neut_absorb, {EL_MERC}},
    {prop_neut_pass, {EL_GLAS, EL_INVS, EL_PINV}},
    {prop_deadly, {EL_ACID, EL_CAUS}},
    {prop_hot_glow, {EL_METL, EL_CNCT, EL_BMTL, EL_BRMT, EL_GLAS, EL_BGLA, EL_BRCK, EL_IRON,
         EL_TESC, EL_QRTZ, EL_PQRT, EL_BREL, EL_TTAN, EL_OTWR}},
    {prop_life_like, {EL_LIFE, EL_BRAN}},
    {prop_radioactive, {EL_PLUT, EL_URAN}},
    {prop_life_dec, {EL_WATR, EL_FIRE, EL_LAVA, EL_GOO, EL_ICE, EL_METL, EL_SPRK, EL_SNOW, EL_NEUT,
         EL_PLNT, EL_SLTW, EL_BMTL, EL_BRMT, EL_PHOT, EL_PSCN, EL_NSCN, EL_RBDM, EL_LRBD, EL_NTCT,
         EL_PTCT, EL_PLSM, EL_ETRD, EL_NBLE, EL_SMKE, EL_INWR, EL_GLOW, EL_CFLM, EL_FIRW, EL_IRON,
         EL_BUBW, EL_TESC, EL_DEST, EL_FOG, EL_BCLN, EL_WARP, EL_FWRK, EL_PIPE, EL_INST, EL_SHLD,
         EL_SHD2, EL_SHD3, EL_SHD4, EL_ARAY, EL_BRAY, EL_BOMB, EL_SING, EL_QRTZ, EL_EMP, EL_BREL,
         EL_ELEC, EL_GEL, EL_TRON, EL_TTAN, EL_EMBR, EL_SOAP, EL_MERC, EL_GBMB, EL_FRAY, EL_PPIP,
         EL_DMG, EL_OTWR, EL_COND}},
    {prop_life_kill, {EL_FIRE, EL_PLSM, EL_CFLM, EL_WARP, EL_BRAY, EL_IGNC, EL_TRON, EL_EMBR}},
    {prop_life_kill_dec, {EL_GOO, EL_NEUT, EL_PHOT, EL_SMKE, EL_DEST, EL_BCLN, EL_BOMB, EL_ELEC,
         EL_GBMB, EL_DMG}},
    {prop_indestructible, {EL_CLNE, EL_DMND, EL_PCLN, EL_INDI, EL_EXPL}},
    {prop_clone, {EL_CLNE, EL_PCLN}},
    {prop_breakable_clone, {EL_BCLN, EL_PBCN}},
    {prop_powered, {EL_SWCH, EL_PCLN, EL_HSWC, EL_PVOD, EL_PUMP, EL_PBCN, EL_GPMP, EL_ANIM, EL_PPTI,
         EL_PPTO, EL_ACTV, EL_PINV, EL_PWHT}},
    {prop_ember_safe, {EL_GLAS, EL_BOMB, EL_IGNC, EL_EMBR, EL_DMG, EL_EXPL}},
    {prop_no_ambient_heat, {EL_FILT}},
    {prop_moving_solid, {EL_BALL}},
};

TEST(ElementTable, PropertyBitsExactlyAsListed)
{
    // The bits are gathered with OR, so the order of the lists does not matter and a repeated id
    // does no harm. Whole words are compared at the end, which catches an extra bit in the table
    // as well as a missing one.
    uint32_t expected[element_count] = {};
    for (const bit_list &l : property_lists)
        for (int id : l.ids)
            expected[id] |= l.bit;
    for (int id = 0; id < element_count; id++)
        EXPECT_EQ(element_table[id].properties, expected[id]) << id_label(id);
}

// The list test above uses the same prop_ constants as its expectations, so it would still pass if
// one of them were given the value 0x40. Testing the number itself closes that gap.
TEST(ElementTable, UnusedBitIsNeverSet)
{
    for (int id = 0; id < element_count; id++)
        EXPECT_EQ(element_table[id].properties & 0x40u, 0u) << id_label(id);
}

// One value and the elements that have it. A double holds both the whole numbers and the
// temperatures, and the tests convert it to the column's own type before comparing.
struct value_list {
    double value;
    std::vector<int> ids;
};

// Builds the expected column from a default and the exception lists; an
// element named twice is a slip in the lists themselves.
std::vector<double> expected_column(double fallback, const std::vector<value_list> &lists)
{
    std::vector<double> col(element_count, fallback);
    // Ids may appear once in a whole column, not once per value: without this check the later list
    // would silently win. The check uses EXPECT because ASSERT returns without a value and cannot
    // be used in a function that returns one.
    std::vector<int> seen(element_count, 0);
    for (const value_list &l : lists) {
        for (int id : l.ids) {
            EXPECT_EQ(seen[id], 0) << id_label(id) << " listed twice";
            seen[id] = 1;
            col[id] = l.value;
        }
    }
    return col;
}

// Elements not listed have state 1. That covers powders and solids, but also a few that other
// columns treat differently, such as LN2 and SMKE. State 0 mixes many kinds, from PLSM to STKM, so
// state cannot be worked out from the property bits.
const std::vector<value_list> state_lists = {
    {0, {EL_NONE, EL_VACU, EL_VENT, EL_THDR, EL_PLSM, EL_ETRD, EL_STKM, EL_AMTR, EL_PCLN, EL_HSWC,
         EL_MORT, EL_LIFE, EL_STOR, EL_PVOD, EL_CONV, EL_BCLN, EL_STK2, EL_BOMB, EL_ACEL, EL_DCEL,
         EL_TRON, EL_BRAN, EL_EMBR, EL_PBCN, EL_GPMP, EL_GBMB, EL_FIGH, EL_RPEL, EL_DMG, EL_BALL,
         EL_PWHT}},
    {2, {EL_WATR, EL_OIL, EL_LAVA, EL_NITR, EL_ACID, EL_DSTW, EL_SLTW, EL_MWAX, EL_LRBD, EL_DESL,
         EL_LOXY, EL_GLOW, EL_CFLM, EL_BUBW, EL_DEUT, EL_FRZW, EL_BIZR, EL_ISOZ, EL_PSTE, EL_GEL,
         EL_EXOT, EL_SOAP, EL_MERC, EL_VIRS, EL_CURE}},
    {3, {EL_FIRE, EL_GAS, EL_NEUT, EL_WTRV, EL_PHOT, EL_NBLE, EL_OXYG, EL_CO2, EL_CAUS, EL_FOG,
         EL_LOVE, EL_WARP, EL_BIZG, EL_LOLZ, EL_ELEC, EL_BOYL, EL_HYGN, EL_VRSG}},
};

// The default is 0, no falling. This column does not follow the powder bit: THDR, AMTR, MORT and
// BALL are powders left at 0, and FRZW is a powder with 2. Some gases, such as FIRE and CO2, have
// 1.
const std::vector<value_list> falldown_lists = {
    {1, {EL_DUST, EL_FIRE, EL_STNE, EL_GUN, EL_SNOW, EL_PLUT, EL_CNCT, EL_SALT, EL_BRMT, EL_URAN,
         EL_SAND, EL_BGLA, EL_SMKE, EL_YEST, EL_DYST, EL_THRM, EL_CFLM, EL_FIRW, EL_FSEP, EL_BCOL,
         EL_CO2, EL_DEST, EL_FWRK, EL_FRZZ, EL_GRAV, EL_ANAR, EL_EQVE, EL_BOMB, EL_SING, EL_PQRT,
         EL_BREL, EL_EMBR, EL_CLST, EL_GBMB, EL_DMG, EL_RAZR, EL_EXPL}},
    {2, {EL_WATR, EL_OIL, EL_LAVA, EL_NITR, EL_ACID, EL_DSTW, EL_SLTW, EL_MWAX, EL_LN2, EL_LRBD,
         EL_DESL, EL_LOXY, EL_GLOW, EL_BUBW, EL_DEUT, EL_FRZW, EL_BIZR, EL_ISOZ, EL_PSTE, EL_GEL,
         EL_EXOT, EL_SOAP, EL_MERC, EL_VIRS, EL_CURE}},
};

// Everything else is 0, including C5 and TNT, although both are in the same menu section as C4.
const std::vector<value_list> explosive_lists = {
    {1, {EL_GUN, EL_RBDM, EL_LRBD}},
    {2, {EL_NITR, EL_C4}},
};

// This column has no usable default, so each element must be in exactly one list, and a new
// element has to be added here even if nothing else about it is unusual. Numbers 13 to 15 are not
// used.
const std::vector<value_list> section_lists = {
    {1, {EL_METL, EL_SPRK, EL_PSCN, EL_NSCN, EL_NTCT, EL_PTCT, EL_ETRD, EL_BTRY, EL_INWR, EL_DLAY,
         EL_LIGH, EL_TESC, EL_INST, EL_WIFI, EL_ARAY, EL_BRAY, EL_EMP, EL_MERC, EL_WIRE, EL_OTWR,
         EL_COND}},
    {2, {EL_LCRY, EL_SWCH, EL_PCLN, EL_HSWC, EL_STOR, EL_PVOD, EL_PUMP, EL_PBCN, EL_GPMP, EL_PPIP,
         EL_ANIM, EL_PPTI, EL_PPTO, EL_ACTV, EL_PINV, EL_PWHT}},
    {3, {EL_DTEC, EL_TSNS}},
    {4, {EL_ACEL, EL_DCEL, EL_FRAY, EL_RPEL, EL_DMG}},
    {5, {EL_FIRE, EL_GUN, EL_NITR, EL_C4, EL_RBDM, EL_LRBD, EL_THDR, EL_THRM, EL_CFLM, EL_FIRW,
         EL_DEST, EL_FWRK, EL_BOMB, EL_C5, EL_TNT, EL_IGNC, EL_EMBR, EL_GBMB, EL_EXPL}},
    {6, {EL_GAS, EL_WTRV, EL_PLSM, EL_NBLE, EL_SMKE, EL_OXYG, EL_CO2, EL_CAUS, EL_BOYL, EL_HYGN,
         EL_VRSG}},
    {7, {EL_WATR, EL_OIL, EL_LAVA, EL_ACID, EL_DSTW, EL_SLTW, EL_MWAX, EL_LN2, EL_DESL, EL_LOXY,
         EL_GLOW, EL_BUBW, EL_BIZR, EL_PSTE, EL_GEL, EL_SOAP, EL_VIRS, EL_CURE}},
    {8, {EL_DUST, EL_STNE, EL_SNOW, EL_CNCT, EL_SALT, EL_BRMT, EL_SAND, EL_BGLA, EL_YEST, EL_DYST,
         EL_FSEP, EL_BCOL, EL_FRZZ, EL_GRAV, EL_ANAR, EL_PQRT, EL_BREL, EL_CLST, EL_RAZR}},
    {9, {EL_GOO, EL_ICE, EL_WOOD, EL_PLNT, EL_BMTL, EL_WAX, EL_GLAS, EL_NICE, EL_COAL, EL_BRCK,
         EL_FUSE, EL_IRON, EL_DRIC, EL_SPNG, EL_PIPE, EL_VINE, EL_INVS, EL_SPWN2, EL_SPWN, EL_SHLD,
         EL_FILT, EL_QRTZ, EL_TTAN, EL_VRSS}},
    {10, {EL_NEUT, EL_PLUT, EL_PHOT, EL_URAN, EL_AMTR, EL_DEUT, EL_WARP, EL_ISOZ, EL_ISZS, EL_SING,
         EL_ELEC, EL_EXOT}},
    {11, {EL_NONE, EL_CLNE, EL_VOID, EL_DMND, EL_INSL, EL_VACU, EL_VENT, EL_STKM, EL_CONV, EL_BCLN,
         EL_PRTI, EL_PRTO, EL_STK2, EL_TRON, EL_BHOL, EL_WHOL, EL_FIGH, EL_BALL, EL_INDI}},
    {12, {EL_LIFE, EL_BRAN}},
    {16, {EL_MORT, EL_RIME, EL_FOG, EL_LOVE, EL_FRZW, EL_BIZG, EL_BIZS, EL_PSTS, EL_EQVE, EL_SHD2,
         EL_SHD3, EL_SHD4, EL_LOLZ}},
};

// Hidden elements still have a section in the lists above: LIFE is in 12 and EXPL in 5.
const std::vector<value_list> menu_lists = {
    {0, {EL_DYST, EL_LIFE, EL_PSTS, EL_EQVE, EL_SPWN2, EL_SPWN, EL_SHD2, EL_SHD3, EL_SHD4, EL_BRAY,
         EL_BRAN, EL_EMBR, EL_VRSS, EL_VRSG, EL_EXPL}},
};

// Both of these are hidden from the menu as well, but most hidden elements stay enabled.
const std::vector<value_list> enabled_lists = {
    {0, {EL_BRAN, EL_EXPL}},
};

// The default of 100 is not the upper end: DEST has 101 and RAZR 500. The negative weight belongs
// to the three energy elements and to MORT, which also shares its motion constants with NEUT.
const std::vector<value_list> weight_lists = {
    {-1, {EL_NEUT, EL_PHOT, EL_MORT, EL_ELEC}},
    {1, {EL_GAS, EL_WTRV, EL_THDR, EL_PLSM, EL_NBLE, EL_SMKE, EL_OXYG, EL_CO2, EL_CAUS, EL_FOG,
         EL_WARP, EL_BIZG, EL_BOYL, EL_HYGN, EL_VRSG}},
    {2, {EL_FIRE, EL_CFLM}},
    {10, {EL_ACID}},
    {15, {EL_DESL}},
    {20, {EL_OIL}},
    {23, {EL_NITR}},
    {24, {EL_ISOZ}},
    {25, {EL_MWAX}},
    {30, {EL_WATR, EL_DSTW, EL_LN2, EL_LOXY, EL_BUBW, EL_FRZW, EL_BIZR, EL_BOMB, EL_EMBR, EL_GBMB,
         EL_DMG}},
    {31, {EL_DEUT, EL_PSTE, EL_VIRS}},
    {32, {EL_CURE}},
    {35, {EL_SLTW, EL_GEL, EL_SOAP}},
    {40, {EL_GLOW}},
    {45, {EL_LAVA, EL_LRBD}},
    {46, {EL_EXOT}},
    {50, {EL_SNOW, EL_STKM, EL_FRZZ, EL_STK2, EL_FIGH}},
    {55, {EL_CNCT, EL_FIRW, EL_CLST}},
    {70, {EL_FSEP}},
    {75, {EL_SALT}},
    {80, {EL_YEST, EL_DYST}},
    {85, {EL_DUST, EL_GUN, EL_GRAV, EL_ANAR, EL_EQVE, EL_BALL}},
    {86, {EL_SING}},
    {90, {EL_STNE, EL_PLUT, EL_BRMT, EL_URAN, EL_SAND, EL_BGLA, EL_THRM, EL_BCOL, EL_PQRT,
         EL_BREL}},
    {91, {EL_MERC}},
    {97, {EL_FWRK}},
    {99, {EL_EXPL}},
    {101, {EL_DEST}},
    {500, {EL_RAZR}},
};

// Elements not listed start at 295.15. Values are written as doubles and rounded to float by the
// test, so 70.15 here matches a 70.15f in the table.
const std::vector<value_list> heat_lists = {
    {0, {EL_CFLM, EL_TRON}},
    {35, {EL_NICE}},
    {70.15, {EL_LN2}},
    {80, {EL_LOXY}},
    {95.15, {EL_BIZG}},
    {120, {EL_FRZW}},
    {140, {EL_ISZS}},
    {172.65, {EL_DRIC}},
    {243.15, {EL_RIME, EL_FOG}},
    {245.15, {EL_ICE}},
    {253.15, {EL_FRZZ}},
    {265.15, {EL_SNOW}},
    {273.15, {EL_PUMP, EL_PIPE, EL_GPMP, EL_PPIP}},
    {277.15, {EL_DLAY}},
    {279.15, {EL_VENT}},
    {293.15, {EL_WATR, EL_DSTW, EL_BUBW, EL_DEUT, EL_ISOZ, EL_PSTE, EL_PSTS, EL_BOMB, EL_GEL,
         EL_EXOT, EL_SOAP, EL_GBMB, EL_FRAY, EL_RPEL, EL_DMG, EL_EXPL}},
    {297.15, {EL_GAS, EL_NBLE, EL_BOYL}},
    {299.15, {EL_NEUT, EL_PLUT, EL_MORT}},
    {309.75, {EL_STKM, EL_STK2, EL_FIGH}},
    {315.15, {EL_GLOW}},
    {323.15, {EL_MWAX}},
    {325.15, {EL_URAN}},
    {340.15, {EL_LRBD}},
    {345.15, {EL_VIRS}},
    {365.15, {EL_VACU}},
    {373, {EL_LOVE, EL_LOLZ}},
    {395.15, {EL_WTRV}},
    {495.15, {EL_ELEC}},
    {595.15, {EL_BIZS}},
    {615.15, {EL_SMKE}},
    {695.15, {EL_FIRE}},
    {773.15, {EL_EMBR}},
    {795.15, {EL_VRSG}},
    {1195.15, {EL_PHOT}},
    {1795.15, {EL_LAVA}},
    {9000, {EL_LIFE, EL_BRAN}},
    {9273.15, {EL_THDR}},
    {10273.15, {EL_PLSM}},
};

// The default of 251 is near the top of the values used, and only VACU and VENT go higher, with
// 255. A new element that should not conduct heat must therefore be listed under 0.
const std::vector<value_list> hconduct_lists = {
    {0, {EL_INSL, EL_STKM, EL_DLAY, EL_STOR, EL_LIGH, EL_PUMP, EL_PIPE, EL_PRTI, EL_PRTO, EL_SPWN2,
         EL_SPWN, EL_SHLD, EL_SHD2, EL_SHD3, EL_SHD4, EL_WIFI, EL_ARAY, EL_STK2, EL_GPMP, EL_FIGH,
         EL_FRAY, EL_RPEL, EL_PPIP, EL_DTEC, EL_TSNS, EL_ANIM, EL_INDI, EL_PPTI, EL_PPTO, EL_PWHT}},
    {1, {EL_THDR}},
    {2, {EL_DRIC}},
    {3, {EL_QRTZ, EL_PQRT}},
    {5, {EL_PLSM}},
    {23, {EL_DSTW}},
    {29, {EL_WATR, EL_BUBW, EL_FRZW, EL_BIZR, EL_ISOZ, EL_PSTE, EL_PSTS, EL_BOMB, EL_GEL, EL_EMBR,
         EL_SOAP, EL_GBMB, EL_DMG, EL_EXPL}},
    {34, {EL_ACID}},
    {40, {EL_LIFE, EL_LOVE, EL_LOLZ, EL_TRON, EL_BRAN}},
    {42, {EL_OIL, EL_GAS, EL_DESL, EL_BIZG, EL_BOYL}},
    {44, {EL_WAX, EL_MWAX, EL_GLOW}},
    {46, {EL_ICE, EL_SNOW, EL_NICE, EL_FRZZ}},
    {48, {EL_WTRV}},
    {50, {EL_NITR, EL_RAZR}},
    {60, {EL_LAVA, EL_NEUT, EL_MORT}},
    {65, {EL_PLNT, EL_VINE}},
    {70, {EL_DUST, EL_LN2, EL_LOXY, EL_OXYG, EL_YEST, EL_DYST, EL_FIRW, EL_FSEP, EL_AMTR, EL_CAUS,
         EL_GRAV, EL_ANAR, EL_EQVE, EL_SING, EL_CLST, EL_BALL}},
    {75, {EL_GOO, EL_SLTW}},
    {88, {EL_FIRE, EL_C4, EL_SMKE, EL_CFLM, EL_CO2, EL_C5, EL_TNT, EL_IGNC}},
    {97, {EL_GUN}},
    {100, {EL_CNCT, EL_RIME, EL_FOG, EL_WARP, EL_FWRK}},
    {106, {EL_NBLE}},
    {110, {EL_SALT}},
    {121, {EL_EMP}},
    {150, {EL_STNE, EL_SAND, EL_GLAS, EL_BGLA, EL_BCOL, EL_DEST}},
    {164, {EL_WOOD, EL_INVS, EL_PINV}},
    {170, {EL_LRBD}},
    {186, {EL_DMND, EL_BHOL, EL_WHOL}},
    {200, {EL_COAL, EL_FUSE}},
    {211, {EL_BRMT, EL_THRM, EL_BREL}},
    {240, {EL_RBDM}},
    {250, {EL_EXOT, EL_WIRE}},
    {255, {EL_VACU, EL_VENT}},
};

// Not listed means 0. These are graded values and not a flag, from 1 for CURE up to 5000 for LOXY.
const std::vector<value_list> flammable_lists = {
    {1, {EL_CURE}},
    {2, {EL_DESL}},
    {5, {EL_MWAX, EL_VRSS}},
    {7, {EL_INSL}},
    {10, {EL_DUST, EL_GRAV}},
    {15, {EL_YEST}},
    {20, {EL_OIL, EL_WOOD, EL_PLNT, EL_DYST, EL_SPNG, EL_VINE}},
    {40, {EL_ACID}},
    {100, {EL_VIRS}},
    {500, {EL_VRSG}},
    {600, {EL_GUN, EL_GAS}},
    {1000, {EL_NITR, EL_C4, EL_RBDM, EL_LRBD}},
    {5000, {EL_LOXY}},
};

// The default is 0. GLAS keeps it even though its description calls it meltable, so take this
// column from the lists and not from the text.
const std::vector<value_list> meltable_lists = {
    {1, {EL_METL, EL_BMTL, EL_PSCN, EL_NSCN, EL_NTCT, EL_PTCT, EL_INWR, EL_IRON, EL_DLAY, EL_BIZS,
         EL_INST, EL_ISZS, EL_TTAN, EL_OTWR}},
    {2, {EL_CNCT, EL_BRMT, EL_THRM, EL_BREL, EL_CLST}},
    {5, {EL_STNE, EL_SALT, EL_SAND, EL_BGLA, EL_BCOL}},
    {50, {EL_C4, EL_RBDM}},
};

// Here 0 is an exception and has to be listed, because the default is 1. METL and CLNE, for
// example, appear in no list and so expect 1.
const std::vector<value_list> hardness_lists = {
    {0, {EL_NEUT, EL_PLUT, EL_VOID, EL_DMND, EL_PHOT, EL_URAN, EL_LN2, EL_VACU, EL_VENT, EL_GLAS,
         EL_BGLA, EL_THDR, EL_PLSM, EL_STKM, EL_LOXY, EL_OXYG, EL_AMTR, EL_MORT, EL_LIFE, EL_CO2,
         EL_CAUS, EL_DEST, EL_LOVE, EL_PIPE, EL_ISOZ, EL_PRTI, EL_PRTO, EL_LOLZ, EL_STK2, EL_SING,
         EL_QRTZ, EL_PQRT, EL_ELEC, EL_TRON, EL_BRAN, EL_HYGN, EL_BHOL, EL_WHOL, EL_WIRE, EL_FIGH,
         EL_PPIP, EL_INDI, EL_PPTI, EL_PPTO, EL_VRSG, EL_ACTV, EL_RAZR, EL_COND, EL_PWHT, EL_EXPL}},
    {2, {EL_LAVA, EL_CNCT, EL_BRMT, EL_MWAX, EL_LRBD, EL_THRM, EL_GLOW, EL_BCOL, EL_WIFI, EL_BREL,
         EL_EXOT, EL_CLST}},
    {3, {EL_NITR, EL_EMP}},
    {4, {EL_WTRV}},
    {5, {EL_OIL, EL_DESL}},
    {10, {EL_GUN, EL_PLNT, EL_WAX, EL_INSL, EL_PUMP, EL_VINE}},
    {12, {EL_GOO, EL_BCLN, EL_PBCN}},
    {15, {EL_WOOD, EL_INVS, EL_PINV}},
    {20, {EL_WATR, EL_ICE, EL_SNOW, EL_DSTW, EL_SLTW, EL_NICE, EL_COAL, EL_FUSE, EL_DRIC, EL_BUBW,
         EL_DEUT, EL_FRZZ, EL_FRZW, EL_BIZR, EL_PSTE, EL_PSTS, EL_BOMB, EL_GEL, EL_EMBR, EL_SOAP,
         EL_MERC, EL_GBMB, EL_DMG, EL_VIRS, EL_CURE}},
    {30, {EL_DUST, EL_YEST, EL_DYST, EL_FIRW, EL_FSEP, EL_SPNG, EL_RIME, EL_FOG, EL_WARP, EL_GRAV,
         EL_ANAR, EL_EQVE, EL_BALL}},
    {50, {EL_IRON, EL_TTAN}},
};

// Describes one integer column: how to read it, its default and its exceptions. One test can then
// go through all of them, and a further column needs only a list and a row.
struct int_column {
    const char *field;
    // A plain function pointer, which a lambda without captures converts to only if the return
    // types match. That is why the getters for state and hconduct spell out int32_t, and a getter
    // for any other field of a different type must do so too.
    int32_t (*get)(const element_props &e);
    double fallback;
    // Points at one of the constant lists above and does not own it.
    const std::vector<value_list> *lists;
};

// The third value is the default for elements the lists leave out. Changing it changes the
// expectation for all of those at once, so 251 for hconduct or 100 for weight carries as much data
// as the lists themselves.
const int_column int_columns[] = {
    {"state", [](const element_props &e) -> int32_t { return e.state; }, 1, &state_lists},
    {"falldown", [](const element_props &e) { return e.falldown; }, 0, &falldown_lists},
    {"explosive", [](const element_props &e) { return e.explosive; }, 0, &explosive_lists},
    {"menu", [](const element_props &e) { return e.menu; }, 1, &menu_lists},
    {"enabled", [](const element_props &e) { return e.enabled; }, 1, &enabled_lists},
    {"weight", [](const element_props &e) { return e.weight; }, 100, &weight_lists},
    {"hconduct", [](const element_props &e) -> int32_t { return e.hconduct; }, 251, &hconduct_lists},
    {"flammable", [](const element_props &e) { return e.flammable; }, 0, &flammable_lists},
    {"meltable", [](const element_props &e) { return e.meltable; }, 0, &meltable_lists},
    {"hardness", [](const element_props &e) { return e.hardness; }, 1, &hardness_lists},
};

TEST(ElementTable, IntegerColumnsFollowTheirLists)
{
    for (const int_column &c : int_columns) {
        // Building the column also reports ids listed twice, so that check runs for each column
        // without a test of its own.
        std::vector<double> want = expected_column(c.fallback, *c.lists);
        for (int id = 0; id < element_count; id++)
            EXPECT_EQ(c.get(element_table[id]), (int32_t)want[id]) << c.field << " of " << id_label(id);
    }
}

TEST(ElementTable, EveryElementHasExactlyOneMenuSection)
{
    // No section is -1, so an element that still has this value after the lists are applied was
    // never listed. Elements in two sections are reported while the column is built.
    std::vector<double> want = expected_column(-1, section_lists);
    for (int id = 0; id < element_count; id++) {
        EXPECT_NE(want[id], -1) << id_label(id) << " is in no section list";
        EXPECT_EQ(element_table[id].menusection, (int32_t)want[id]) << id_label(id);
    }
}

TEST(ElementTable, HeatFollowsItsList)
{
    std::vector<double> want = expected_column(295.15, heat_lists);
    // Without the cast the comparison would be made in double, where 295.15 and the float nearest
    // to it are different numbers.
    for (int id = 0; id < element_count; id++)
        EXPECT_EQ(element_table[id].heat, (float)want[id]) << id_label(id);
}

// Edge cases the lists produce on purpose.
TEST(ElementTable, StateAndMovementMayDisagree)
{
    // LN2 flows and has the liquid bit, yet its state is the default 1.
    EXPECT_EQ(element_table[EL_LN2].state, 1);
    EXPECT_EQ(element_table[EL_LN2].falldown, 2);
    EXPECT_TRUE(element_table[EL_LN2].properties & prop_liquid);
    // SMKE is a gas by its bits but also keeps state 1, unlike FIRE, which has 3.
    EXPECT_EQ(element_table[EL_SMKE].state, 1);
    EXPECT_TRUE(element_table[EL_SMKE].properties & prop_gas);
    // FRZW has the state and movement of a liquid, while powder is its only property bit. Code
    // that asks whether something is liquid gets a different answer depending on which field it
    // reads.
    EXPECT_EQ(element_table[EL_FRZW].state, 2);
    EXPECT_EQ(element_table[EL_FRZW].falldown, 2);
    EXPECT_EQ(element_table[EL_FRZW].properties, (uint32_t)prop_powder);
}

TEST(ElementTable, ValidityAndPropertyHelpersRejectOutOfRangeIds)
{
    EXPECT_TRUE(elem_valid(0));
    // EXPL has the highest id, so this and the element_count check below test both sides of the
    // upper limit.
    EXPECT_TRUE(elem_valid(EL_EXPL));
    EXPECT_FALSE(elem_valid(-1));
    EXPECT_FALSE(elem_valid(element_count));
    EXPECT_TRUE(elem_has(EL_CLNE, prop_indestructible));
    EXPECT_FALSE(elem_has(EL_DUST, prop_indestructible));
    // With all bits in the mask, any property found would give true. The false result shows that
    // an id outside the table, above or below, counts as having no properties.
    EXPECT_FALSE(elem_has(element_count, ~0u));
    EXPECT_FALSE(elem_has(-5, ~0u));
}

} // namespace
