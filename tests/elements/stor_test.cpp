// STOR: what it takes, what it refuses, how a PSCN spark lets it out.
#include "tests/elements/device_fixture.h"

#include "elements/stickman.h"

namespace {

// Drives stor_update and stor_release directly on a store placed at (100, 100) and reads the
// result from the particle table. The stored particle lives in the store's own fields: tmp holds
// its element, 0 when empty, tmp2 its life, temp its temperature, and aux0 and aux1 its tmp and
// ctype. Taking a neighbour fills them; a PSCN spark or a direct stor_release turns them back into
// a particle.
typedef DeviceTest StorTest;

TEST_F(StorTest, TakesOnlyItsElementAndReleasesItOnAPscnSpark)
{
    int s = place(100, 100, EL_STOR);
    parts[s].ctype = EL_WATR;
    int w = place(101, 100, EL_WATR);
    parts[w].temp = 350.0f;
    parts[w].life = 12;
    parts[w].tmp = 3;
    parts[w].ctype = 44;
    int sand = place(99, 100, EL_SAND);
    run(stor_update, s);
    EXPECT_EQ(parts[s].tmp, EL_WATR);
    EXPECT_EQ(parts[w].type, 0) << "the water is inside";
    EXPECT_EQ(parts[sand].type, EL_SAND);
    EXPECT_FLOAT_EQ(parts[s].temp, 350.0f);
    EXPECT_EQ(parts[s].tmp2, 12);

    // Two pixels away on the diagonal, so the search for a spark has to reach further than the
    // adjacent pixels.
    spark(102, 102, EL_PSCN, 3);
    run(stor_update, s);
    EXPECT_EQ(parts[s].tmp, 0);
    EXPECT_EQ(parts[s].life, 10);
    ASSERT_EQ(elem_at(100, 101), EL_WATR) << "released one row below";
    const particle &out = at(100, 101);
    EXPECT_FLOAT_EQ(out.temp, 350.0f);
    EXPECT_EQ(out.life, 12);
    EXPECT_EQ(out.tmp, 3);
    EXPECT_EQ(out.ctype, 44);
}

TEST_F(StorTest, NeverTakesSolidsOrAnotherStore)
{
    const int neighbours[] = {EL_GLAS, EL_METL, EL_STOR, EL_DMND};
    for (int n : neighbours) {
        sim_reset();
        int s = place(100, 100, EL_STOR);
        int j = place(101, 101, n);
        run(stor_update, s);
        EXPECT_EQ(parts[s].tmp, 0) << n;
        EXPECT_EQ(parts[j].type, n);
    }
}

TEST_F(StorTest, RestsTenFramesAfterARelease)
{
    int s = place(100, 100, EL_STOR);
    parts[s].life = 10;
    place(101, 100, EL_WATR);
    // Nine calls must leave the water outside and the tenth must take it, so the countdown ends
    // and the store accepts within the same call.
    for (int k = 0; k < 9; k++) {
        run(stor_update, s);
        EXPECT_EQ(parts[s].tmp, 0) << k;
    }
    run(stor_update, s);
    EXPECT_EQ(parts[s].tmp, EL_WATR) << "ready again once the countdown ends";
}

TEST_F(StorTest, ReleaseOrderAndAFullNeighbourhood)
{
    const struct {
        int blocked; // pixels filled with STNE before the release
        int x, y;    // where the particle comes out
    } cases[] = {{0, 100, 101}, {1, 101, 101}, {2, 99, 101}, {3, 101, 100}, {4, 99, 100}};
    // The first four outlets in the order they are tried. With two blocked, (100, 101) and (101,
    // 101) are full and the drop comes out at (99, 101).
    const int fill[][2] = {{100, 101}, {101, 101}, {99, 101}, {101, 100}};
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_STOR);
        parts[s].tmp = EL_WATR;
        for (int k = 0; k < c.blocked; k++)
            place(fill[k][0], fill[k][1], EL_STNE);
        stor_release(s, 100, 100);
        EXPECT_EQ(elem_at(c.x, c.y), EL_WATR) << c.blocked;
        EXPECT_EQ(parts[s].tmp, 0);
    }

    sim_reset();
    int s = place(100, 100, EL_STOR);
    parts[s].tmp = EL_WATR;
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (dx || dy)
                place(100 + dx, 100 + dy, EL_STNE);
    stor_release(s, 100, 100);
    // tmp may be cleared only after a particle was really created, or the content would be lost.
    EXPECT_EQ(parts[s].tmp, EL_WATR) << "kept when no pixel takes it";
    EXPECT_EQ(count(EL_WATR), 0);
}

TEST_F(StorTest, StoredValuesFromOutsideAreCheckedBeforeUse)
{
    // A save or a script may leave any element number and any float here.
    const int elements[] = {181, 300, -5};
    for (int t : elements) {
        sim_reset();
        int s = place(100, 100, EL_STOR);
        parts[s].tmp = t;
        stor_release(s, 100, 100);
        // Nothing may be created: each slot is either empty or the store, so the two counts add up
        // to max_parts.
        EXPECT_EQ(count(0) + count(EL_STOR), max_parts) << t;
    }
    sim_reset();
    int s = place(100, 100, EL_STOR);
    parts[s].tmp = EL_WATR;
    // Neither float fits an int, and converting such a value directly is undefined in C++. Only
    // the sign of the result is checked.
    parts[s].aux0 = 1e30f;
    parts[s].aux1 = -1e30f;
    stor_release(s, 100, 100);
    ASSERT_EQ(elem_at(100, 101), EL_WATR);
    EXPECT_GT(at(100, 101).tmp, 0);
    EXPECT_LT(at(100, 101).ctype, 0);
}

TEST_F(StorTest, ReleasedFighterKeepsItsOwnRecord)
{
    int s = place(100, 100, EL_STOR);
    parts[s].tmp = EL_FIGH;
    parts[s].aux0 = 57.0f; // the record it had when stored
    stor_release(s, 100, 100);
    int f = -1;
    for (int k = 0; k < max_parts; k++)
        if (parts[k].type == EL_FIGH)
            f = k;
    ASSERT_GE(f, 0);
    // The low byte of tmp is the index into figh_figures.
    int record = parts[f].tmp & 0xFF;
    EXPECT_NE(record, 57);
    EXPECT_EQ(figh_figures[record].present, 1);
}

} // namespace
