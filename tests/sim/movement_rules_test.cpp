// Movement rules: the move table, move evaluation with occupant states and
// walls, the special pairs of a move, committing moves and liquid levelling.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "../engine_settings.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"

namespace {

// Fixture that hands each test an empty simulation and a freshly built move table. SetUp is also
// called by hand inside OpenMoveEndsAsTheFullRules to rewind to the same start twice, so it has to
// set everything that can sway a move, the random seed included.
class MovementRulesTest : public testing::Test {
protected:
    void SetUp() override
    {
        test_default_engine_settings();
        // A fixed seed makes the tests that depend on chance, such as the photon in BMTL or the
        // photon made in GLOW, give the same result on each run.
        srand(1);
        sim_reset();
        sim_build_move_table();
        // Tests switch these two on for themselves and do not switch them back, so they are
        // cleared here before the next test.
        legacyEnable = 0;
        edgeloop = 0;
    }

    // Creates a particle and returns its slot in parts, which is what the move functions take. A
    // negative slot means that creation was refused, and fails the test.
    int put(int x, int y, int t)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        EXPECT_GE(i, 0) << "element " << t << " at " << x << "," << y;
        return i;
    }
    // Takes pixel coordinates but writes a whole cell, since walls and charge are kept per cell.
    // With cells of 4 pixels, (100, 100) sets cell [25][25], which covers pixels 100 to 103 both
    // ways.
    void set_wall(int x, int y, int code, int charge = 0)
    {
        wall_map[y / cell_size][x / cell_size] = (uint8_t)code;
        elec_map[y / cell_size][x / cell_size] = (uint8_t)charge;
    }
    void set_pressure(int x, int y, float p) { pressure_map[y / cell_size][x / cell_size] = p; }
    // Counts records of type t. The loop includes last_index, which is the highest slot that may
    // be in use; freed slots have type 0 and so drop out for a real element.
    int live_count(int t)
    {
        int n = 0;
        for (int k = 0; k <= last_index; k++)
            n += parts[k].type == t;
        return n;
    }
};

TEST_F(MovementRulesTest, TableCellsFollowWeightsAndFixedPairs)
{
    struct cell {
        int mover, occupant, value;
    };
    // Values are those of the move table: 0 refuses, 1 swaps the two particles, 2 lets both share
    // the pixel, and 3 leaves the answer to the occupant's state at the time of the move.
    const cell cells[] = {
        {EL_WATR, EL_OIL, 1},  {EL_WATR, EL_DSTW, 0}, {EL_STNE, EL_SAND, 0},
        {EL_DUST, EL_WATR, 1}, {EL_RAZR, EL_CNCT, 1}, {EL_BALL, EL_BALL, 2},
        {EL_WATR, EL_NONE, 1}, {EL_BIZR, EL_FILT, 2}, {EL_SPNG, EL_SPNG, 3},
        {EL_THDR, EL_THDR, 2}, {EL_ANAR, EL_WHOL, 1}, {EL_WATR, EL_NEUT, 0},
        {EL_SAND, EL_NEUT, 1}, {EL_STKM, EL_WATR, 2}, {EL_FIGH, EL_SPWN, 2},
        {EL_STK2, EL_DUST, 0}, {EL_WATR, EL_GEL, 0},  {EL_WATR, EL_VACU, 1},
    };
    for (const cell &c : cells)
        EXPECT_EQ(move_table[c.mover][c.occupant], c.value)
            << "[" << c.mover << "][" << c.occupant << "]";

    // These occupants have a fixed column whatever the mover weighs. RAZR against CNCT is the one
    // exception, already checked as 1 in the list above.
    for (int t = 0; t < element_count; t++) {
        if (t != EL_RAZR) {
            EXPECT_EQ(move_table[t][EL_CNCT], 0) << "mover " << t;
        }
        EXPECT_EQ(move_table[t][EL_STKM], 0) << "mover " << t;
        EXPECT_EQ(move_table[t][EL_STK2], 0) << "mover " << t;
        EXPECT_EQ(move_table[t][EL_FIGH], 0) << "mover " << t;
        // GEL refuses movers by default; only a neutron swaps with it and only the three figure
        // elements pass through.
        int gel_want = 0;
        if (t == EL_NEUT)
            gel_want = 1;
        else if (t == EL_STKM || t == EL_STK2 || t == EL_FIGH)
            gel_want = 2;
        EXPECT_EQ(move_table[t][EL_GEL], gel_want) << "mover " << t;
    }
}

// Expected row: every column 0 except the listed ones.
static void expect_row(int mover, const int *pass, int npass, const int *swap, int nswap,
                       const int *state, int nstate)
{
    uint8_t want[element_count];
    // Unlisted columns are expected to be 0, so a pair that was opened by mistake fails just as a
    // missing one does.
    memset(want, 0, sizeof(want));
    for (int k = 0; k < npass; k++)
        want[pass[k]] = 2;
    for (int k = 0; k < nswap; k++)
        want[swap[k]] = 1;
    for (int k = 0; k < nstate; k++)
        want[state[k]] = 3;
    for (int j = 0; j < element_count; j++)
        EXPECT_EQ(move_table[mover][j], want[j]) << "[" << mover << "][" << j << "]";
}

TEST_F(MovementRulesTest, PhotonAndNeutronRows)
{
    const int neut_pass[] = {EL_NEUT, EL_PHOT, EL_GLAS, EL_INVS, EL_ELEC, EL_EXOT};
    const int neut_swap[] = {EL_NONE, EL_WATR, EL_C4,  EL_GOO,  EL_WOOD, EL_PLUT, EL_PLNT,
                             EL_DSTW, EL_SLTW, EL_BUBW, EL_DEUT, EL_ISOZ, EL_C5,   EL_TNT,
                             EL_IGNC, EL_GEL,  EL_SOAP, EL_MERC, EL_VACU, EL_BHOL};
    const int neut_state[] = {EL_VOID, EL_PVOD, EL_PINV};
    // The counts are written by hand and must equal the lengths of the arrays: too small a count
    // drops elements from the expected row, and too large a one reads past the end.
    expect_row(EL_NEUT, neut_pass, 6, neut_swap, 20, neut_state, 3);

    const int phot_pass[] = {EL_WATR, EL_CLNE, EL_NEUT, EL_DSTW, EL_SLTW, EL_PHOT, EL_GLAS,
                             EL_GLOW, EL_PCLN, EL_BIZR, EL_BIZG, EL_BIZS, EL_ISOZ, EL_ISZS,
                             EL_INVS, EL_FILT, EL_QRTZ, EL_PQRT, EL_ELEC, EL_PINV};
    const int phot_swap[] = {EL_NONE, EL_VACU, EL_BHOL};
    const int phot_state[] = {EL_VOID, EL_LCRY, EL_PVOD};
    expect_row(EL_PHOT, phot_pass, 20, phot_swap, 3, phot_state, 3);

    const int sprk_swap[] = {EL_VACU, EL_BHOL};
    const int sprk_state[] = {EL_INVS, EL_PINV, EL_PVOD, EL_VOID};
    // SPRK shares a pixel with nothing, so its pass list is NULL with a count of 0 and is never
    // read.
    expect_row(EL_SPRK, NULL, 0, sprk_swap, 2, sprk_state, 4);
}

TEST_F(MovementRulesTest, RazorDisplacesAllButTheHeavyAndIndestructible)
{
    const int blocked[] = {EL_CLNE, EL_DMND, EL_STKM, EL_PCLN, EL_STK2,
                           EL_GEL,  EL_FIGH, EL_INDI, EL_EXPL, EL_RAZR};
    const int state[] = {EL_INVS, EL_PINV, EL_PVOD, EL_VOID};
    for (int j = 0; j < element_count; j++) {
        // Razor's default is to swap, the reverse of expect_row's default of 0, so this row is
        // checked by listing its exceptions. The empty pixel, column EL_NONE, falls under the
        // default too.
        int want = 1;
        for (int b : blocked)
            want = j == b ? 0 : want;
        for (int s : state)
            want = j == s ? 3 : want;
        EXPECT_EQ(move_table[EL_RAZR][j], want) << "occupant " << j;
    }
}

TEST_F(MovementRulesTest, RebuildFollowsEditedWeight)
{
    // element_table is shared by the tests that follow, so the weight is put back and the table
    // built again. The checks in between are EXPECT and not ASSERT, because an early return would
    // skip the restore.
    int saved = element_table[EL_WATR].weight;
    element_table[EL_WATR].weight = 20;
    sim_build_move_table();
    // At weight 20 water no longer outweighs oil, so the swap becomes a refusal. The table is a
    // snapshot: an edited weight has no effect until sim_build_move_table runs.
    EXPECT_EQ(move_table[EL_WATR][EL_OIL], 0);
    element_table[EL_WATR].weight = saved;
    sim_build_move_table();
    EXPECT_EQ(move_table[EL_WATR][EL_OIL], 1);
}

TEST_F(MovementRulesTest, EvalOutsideMapAndBadIdsRefuse)
{
    // A marker value that no map word here would match. It must survive the three calls below,
    // which shows that a move off the map leaves the output untouched.
    uint32_t out = 0xDEADBEEF;
    EXPECT_EQ(sim_eval_move(EL_WATR, -1, 10, &out), 0);
    EXPECT_EQ(sim_eval_move(EL_WATR, 612, 10, &out), 0);
    EXPECT_EQ(sim_eval_move(EL_WATR, 10, 384, &out), 0);
    EXPECT_EQ(out, 0xDEADBEEFu);
    // The mover's id is checked as well, since it would otherwise index a table row that does not
    // exist. A NULL output pointer is accepted.
    EXPECT_EQ(sim_eval_move(181, 10, 10, NULL), 0);
    EXPECT_EQ(sim_eval_move(-5, 10, 10, NULL), 0);

    // An occupant whose type is no element is refused, not indexed.
    int i = put(20, 20, EL_DUST);
    parts[i].type = 300;
    EXPECT_EQ(sim_eval_move(EL_RAZR, 20, 20, &out), 0);
}

TEST_F(MovementRulesTest, EvalSeesTheOccupantsCurrentType)
{
    int i = put(20, 20, EL_OIL);
    parts[i].type = EL_SAND; // retyped without the map word following yet
    uint32_t out = 0;
    // The map word still says OIL, which water would displace (1). The answer is 0 because the
    // type is read from the particle record, where it is now SAND.
    EXPECT_EQ(sim_eval_move(EL_WATR, 20, 20, &out), 0);
    // The word handed back joins the slot with the current type, so it differs from the stale word
    // in the map. For the empty pixel tried next it is 0.
    EXPECT_EQ(out, (uint32_t)map_word(i, EL_SAND));
    EXPECT_EQ(sim_eval_move(EL_WATR, 21, 20, &out), 1);
    EXPECT_EQ(out, 0u);
}

TEST_F(MovementRulesTest, VoidAbsorbsByCtypeAndTmp)
{
    // With ctype 0 the void takes the mover offered here. With a ctype and tmp 0 it takes only
    // that element, and with tmp 1 it takes the others instead: WATR with tmp 1 refuses water and
    // admits oil.
    struct row {
        int ctype, tmp, mover, want;
    };
    const row rows[] = {
        {0, 0, EL_OIL, 1},         {EL_WATR, 0, EL_WATR, 1}, {EL_WATR, 0, EL_OIL, 0},
        {EL_WATR, 1, EL_WATR, 0},  {EL_WATR, 1, EL_OIL, 1},
    };
    int v = put(30, 30, EL_VOID);
    int pv = put(40, 30, EL_PVOD);
    for (const row &r : rows) {
        parts[v].ctype = parts[pv].ctype = r.ctype;
        parts[v].tmp = parts[pv].tmp = r.tmp;
        EXPECT_EQ(sim_eval_move(r.mover, 30, 30, NULL), r.want) << r.ctype << "/" << r.tmp;
        // PVOD follows the same filter as VOID but only while powered, and 10 is the lowest life
        // that counts as on; at 9 it refuses even a mover that the filter would admit.
        parts[pv].life = 10;
        EXPECT_EQ(sim_eval_move(r.mover, 40, 30, NULL), r.want) << "PVOD on";
        parts[pv].life = 9;
        EXPECT_EQ(sim_eval_move(r.mover, 40, 30, NULL), 0) << "PVOD off";
    }
}

TEST_F(MovementRulesTest, OccupantStatesDecidePassing)
{
    int invs = put(50, 50, EL_INVS);
    // INVS opens by the size of the pressure and not its sign: 4.5 and -4.5 both let water pass,
    // while 3.0 keeps it closed.
    set_pressure(50, 50, 4.5f);
    EXPECT_EQ(sim_eval_move(EL_WATR, 50, 50, NULL), 2);
    set_pressure(50, 50, -4.5f);
    EXPECT_EQ(sim_eval_move(EL_WATR, 50, 50, NULL), 2);
    set_pressure(50, 50, 3.0f);
    EXPECT_EQ(sim_eval_move(EL_WATR, 50, 50, NULL), 0);
    (void)invs;

    int lcry = put(60, 50, EL_LCRY);
    // The photon passes LCRY at life 6 and is stopped at 5, so these two values pin the limit from
    // both sides.
    parts[lcry].life = 6;
    EXPECT_EQ(sim_eval_move(EL_PHOT, 60, 50, NULL), 2);
    parts[lcry].life = 5;
    EXPECT_EQ(sim_eval_move(EL_PHOT, 60, 50, NULL), 0);

    int spng = put(70, 50, EL_SPNG);
    // A resting sponge refuses another sponge. Speed along one axis is enough to open it, as the
    // vy of 0.5 shows.
    EXPECT_EQ(sim_eval_move(EL_SPNG, 70, 50, NULL), 0);
    parts[spng].vy = 0.5f;
    EXPECT_EQ(sim_eval_move(EL_SPNG, 70, 50, NULL), 2);

    int pinv = put(80, 50, EL_PINV);
    EXPECT_EQ(sim_eval_move(EL_WATR, 80, 50, NULL), 0);
    parts[pinv].life = 10;
    EXPECT_EQ(sim_eval_move(EL_WATR, 80, 50, NULL), 2);
}

TEST_F(MovementRulesTest, OpenPinvStandsForTheParticleInsideIt)
{
    int pinv = put(80, 50, EL_PINV);
    parts[pinv].life = 10;
    int held = put(90, 90, EL_OIL);
    // tmp2 holds a complete map word, slot and element together, for the particle inside the PINV.
    // Water then meets OIL and gets 1, where the open PINV alone would give 2.
    parts[pinv].tmp2 = map_word(held, EL_OIL);
    uint32_t out = 0;
    EXPECT_EQ(sim_eval_move(EL_WATR, 80, 50, &out), 1); // WATR displaces OIL
    EXPECT_EQ(out, (uint32_t)map_word(held, EL_OIL));

    // A tmp2 naming no slot of the store is ignored: the PINV itself decides.
    parts[pinv].tmp2 = (int32_t)(0xFFFFFF00u | EL_OIL);
    EXPECT_EQ(sim_eval_move(EL_WATR, 80, 50, &out), 2);
    // The output falls back to the PINV's own word too, so a caller never receives a slot outside
    // the store.
    EXPECT_EQ(out, (uint32_t)map_word(pinv, EL_PINV));
}

TEST_F(MovementRulesTest, WallsAdmitByKind)
{
    // One move onto a walled pixel. An occupant of 0 leaves the pixel empty, and charge is the
    // value of the electric map for that cell. A wall that admits the mover does not settle the
    // move by itself: under WL_FAN the stone still refuses water.
    struct row {
        int wall, charge, mover, occupant, want;
    };
    const row rows[] = {
        {WL_WALL, 0, EL_WATR, 0, 0},        {WL_ELECWALL, 0, EL_PHOT, 0, 0},
        {WL_AIRWALL, 0, EL_GAS, 0, 0},      {WL_EWALL, 0, EL_WATR, 0, 0},
        {WL_EWALL, 5, EL_WATR, 0, 1},       {WL_LIQUIDWALL, 0, EL_WATR, 0, 1},
        {WL_LIQUIDWALL, 0, EL_SAND, 0, 0},  {WL_POWDERWALL, 0, EL_SAND, 0, 1},
        {WL_POWDERWALL, 0, EL_WATR, 0, 0},  {WL_GASWALL, 0, EL_GAS, 0, 1},
        {WL_GASWALL, 0, EL_WATR, 0, 0},     {WL_ENERGYWALL, 0, EL_PHOT, 0, 1},
        {WL_ENERGYWALL, 0, EL_WATR, 0, 0},  {WL_STREAM, 0, EL_WATR, 0, 1},
        {WL_ABSORBWALL, 0, EL_WATR, 0, 1},  {WL_FAN, 0, EL_WATR, EL_STNE, 0},
        // An uncharged E-hole takes in a gas even onto an occupied pixel, not a solid.
        {WL_EHOLE, 0, EL_GAS, EL_STNE, 2},  {WL_EHOLE, 0, EL_GAS, EL_METL, 0},
        {WL_EHOLE, 0, EL_METL, 0, 1},       {WL_EHOLE, 0, EL_WATR, 0, 2},
        {WL_EHOLE, 3, EL_GAS, EL_STNE, 0},
    };
    for (const row &r : rows) {
        // Each row needs a fresh pixel, as an occupant left by the row before would decide the
        // move in place of the wall.
        sim_reset();
        set_wall(100, 100, r.wall, r.charge);
        if (r.occupant)
            put(100, 100, r.occupant);
        EXPECT_EQ(sim_eval_move(r.mover, 100, 100, NULL), r.want)
            << "wall " << r.wall << " charge " << r.charge << " mover " << r.mover;
    }
}

TEST_F(MovementRulesTest, IsBlockedAndGlassMode)
{
    put(10, 10, EL_GLAS);
    put(11, 10, EL_STNE);
    EXPECT_TRUE(sim_is_blocked(EL_WATR, 10, 10));
    EXPECT_FALSE(sim_is_blocked(EL_WATR, 12, 10));
    // A mover of -1 selects the glass query, which reports only GLAS as blocking. Stone does not
    // count there, and neither does a pixel off the map, although stone would stop water.
    EXPECT_TRUE(sim_is_blocked(-1, 10, 10));
    EXPECT_FALSE(sim_is_blocked(-1, 11, 10));
    EXPECT_FALSE(sim_is_blocked(-1, -1, 10));
}

TEST_F(MovementRulesTest, DisplacingMovesTheOccupantToTheMoversPixel)
{
    int w = put(50, 50, EL_WATR);
    int o = put(50, 51, EL_OIL);
    // The fraction shows how the occupant is moved: it is shifted by the distance between the two
    // pixels and not set to the mover's pixel. Here the shift is 0 in x and -1 in y, so 50.2 stays
    // and 51 becomes 50.
    parts[o].x = 50.2f;
    EXPECT_EQ(sim_do_move(w, 50, 50, 50.0f, 51.0f), 1);
    EXPECT_EQ(particle_map[51][50], map_word(w, EL_WATR));
    EXPECT_EQ(particle_map[50][50], map_word(o, EL_OIL));
    EXPECT_FLOAT_EQ(parts[o].x, 50.2f);
    EXPECT_FLOAT_EQ(parts[o].y, 50.0f);
    EXPECT_FLOAT_EQ(parts[w].y, 51.0f);
}

TEST_F(MovementRulesTest, AbsorbingOccupantsRemoveTheMover)
{
    int bh = put(50, 50, EL_BHOL);
    parts[bh].temp = 300.0f;
    int s = put(50, 49, EL_SAND);
    parts[s].temp = 400.0f;
    // The result is 0 although the sand is gone, so 0 alone does not mean that the mover is still
    // there; its type has to be looked at as well.
    EXPECT_EQ(sim_try_move(s, 50, 49, 50, 50), 0);
    EXPECT_EQ(parts[s].type, 0);
    // The black hole gains half of the absorbed particle's temperature: 300 + 400 / 2 = 500.
    EXPECT_FLOAT_EQ(parts[bh].temp, 500.0f);

    int wh = put(60, 50, EL_WHOL);
    parts[wh].temp = 5000.0f;
    int a = put(60, 49, EL_ANAR);
    parts[a].temp = 999.0f;
    EXPECT_EQ(sim_try_move(a, 60, 49, 60, 50), 0);
    EXPECT_EQ(parts[a].type, 0);
    // The white hole works the other way round: the cold ANAR it absorbs lowers its temperature,
    // here from 5000 to 500.
    EXPECT_FLOAT_EQ(parts[wh].temp, 500.0f);

    int merc = put(70, 50, EL_MERC);
    int n = put(70, 49, EL_NEUT);
    EXPECT_EQ(sim_try_move(n, 70, 49, 70, 50), 0);
    EXPECT_EQ(parts[n].type, 0);
    EXPECT_EQ(parts[merc].type, EL_MERC);

    // Legacy heat leaves the black hole's temperature alone.
    legacyEnable = 1;
    int s2 = put(50, 51, EL_SAND);
    // This sand comes from below with its temperature as created. With heat exchange on, it would
    // have raised the 500 reached above.
    EXPECT_EQ(sim_try_move(s2, 50, 51, 50, 50), 0);
    EXPECT_FLOAT_EQ(parts[bh].temp, 500.0f);
}

TEST_F(MovementRulesTest, NeutronEntersWaterWithoutMovingIt)
{
    int w = put(70, 50, EL_WATR);
    int n = put(70, 49, EL_NEUT);
    // The table gives 1, a swap, for a neutron onto water, but the water must stay. The neutron is
    // recorded in energy_map and the water in particle_map, so both can hold the same pixel.
    EXPECT_EQ(sim_do_move(n, 70, 49, 70.0f, 50.0f), 1);
    EXPECT_EQ(particle_map[50][70], map_word(w, EL_WATR));
    EXPECT_EQ(energy_map[50][70], map_word(n, EL_NEUT));
    EXPECT_FLOAT_EQ(parts[w].y, 50.0f);
}

TEST_F(MovementRulesTest, RefusedSwaps)
{
    // Concrete does not sink through concrete, even sideways-down.
    int c = put(50, 50, EL_CNCT);
    put(50, 51, EL_CNCT);
    put(51, 51, EL_WATR);
    // The target is water, which concrete can displace. The refusal comes from the concrete
    // directly below the mover at (50, 51); the second pair has nothing at (60, 51), and there the
    // same move is allowed.
    EXPECT_EQ(sim_try_move(c, 50, 50, 51, 51), 0);
    int c2 = put(60, 50, EL_CNCT);
    put(61, 51, EL_WATR);
    EXPECT_EQ(sim_try_move(c2, 60, 50, 61, 51), 1);

    // A detonating GBMB stays put.
    int g = put(70, 50, EL_GBMB);
    parts[g].life = 3;
    EXPECT_EQ(sim_try_move(g, 70, 50, 70, 51), 0);
    parts[g].life = 0;
    EXPECT_EQ(sim_try_move(g, 70, 50, 70, 51), 1);

    // A particle in an uncharged E-hole stays inside E-hole cells.
    set_wall(100, 100, WL_EHOLE);
    set_wall(104, 100, WL_EHOLE);
    int s = put(100, 100, EL_SAND);
    // Pixel (100, 104) is in the cell below, which has no wall, while (104, 100) is in the
    // neighbouring E-hole cell.
    EXPECT_EQ(sim_try_move(s, 100, 100, 100, 104), 0);
    EXPECT_EQ(sim_try_move(s, 100, 100, 104, 100), 1);
    // A charge on the cell the sand stands in lifts the restriction, and the move refused before
    // is now allowed.
    elec_map[100 / 4][100 / 4] = 2;
    EXPECT_EQ(sim_try_move(s, 100, 100, 100, 104), 1);
}

TEST_F(MovementRulesTest, PhotonThroughBrassMetalAboutHalfTheTime)
{
    put(50, 50, EL_BMTL);
    int p = put(49, 50, EL_PHOT);
    int passed = 0;
    // sim_try_move decides the move and applies its side effects but leaves the mover on its
    // pixel, so the same move can be asked again and again. At even odds 1000 tries vary by about
    // 16 around 500, and the limits of 430 and 570 lie more than four times that away.
    for (int k = 0; k < 1000; k++)
        passed += sim_try_move(p, 49, 50, 50, 50);
    EXPECT_GT(passed, 430);
    EXPECT_LT(passed, 570);

    // Inside the metal it always passes.
    put(60, 50, EL_BMTL);
    put(61, 50, EL_BMTL);
    // The photon shares its starting pixel with BMTL, since it is kept in energy_map. Being in the
    // metal already is what removes the chance of a refusal.
    int q = put(60, 50, EL_PHOT);
    for (int k = 0; k < 50; k++)
        ASSERT_EQ(sim_try_move(q, 60, 50, 61, 50), 1);
}

TEST_F(MovementRulesTest, BlockedPhotonExchangesHeat)
{
    int coal = put(50, 50, EL_COAL);
    parts[coal].temp = 300.0f;
    int p = put(49, 50, EL_PHOT);
    parts[p].temp = 1200.0f;
    EXPECT_EQ(sim_try_move(p, 49, 50, 50, 50), 0);
    // Coal takes over the photon's temperature outright, 1200 and not the mean of 750, and the
    // photon loses nothing.
    EXPECT_FLOAT_EQ(parts[coal].temp, 1200.0f);
    EXPECT_FLOAT_EQ(parts[p].temp, 1200.0f);

    int stne = put(60, 50, EL_STNE);
    parts[stne].temp = 300.0f;
    int q = put(59, 50, EL_PHOT);
    parts[q].temp = 1000.0f;
    EXPECT_EQ(sim_try_move(q, 59, 50, 60, 50), 0);
    // Other solids share the heat evenly: (300 + 1000) / 2 = 650 for both sides.
    EXPECT_FLOAT_EQ(parts[stne].temp, 650.0f);
    EXPECT_FLOAT_EQ(parts[q].temp, 650.0f);

    // An HSWC that is off takes nothing.
    int h = put(70, 50, EL_HSWC);
    parts[h].temp = 300.0f;
    int r = put(69, 50, EL_PHOT);
    EXPECT_EQ(sim_try_move(r, 69, 50, 70, 50), 0);
    EXPECT_FLOAT_EQ(parts[h].temp, 300.0f);
}

TEST_F(MovementRulesTest, BlockedElectronMarksAnIdleCloner)
{
    int c = put(50, 50, EL_CLNE);
    int e = put(49, 50, EL_ELEC);
    // The cloner has no ctype yet, so the electron that it blocks gives it one. The neutron that
    // hits it next must not replace that choice.
    EXPECT_EQ(sim_try_move(e, 49, 50, 50, 50), 0);
    EXPECT_EQ(parts[c].ctype, EL_ELEC);
    int n = put(49, 51, EL_NEUT);
    EXPECT_EQ(sim_try_move(n, 49, 51, 50, 50), 0);
    EXPECT_EQ(parts[c].ctype, EL_ELEC); // already set
}

TEST_F(MovementRulesTest, EnergyParticleIsStoredInPortalRowOfItsSide)
{
    int prti = put(50, 50, EL_PRTI);
    int p = put(49, 50, EL_PHOT); // comes from the left: dx -1, dy 0, row 7
    parts[p].ctype = 0x1234;
    // A buffer on the record stays with the particle: the stored copy must
    // not point at it once the particle is removed.
    parts[p].frames = sim_alloc_frames(4);
    // The photon is moved into the store, so its live record is freed and its pixel in energy_map
    // cleared, yet the call returns 0 because it did not enter the portal's pixel.
    EXPECT_EQ(sim_try_move(p, 49, 50, 50, 50), 0);
    EXPECT_EQ(parts[p].type, 0);
    // This value is the first index of portal_store; the side of entry is the second, and the
    // first free slot the third.
    EXPECT_EQ(parts[prti].tmp, 3);
    const particle &s = portal_store[3][7][0];
    EXPECT_EQ(s.type, EL_PHOT);
    EXPECT_EQ(s.ctype, 0x1234);
    EXPECT_TRUE(s.frames == NULL);
    EXPECT_EQ(energy_map[50][49], 0);

    int q = put(51, 49, EL_ELEC); // upper right: dx 1, dy -1, row 2
    EXPECT_EQ(sim_try_move(q, 51, 49, 50, 50), 0);
    EXPECT_EQ(portal_store[3][2][0].type, EL_ELEC);

    // A full row leaves the particle where it is.
    for (int k = 0; k < portal_slots; k++)
        portal_store[3][7][k].type = EL_PHOT;
    int r = put(49, 50, EL_PHOT);
    EXPECT_EQ(sim_try_move(r, 49, 50, 50, 50), 0);
    EXPECT_EQ(parts[r].type, EL_PHOT);
}

TEST_F(MovementRulesTest, PhotonThroughInvisibleBarrierAndPinv)
{
    put(50, 50, EL_INVS);
    set_pressure(50, 50, 4.5f);
    int p = put(49, 50, EL_PHOT);
    EXPECT_EQ(sim_try_move(p, 49, 50, 50, 50), 1);
    EXPECT_EQ(parts[p].type, EL_PHOT);
    set_pressure(50, 50, 3.0f);
    // At pressure 3.0 the barrier is closed to water, but a photon still gets in and is turned
    // into a neutron. Its colour bits are cleared with the change.
    parts[p].ctype = 0x3FFFFFFF;
    EXPECT_EQ(sim_try_move(p, 49, 50, 50, 50), 1);
    EXPECT_EQ(parts[p].type, EL_NEUT);
    EXPECT_EQ(parts[p].ctype, 0);
    // The photon has not moved yet, so its old pixel must carry the new type at once; a word still
    // naming PHOT would disagree with the record.
    EXPECT_EQ(energy_map[50][49], map_word(p, EL_NEUT));

    int pinv = put(60, 50, EL_PINV);
    int q = put(59, 50, EL_PHOT);
    // A life of 3 already lets the photon through unchanged. At 0 the PINV turns it into an
    // electron, as the closed INVS turns it into a neutron.
    parts[pinv].life = 3;
    EXPECT_EQ(sim_try_move(q, 59, 50, 60, 50), 1);
    EXPECT_EQ(parts[q].type, EL_PHOT);
    parts[pinv].life = 0;
    EXPECT_EQ(sim_try_move(q, 59, 50, 60, 50), 1);
    EXPECT_EQ(parts[q].type, EL_ELEC);
    EXPECT_EQ(parts[q].ctype, 0);
}

TEST_F(MovementRulesTest, FilterSetsPhotonWavelengths)
{
    int f = put(50, 50, EL_FILT);
    parts[f].temp = 273.0f + 400.0f; // band 0x1F << 10
    const int band = 0x1F << 10;
    // Mode 0 replaces the colour with the filter's band, 1 keeps only the bits shared with it, 2
    // adds the band and 3 takes it away; 7 changes nothing. In mode 1 a colour of 0x1F has no bit
    // in common with 0x1F << 10, so 0 is left.
    struct row {
        int mode, before, after;
    };
    const row rows[] = {
        {0, 0x3FFFFFFF, band},         {1, 0x3FFFFFFF, band},
        {1, 0x1F, 0},                  {2, 0x1F, 0x1F | band},
        {3, 0x3FFFFFFF, 0x3FFFFFFF & ~band}, {7, 0x1F, 0x1F},
    };
    int p = put(49, 50, EL_PHOT);
    for (const row &r : rows) {
        parts[f].tmp = r.mode;
        parts[p].ctype = r.before;
        EXPECT_EQ(sim_try_move(p, 49, 50, 50, 50), 1);
        EXPECT_EQ(parts[p].ctype, r.after) << "mode " << r.mode;
    }
    // The filter is still in mode 7, which left the photon's colour alone, yet BIZR receives the
    // plain band.
    int b = put(51, 50, EL_BIZR);
    EXPECT_EQ(sim_try_move(b, 51, 50, 50, 50), 1);
    EXPECT_EQ(parts[b].ctype, band);
}

// Repeats a photon's entry into GLOW until GLOW makes a second photon.
TEST_F(MovementRulesTest, GlowPhotonTakesItsSlotOffTheFreeList)
{
    for (int x = 45; x <= 55; x++)
        for (int y = 45; y <= 55; y++)
            put(x, y, EL_GLOW);
    int glow = map_index(particle_map[50][50]);
    // The photon starts inside the GLOW block and shares its pixel with a GLOW, whose temperature
    // later gives the new photon its colour.
    int p = put(49, 50, EL_PHOT);
    parts[p].vx = 1.0f;
    parts[p].vy = 0.0f;
    int made = -1;
    for (int k = 0; k < 2000 && made < 0; k++) {
        // The head of the free list is noted before each try because a new photon must take that
        // slot. Finding a PHOT there afterwards is how the test learns that one was made.
        int head = free_head;
        // Each try meets GLOW in the same state, so the 120 checked below can only come from the
        // try that made the photon.
        parts[glow].life = 0;
        ASSERT_EQ(sim_try_move(p, 49, 50, 50, 50), 1);
        if (parts[head].type == EL_PHOT)
            made = head;
    }
    ASSERT_GE(made, 0);
    EXPECT_EQ(parts[glow].life, 120);
    // The list must have moved on. If its head still named this slot, the next creation would
    // overwrite the living photon.
    EXPECT_NE(free_head, made);
    EXPECT_EQ(parts[made].life, 680);
    EXPECT_FLOAT_EQ(parts[made].vx, 1.0f);
    EXPECT_FLOAT_EQ(parts[made].x, 49.0f);
    int px = sim_round(parts[made].x), py = sim_round(parts[made].y);
    EXPECT_EQ(energy_map[py][px], map_word(made, EL_PHOT));
    // The colour is a five-bit band shifted by a quarter of the degrees above 273, rounded down. A
    // GLOW at 293 would give 20 * 0.25 = 5, and so 0x1F << 5 = 0x3E0.
    int k = (int)((parts[map_index(particle_map[py][px])].temp - 273.0f) * 0.25f);
    EXPECT_EQ(parts[made].ctype, 0x1F << k);
    // Loops over the particles stop at last_index, so a photon in a higher slot would be skipped.
    EXPECT_GE(last_index, made);

    // The next creation takes another slot and leaves the new photon alone.
    int next = sim_create_particle(create_normal, 200, 200, EL_DUST);
    EXPECT_NE(next, made);
    EXPECT_EQ(parts[made].type, EL_PHOT);
}

TEST_F(MovementRulesTest, FastNeutronInsideGlassMakesPhoton)
{
    put(50, 50, EL_GLAS);
    put(51, 50, EL_GLAS);
    int g = map_index(particle_map[50][50]);
    parts[g].temp = 500.0f;
    int n = put(50, 50, EL_NEUT);
    parts[n].vx = 1.5f;
    parts[n].vy = 0.0f;
    int made = -1;
    for (int k = 0; k < 500 && made < 0; k++) {
        int head = free_head;
        // Both ends of the move are GLAS. The temperature of 500 is set on the glass that the
        // neutron leaves, and it is this glass that the photon must copy.
        ASSERT_EQ(sim_try_move(n, 50, 50, 51, 50), 1);
        if (parts[head].type == EL_PHOT)
            made = head;
    }
    ASSERT_GE(made, 0);
    EXPECT_NE(free_head, made);
    EXPECT_EQ(parts[made].ctype, 0xF80);
    EXPECT_EQ(parts[made].life, 680);
    EXPECT_FLOAT_EQ(parts[made].temp, 500.0f);
    // The photon's speed is set to a fixed size and does not follow the neutron's 1.5.
    EXPECT_NEAR(hypotf(parts[made].vx, parts[made].vy), 1.269f, 1e-4f);
    // The neutron still stands on this pixel, since sim_try_move does not move it, but the newer
    // photon takes over the map word.
    EXPECT_EQ(energy_map[50][50], map_word(made, EL_PHOT));

    // A slow neutron makes none.
    parts[n].vx = 1.0f;
    int before = live_count(EL_PHOT);
    for (int k = 0; k < 200; k++)
        sim_try_move(n, 50, 50, 51, 50);
    EXPECT_EQ(live_count(EL_PHOT), before);
}

TEST_F(MovementRulesTest, MovingSpongeDragsTheLineBehindIt)
{
    int s = put(50, 50, EL_SPNG);
    parts[s].vx = 2.7f; // moving right: drags what lies to its left
    int a = put(49, 50, EL_WATR);
    int b = put(48, 50, EL_SAND);
    int c = put(46, 50, EL_SAND); // after a gap: not dragged
    EXPECT_EQ(sim_try_move(s, 50, 50, 51, 50), 1);
    // The line is shifted by the whole part of the sponge's speed: 2.7 gives 2 pixels, so 49
    // becomes 51 and 48 becomes 50. The empty pixel at 47 ends the line before it reaches 46.
    EXPECT_FLOAT_EQ(parts[a].x, 51.0f);
    EXPECT_FLOAT_EQ(parts[b].x, 50.0f);
    EXPECT_FLOAT_EQ(parts[c].x, 46.0f);

    int s2 = put(80, 50, EL_SPNG);
    parts[s2].vx = 2.0f;
    put(79, 50, EL_DMND); // indestructible: the line stops at once
    int d = put(78, 50, EL_SAND);
    EXPECT_EQ(sim_try_move(s2, 80, 50, 81, 50), 1);
    EXPECT_FLOAT_EQ(parts[d].x, 78.0f);
}

// The open-move entry must leave exactly the state sim_do_move leaves, for
// every kind of move the table lets in: plain swaps and passes, absorbers,
// the refusals of the swap rules, the sponge's drag, the filter's colour and
// a map word whose record has been freed.
TEST_F(MovementRulesTest, OpenMoveEndsAsTheFullRules)
{
    struct scene {
        const char *name;
        int mover, occupant;
        // Optional last change to the scene, called with the slots of mover and occupant once both
        // exist. The occupant's slot is -1 when the scene has none.
        void (*extra)(int mover, int occupant);
    };
    static const scene scenes[] = {
        {"water into oil", EL_WATR, EL_OIL, NULL},
        {"dust into the empty pixel", EL_DUST, 0, NULL},
        {"sand into a black hole", EL_SAND, EL_BHOL, NULL},
        {"sand into vacuum", EL_SAND, EL_VACU, NULL},
        {"anti-air into a white hole", EL_ANAR, EL_WHOL, NULL},
        {"anti-air into a vent", EL_ANAR, EL_VENT, NULL},
        {"bizarre liquid through a filter", EL_BIZR, EL_FILT,
         [](int, int o) { parts[o].temp = 500.0f; }},
        {"concrete onto water above concrete", EL_CNCT, EL_WATR,
         [](int, int) { sim_create_particle(create_unchecked, 47, 48, EL_CNCT); }},
        {"detonating gravity bomb", EL_GBMB, EL_GAS, [](int m, int) { parts[m].life = 3; }},
        {"moving sponge dragging its line", EL_SPNG, EL_GAS,
         [](int m, int) {
             parts[m].vx = 1.0f;
             parts[m].vy = 1.0f;
             sim_create_particle(create_unchecked, 46, 46, EL_SAND);
         }},
        {"sand leaving an uncharged E-hole", EL_SAND, EL_WATR,
         [](int, int) { wall_map[47 / cell_size][47 / cell_size] = WL_EHOLE; }},
        {"sand onto a freed record", EL_SAND, EL_WATR, [](int, int o) { parts[o].type = 0; }},
    };
    // Results of the first run, kept for the comparison. They are static because two copies of the
    // whole map would take a great deal of stack.
    static particle first[64];
    static int32_t first_map[grid_height][grid_width], first_energy[grid_height][grid_width];
    for (const scene &sc : scenes) {
        SCOPED_TRACE(sc.name);
        ASSERT_FALSE(elem_has(sc.mover, prop_energy));
        int r[2], next_rand[2], head[2];
        // Run 0 goes through sim_do_move and run 1 through sim_do_open_move. Both start from SetUp
        // with the same seed and create their particles in the same order, so a difference can
        // only come from the entry used.
        for (int run = 0; run < 2; run++) {
            SetUp();
            int m = put(47, 47, sc.mover);
            parts[m].temp = 400.0f;
            int o = sc.occupant ? put(48, 48, sc.occupant) : -1;
            if (sc.extra)
                sc.extra(m, o);
            int32_t w = particle_map[48][48];
            // The type is read from the record and not from the map word. In the freed-record
            // scene the word is still set while this is 0, and the open move is given both.
            int u = w ? parts[map_index(w)].type : 0;
            // The open move skips the evaluation, so the caller must know the outcome already: the
            // table has to say swap or pass, and the target cell must have no wall. In the E-hole
            // scene the wall is in cell 47 / 4 = 11 and the target in 48 / 4 = 12.
            ASSERT_TRUE(move_table[sc.mover][u] == move_swap || move_table[sc.mover][u] == move_pass);
            ASSERT_EQ(wall_map[48 / cell_size][48 / cell_size], 0);
            // Only 64 records are saved and compared, so a particle in a higher slot could differ
            // unnoticed.
            ASSERT_LT(last_index, 64);
            // Position (48.2, 47.9) rounds to pixel (48, 48), which sim_do_move works out for
            // itself and the open move is told.
            if (run == 0)
                r[0] = sim_do_move(m, 47, 47, 48.2f, 47.9f);
            else
                r[1] = sim_do_open_move(m, 47, 47, 48.2f, 47.9f, 48, 48, w, u);
            // The next random number is equal only if both entries drew equally often. A spare
            // draw would alter what later particles do even where the maps agree.
            next_rand[run] = rand();
            head[run] = free_head;
            if (run == 0) {
                memcpy(first, parts, sizeof(first));
                memcpy(first_map, particle_map, sizeof(first_map));
                memcpy(first_energy, energy_map, sizeof(first_energy));
            }
        }
        EXPECT_EQ(r[1], r[0]);
        EXPECT_EQ(next_rand[1], next_rand[0]);
        EXPECT_EQ(head[1], head[0]);
        // A byte comparison asks for identical floats, not merely close ones. The live arrays
        // still hold the result of run 1 here.
        EXPECT_EQ(memcmp(parts, first, sizeof(first)), 0);
        EXPECT_EQ(memcmp(particle_map, first_map, sizeof(first_map)), 0);
        EXPECT_EQ(memcmp(energy_map, first_energy, sizeof(first_energy)), 0);
    }
}

TEST_F(MovementRulesTest, EdgeLoopWrapsOrTheParticleIsRemoved)
{
    edgeloop = 1;
    int i = put(5, 100, EL_DUST);
    EXPECT_EQ(sim_do_move(i, 5, 100, 3.2f, 100.0f), 1);
    // The live area is 604 columns wide, from 4 to 607, so 3.2 becomes 3.2 + 604 = 607.2. It has
    // 376 rows, which turns 380 into 4 further down.
    EXPECT_NEAR(parts[i].x, 607.2f, 1e-3f);
    EXPECT_EQ(particle_map[100][607], map_word(i, EL_DUST));
    EXPECT_EQ(particle_map[100][5], 0);

    int j = put(100, 378, EL_DUST);
    EXPECT_EQ(sim_do_move(j, 100, 378, 100.0f, 380.0f), 1);
    EXPECT_NEAR(parts[j].y, 4.0f, 1e-3f);

    edgeloop = 0;
    int k = put(5, 200, EL_DUST);
    // The result -1 tells the caller that the particle was removed at the edge and its slot is
    // free, unlike 0, where the move was merely refused.
    EXPECT_EQ(sim_do_move(k, 5, 200, 3.2f, 200.0f), -1);
    EXPECT_EQ(parts[k].type, 0);
    EXPECT_EQ(particle_map[200][5], 0);

    // A removed particle does not move.
    EXPECT_EQ(sim_do_move(k, 5, 200, 6.0f, 200.0f), 0);
}

TEST_F(MovementRulesTest, LevelLiquidMovesToALowerSurface)
{
    // A column at x 100 from row 300 down to a pool at row 350, x 100..150.
    for (int y = 300; y <= 350; y++)
        put(100, y, EL_WATR);
    for (int x = 101; x <= 150; x++)
        put(x, 350, EL_WATR);
    int i = map_index(particle_map[300][100]);
    // The arguments are the pixel, the particle's slot, the row that a new place must lie below,
    // and the tmp2 mark of the body. A result of 0 means that the particle was moved, and 1 that
    // no lower surface was found.
    EXPECT_EQ(sim_level_liquid(100, 300, i, 300, parts[i].tmp2), 0);
    EXPECT_FLOAT_EQ(parts[i].x, 101.0f);
    EXPECT_FLOAT_EQ(parts[i].y, 349.0f);
    EXPECT_EQ(particle_map[349][101], map_word(i, EL_WATR));
    EXPECT_EQ(particle_map[300][100], 0);

    // The next search of the body passes the flipped mark; going down the
    // column it meets the row-349 span (now 100..101) first and stops above it.
    int j = map_index(particle_map[301][100]);
    // The first search flipped tmp2 from 0 to 1 on the water it visited. The next search passes 1,
    // as the mark of water it has not visited yet.
    EXPECT_EQ(parts[j].tmp2, 1);
    EXPECT_EQ(sim_level_liquid(100, 301, j, 301, 1), 0);
    EXPECT_FLOAT_EQ(parts[j].x, 101.0f);
    EXPECT_FLOAT_EQ(parts[j].y, 348.0f);

    // A flat pool has nowhere lower to go.
    int k = map_index(particle_map[350][120]);
    EXPECT_EQ(sim_level_liquid(120, 350, k, 350, parts[k].tmp2), 1);
    // The slot passed is a real one, but the search starts from the pixel, and with no liquid
    // there it ends at once.
    EXPECT_EQ(sim_level_liquid(120, 10, k, 10, 0), 1); // empty pixel
}

// A serpentine one pixel wide through the whole live area: about 110 000 row
// spans deep, far beyond what a recursive search could hold on the stack.
TEST_F(MovementRulesTest, LevelLiquidSearchesAHugeWindingBody)
{
    for (int x = 4; x <= 606; x++) {
        bool wall = x % 2 == 1;
        // Water fills the even columns and the odd ones are walls with one opening. For x = 5, 5 /
        // 2 = 2 is even and the opening is at the bottom; for x = 7 it is at the top. The water
        // thus runs down column 4, up column 6 and down column 8.
        int gap = (x / 2) % 2 == 0 ? 379 : 4; // alternate bottom and top openings
        for (int y = 4; y <= 379; y++) {
            if (!wall)
                put(x, y, EL_WATR);
            else if (y != gap)
                put(x, y, EL_DMND);
            else
                put(x, y, EL_WATR);
        }
    }
    int i = map_index(particle_map[4][4]);
    // The body's surface is nowhere lower than the starting row 4, so the search must go through
    // the whole winding before it can answer 1. The flipped marks in each water column prove that
    // it got there.
    EXPECT_EQ(sim_level_liquid(4, 4, i, 4, 0), 1);
    for (int x = 4; x <= 606; x += 2)
        ASSERT_EQ(parts[map_index(particle_map[200][x])].tmp2, 1) << "column " << x;

    // Open the far end below the start row: the search now ends there.
    int far = 606;
    // Column 606 is joined to the rest at the bottom, so removing its top six pixels does not cut
    // it off. Its surface drops to row 10, and row 9 is the place directly above it.
    for (int y = 4; y <= 9; y++)
        sim_kill_particle(map_index(particle_map[y][far]));
    // The mark is 1 because the first search left the body flipped. The particle from (4, 5)
    // travels the whole winding and fills (606, 9).
    EXPECT_EQ(sim_level_liquid(4, 5, map_index(particle_map[5][4]), 4, 1), 0);
    EXPECT_EQ(map_elem(particle_map[9][far]), EL_WATR);
}

} // namespace
