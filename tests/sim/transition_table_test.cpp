// Checks every transition row, the never-crossed thresholds of the rows
// without one, and the latent heats.
#include <gtest/gtest.h>

#include <string>

#include "sim/transition_table.h"

namespace {

// Compares the transition table with an expected copy, using exact float comparison. A pair joins
// one threshold to the element it leads to, and a row holds four of them, for low and high
// pressure and low and high temperature. The first test marks the ids it has checked from the
// rows, then expects the four inactive pairs from the ids left over, so a transition added to the
// table without a row here fails. Further tests check that targets are usable, that some
// transitions remove the particle, and the separate latent heat table.
struct pair {
    float value;
    int target;
};

// Marks a pair whose threshold is in the table while the resulting element is decided by code
// instead of being named in the row.
const int in_code = transition_in_code;
// An inactive pair is compared as strictly as an active one: a row without a transition must hold
// this exact threshold as well as the target transition_none.
const pair no_pl = {-257, transition_none};
const pair no_ph = {257, transition_none};
// Temperatures are in kelvin, so none can fall below -1.
const pair no_tl = {-1, transition_none};
const pair no_th = {10000, transition_none};

struct transition_row {
    int id;
    // The order matters, since the rows below fill these by position: a pair put in the wrong
    // place would be read as another kind of transition.
    pair pres_low, pres_high, temp_low, temp_high;
};

// Rows may stand in any order because they are matched by id, but an id may appear once. Water
// shows how to read one: below 273.15 it becomes EL_ICE, above 373 EL_WTRV, and pressure does
// nothing to it. Fractions carry the f suffix so that they round to the same float as the stored
// value; 0.8 as a double would not equal 0.8f.
const transition_row transition_rows[] = {
    {EL_WATR, no_pl, no_ph, {273.15f, EL_ICE}, {373, EL_WTRV}},
    {EL_OIL, no_pl, no_ph, no_tl, {333, EL_GAS}},
    {EL_FIRE, no_pl, no_ph, no_tl, {2773, EL_PLSM}},
    {EL_STNE, no_pl, no_ph, no_tl, {983, EL_LAVA}},
    {EL_LAVA, no_pl, no_ph, {2573.15f, in_code}, no_th},
    {EL_GUN, no_pl, no_ph, no_tl, {673, EL_FIRE}},
    {EL_NITR, no_pl, no_ph, no_tl, {673, EL_FIRE}},
    {EL_GAS, no_pl, {6, EL_OIL}, no_tl, {573, EL_FIRE}},
    {EL_C4, no_pl, no_ph, no_tl, {673, EL_FIRE}},
    {EL_ICE, no_pl, {0.8f, EL_SNOW}, no_tl, {252.05f, in_code}},
    {EL_METL, no_pl, no_ph, no_tl, {1273, EL_LAVA}},
    {EL_SNOW, no_pl, no_ph, no_tl, {273, in_code}},
    {EL_WOOD, no_pl, no_ph, no_tl, {873, EL_FIRE}},
    {EL_PLNT, no_pl, no_ph, no_tl, {573, EL_FIRE}},
    {EL_WTRV, no_pl, no_ph, {371, in_code}, no_th},
    {EL_CNCT, no_pl, no_ph, no_tl, {1123, EL_LAVA}},
    {EL_DSTW, no_pl, no_ph, {273.15f, EL_ICE}, {373, EL_WTRV}},
    {EL_SALT, no_pl, no_ph, no_tl, {1173, EL_LAVA}},
    {EL_SLTW, no_pl, no_ph, {252.05f, EL_ICE}, {383, in_code}},
    {EL_BMTL, no_pl, {1, in_code}, no_tl, {1273, EL_LAVA}},
    {EL_BRMT, no_pl, no_ph, no_tl, {1273, EL_LAVA}},
    {EL_WAX, no_pl, no_ph, no_tl, {319, EL_MWAX}},
    {EL_MWAX, no_pl, no_ph, {318, EL_WAX}, {673, EL_FIRE}},
    {EL_PSCN, no_pl, no_ph, no_tl, {1687, EL_LAVA}},
    {EL_NSCN, no_pl, no_ph, no_tl, {1687, EL_LAVA}},
    {EL_LN2, no_pl, no_ph, {63, EL_NICE}, {77, EL_NONE}},
    {EL_RBDM, no_pl, no_ph, no_tl, {312, EL_LRBD}},
    {EL_LRBD, no_pl, no_ph, {311, EL_RBDM}, {961, EL_FIRE}},
    {EL_NTCT, no_pl, no_ph, no_tl, {1687, EL_LAVA}},
    {EL_SAND, no_pl, no_ph, no_tl, {1973, EL_LAVA}},
    {EL_GLAS, no_pl, no_ph, no_tl, {1973, EL_LAVA}},
    {EL_PTCT, no_pl, no_ph, no_tl, {1414, EL_LAVA}},
    {EL_BGLA, no_pl, no_ph, no_tl, {1973, EL_LAVA}},
    {EL_NICE, no_pl, no_ph, no_tl, {63.1f, EL_LN2}},
    {EL_BTRY, no_pl, no_ph, no_tl, {2273, EL_PLSM}},
    {EL_LCRY, no_pl, no_ph, no_tl, {1273, EL_BGLA}},
    {EL_STKM, no_pl, no_ph, no_tl, {620, EL_FIRE}},
    {EL_SMKE, no_pl, no_ph, no_tl, {625, EL_FIRE}},
    {EL_DESL, no_pl, {5, EL_FIRE}, no_tl, {335, EL_FIRE}},
    {EL_LOXY, no_pl, no_ph, no_tl, {90.1f, EL_OXYG}},
    {EL_OXYG, no_pl, no_ph, {90, EL_LOXY}, no_th},
    {EL_INWR, no_pl, no_ph, no_tl, {1687, EL_LAVA}},
    {EL_YEST, no_pl, no_ph, no_tl, {373, EL_DYST}},
    {EL_DYST, no_pl, no_ph, no_tl, {473, EL_DUST}},
    {EL_BRCK, no_pl, {8.8f, EL_STNE}, no_tl, {1223, EL_LAVA}},
    {EL_IRON, no_pl, no_ph, no_tl, {1687, EL_LAVA}},
    {EL_CO2, no_pl, no_ph, {194.65f, EL_DRIC}, no_th},
    {EL_DRIC, no_pl, no_ph, no_tl, {195.65f, EL_CO2}},
    {EL_BUBW, no_pl, no_ph, {273.15f, EL_ICE}, {373, EL_WTRV}},
    {EL_SPNG, no_pl, no_ph, no_tl, {2730, EL_FIRE}},
    {EL_RIME, no_pl, no_ph, no_tl, {273.15f, EL_WATR}},
    {EL_FOG, no_pl, no_ph, no_tl, {373.15f, EL_WTRV}},
    {EL_PIPE, no_pl, {10, EL_BRMT}, no_tl, no_th},
    {EL_FRZZ, no_pl, {1.8f, EL_SNOW}, {50, EL_ICE}, {273.15f, EL_WATR}},
    {EL_FRZW, no_pl, no_ph, no_tl, {53, EL_ICE}},
    {EL_BIZR, no_pl, no_ph, {100, EL_BIZG}, {400, EL_BIZS}},
    {EL_BIZG, no_pl, no_ph, no_tl, {100, EL_BIZR}},
    {EL_BIZS, no_pl, no_ph, {400, EL_BIZR}, no_th},
    {EL_ISOZ, no_pl, no_ph, {160, EL_ISZS}, no_th},
    {EL_ISZS, no_pl, no_ph, no_tl, {300, EL_ISOZ}},
    {EL_PSTE, no_pl, {0.5f, EL_PSTS}, no_tl, {747, EL_BRCK}},
    {EL_PSTS, {0.5f, EL_PSTE}, no_ph, no_tl, no_th},
    {EL_VINE, no_pl, no_ph, no_tl, {573, EL_FIRE}},
    {EL_SHLD, no_pl, {7, EL_NONE}, no_tl, no_th},
    {EL_SHD2, no_pl, {15, EL_NONE}, no_tl, no_th},
    {EL_SHD3, no_pl, {25, EL_NONE}, no_tl, no_th},
    {EL_SHD4, no_pl, {40, EL_NONE}, no_tl, no_th},
    {EL_WIFI, no_pl, {15, EL_BRMT}, no_tl, no_th},
    {EL_STK2, no_pl, no_ph, no_tl, {620, EL_FIRE}},
    {EL_QRTZ, no_pl, no_ph, no_tl, {2573.15f, EL_LAVA}},
    {EL_PQRT, no_pl, no_ph, no_tl, {2573.15f, EL_LAVA}},
    {EL_IGNC, no_pl, no_ph, no_tl, {673, EL_FIRE}},
    {EL_TTAN, no_pl, no_ph, no_tl, {1941, EL_LAVA}},
    {EL_CLST, no_pl, no_ph, no_tl, {1256, EL_LAVA}},
    {EL_FIGH, no_pl, no_ph, no_tl, {620, EL_FIRE}},
    {EL_BALL, {-25, EL_NONE}, {25, EL_NONE}, no_tl, no_th},
    {EL_INDI, no_pl, {10, EL_BREL}, no_tl, {1273, EL_LAVA}},
    {EL_VIRS, no_pl, no_ph, {305, EL_VRSS}, {673, EL_VRSG}},
    {EL_VRSS, no_pl, no_ph, no_tl, {305, EL_VIRS}},
    {EL_VRSG, no_pl, no_ph, {673, EL_VRSG}, no_th},
};

// Indexes element_table directly, so the id must be within 0..element_count - 1.
std::string id_label(int id) { return std::to_string(id) + " " + element_table[id].name; }

void expect_row(int id, const pair &pl, const pair &ph, const pair &tl, const pair &th)
{
    const element_transition &t = transition_table[id];
    // Adds the id and name to each failure below; without it a mismatch would show two numbers and
    // not the element they belong to.
    SCOPED_TRACE(id_label(id));
    // Values are compared for exact equality, without a tolerance, so even a threshold off by one
    // rounding step fails.
    EXPECT_EQ(t.presLowValue, pl.value);
    EXPECT_EQ(t.presLowType, pl.target);
    EXPECT_EQ(t.presHighValue, ph.value);
    EXPECT_EQ(t.presHighType, ph.target);
    EXPECT_EQ(t.tempLowValue, tl.value);
    EXPECT_EQ(t.tempLowType, tl.target);
    EXPECT_EQ(t.tempHighValue, th.value);
    EXPECT_EQ(t.tempHighType, th.target);
}

TEST(TransitionTable, EveryRowAsListed)
{
    // Starts out false for each id; what is still false after the rows is the set of elements
    // expected to have no transitions.
    bool listed[element_count] = {};
    for (const transition_row &r : transition_rows) {
        // Stops at a repeated id, since two rows for one element would leave it unclear which of
        // them is meant to hold.
        ASSERT_FALSE(listed[r.id]) << id_label(r.id) << " listed twice";
        listed[r.id] = true;
        expect_row(r.id, r.pres_low, r.pres_high, r.temp_low, r.temp_high);
    }
    // Soap's high pair has a threshold every temperature passes, but no target.
    ASSERT_FALSE(listed[EL_SOAP]);
    // Differs from no_th in the threshold alone, -1 instead of 10000. With no target the passed
    // threshold still leads nowhere.
    expect_row(EL_SOAP, no_pl, no_ph, no_tl, {-1, transition_none});
    // Without this mark the loop below would expect 10000 for soap and fail.
    listed[EL_SOAP] = true;
    for (int id = 0; id < element_count; id++)
        if (!listed[id])
            expect_row(id, no_pl, no_ph, no_tl, no_th);
}

TEST(TransitionTable, TargetsAreElementsNoneOrInCode)
{
    for (int id = 0; id < element_count; id++) {
        const element_transition &t = transition_table[id];
        for (int target : {t.presLowType, t.presHighType, t.tempLowType, t.tempHighType}) {
            // The two markers are accepted before elem_valid is asked, because they are not
            // element ids.
            EXPECT_TRUE(target == transition_none || target == transition_in_code || elem_valid(target))
                << id_label(id) << " target " << target;
            // EL_NONE is left out since it stands for removal, so there is no resulting element
            // that would have to be enabled.
            if (elem_valid(target) && target != EL_NONE) {
                EXPECT_TRUE(element_table[target].enabled) << id_label(id) << " turns into a disabled element";
            }
        }
    }
}

TEST(TransitionTable, RemovingTransitions)
{
    // EL_NONE and transition_none are different answers: the first removes the particle once the
    // threshold is crossed, the second means that nothing happens.
    EXPECT_EQ(transition_table[EL_LN2].tempHighType, EL_NONE);
    EXPECT_EQ(transition_table[EL_LN2].tempHighValue, 77.0f);
    for (int id : {EL_SHLD, EL_SHD2, EL_SHD3, EL_SHD4})
        EXPECT_EQ(transition_table[id].presHighType, EL_NONE) << id_label(id);
    // The one element here that is removed on both sides, at pressures beyond -25 and 25.
    EXPECT_EQ(transition_table[EL_BALL].presLowType, EL_NONE);
    EXPECT_EQ(transition_table[EL_BALL].presHighType, EL_NONE);
}

TEST(TransitionTable, LatentHeats)
{
    struct latent { int id; uint32_t value; };
    const latent nonzero[] = {
        {EL_WATR, 7500}, {EL_ICE, 1095}, {EL_METL, 919}, {EL_SNOW, 1095},
        {EL_DSTW, 7500}, {EL_SLTW, 7500}, {EL_BUBW, 7500},
    };
    // Zero-filled first, so an element missing from the list above must have a latent heat of
    // exactly 0.
    uint32_t want[element_count] = {};
    for (const latent &l : nonzero)
        want[l.id] = l.value;
    for (int id = 0; id < element_count; id++)
        EXPECT_EQ(latent_heat_table[id], want[id]) << id_label(id);
}

} // namespace
