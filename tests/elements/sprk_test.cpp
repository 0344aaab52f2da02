// SPRK: the conduction rules between pairs of elements, the spark's return
// to its element, and the per-element effects (arcs, plasma, electrolysis,
// lightning, long range).
#include "tests/elements/electricity_fixture.h"

#include "elements/pipe.h"

#include <vector>

namespace {

// Puts sparks beside other elements and checks what sprk_update leaves behind. Most tests are
// tables: each row starts from sim_reset, builds one spark with a chosen element and life, sets up
// its neighbours, makes one call through run and compares type, life, ctype and tmp. The tests
// that call step let whole frames pass, so that a charge can travel along a wire and the pixels
// behind it can recover. A particle keeps its index when it turns into a spark or back, so the
// index from place or spark still finds it after the update, but not after the next sim_reset.
typedef ElectricityTest SprkTest;

// A battery drives a 40-pixel METL wire into a PSCN beside an NSCN and a bar
// of LCRY, stepped frame by frame through the whole pass.
TEST_F(SprkTest, BatteryCircuitRunsToTheEndAndLightsTheCrystal)
{
    // The battery at 100 touches the wire's first pixel at 101. The wire ends at 140, which is 40
    // pixels, and the two semiconductors follow at 141 and 142.
    const int y = 100, first = 101, last = 140;
    place(100, y, EL_BTRY);
    for (int x = first; x <= last; x++)
        place(x, y, EL_METL);
    place(141, y, EL_PSCN);
    place(142, y, EL_NSCN);
    // Made from the far end, so that the change spreads one pixel a frame.
    const int bar = 8;
    // k = 7 is the pixel at y 108 and is placed first; k = 0 at y 101 is placed last. That top
    // pixel is diagonal to the PSCN at 141, whose spark switches the bar on.
    for (int k = bar - 1; k >= 0; k--)
        place(140, y + 1 + k, EL_LCRY);
    step();

    // was_spark is indexed by x itself, hence last + 1 entries with the first 101 unused. on_frame
    // holds the frame in which a bar pixel was first seen on, and -1 until then.
    std::vector<int> was_spark(last + 1, 0), on_frame(bar, -1);
    int pscn_sparked = 0, nscn_sparked = 0, returns = 0;
    for (int f = 1; f <= 120; f++) {
        step();
        for (int x = first; x <= last; x++) {
            const particle &p = at(x, y);
            // Catches the one frame in which a pixel has just stopped being a spark. Life has to
            // be read here, before later frames count the refractory time down from 4.
            if (was_spark[x] && p.type != EL_SPRK) {
                EXPECT_EQ(p.type, EL_METL) << "x " << x << " frame " << f;
                EXPECT_EQ(p.life, 4) << "x " << x << " frame " << f;
                returns++;
            }
            was_spark[x] = p.type == EL_SPRK;
            // While the spark is live, ctype holds the element it will return to, so a wire pixel
            // must carry METL in it all along.
            if (p.type == EL_SPRK) {
                EXPECT_EQ(p.ctype, EL_METL);
            }
        }
        // The sparks last only a few frames, so the flags gather a sighting from any of the 120
        // frames instead of looking at the end state.
        pscn_sparked |= elem_at(141, y) == EL_SPRK && at(141, y).ctype == EL_PSCN;
        nscn_sparked |= elem_at(142, y) == EL_SPRK && at(142, y).ctype == EL_NSCN;
        for (int k = 0; k < bar; k++)
            if (on_frame[k] < 0 && at(140, y + 1 + k).tmp == 3)
                on_frame[k] = f;
    }
    EXPECT_TRUE(pscn_sparked);
    EXPECT_TRUE(nscn_sparked);
    // 140 - 101 + 1 = 40 returns would be one for each wire pixel. There is no upper bound,
    // because the battery can send more than one charge in 120 frames.
    EXPECT_GE(returns, last - first + 1);
    for (int k = 0; k < bar; k++) {
        ASSERT_GT(on_frame[k], 0) << k;
        EXPECT_EQ(at(140, y + 1 + k).life, 10);
        // Strictly later than the pixel above it: the change moves down the bar one pixel at a
        // time, and two pixels must not switch on in the same frame.
        if (k > 0) {
            EXPECT_GT(on_frame[k], on_frame[k - 1]) << k;
        }
    }
}

// One spark beside a neighbour, with an optional pixel between: is the
// neighbour sparked by one update?
TEST_F(SprkTest, ConductionPairs)
{
    // With between at 0 the receiver touches the spark at x 101. The text in what only names the
    // row when a check fails. Rows that differ in one value belong together, such as the METL to
    // WATR rows at life 3, 2 and 1, which show that water takes the charge only from life 2 down.
    const struct {
        const char *what;
        int sender, life;
        float sender_temp;
        int between; // element at x + 1 when the receiver stands at x + 2
        int receiver;
        float receiver_temp;
        int sparked;
    } cases[] = {
        {"PSCN to NSCN", EL_PSCN, 3, 295.15f, 0, EL_NSCN, 295.15f, 1},
        {"NSCN to PSCN", EL_NSCN, 3, 295.15f, 0, EL_PSCN, 295.15f, 0},
        {"PSCN over INSL", EL_PSCN, 3, 295.15f, EL_INSL, EL_PSCN, 295.15f, 0},
        {"PSCN over a METL gap", EL_PSCN, 3, 295.15f, EL_METL, EL_PSCN, 295.15f, 1},
        {"PSCN to cold NTCT", EL_PSCN, 3, 295.15f, 0, EL_NTCT, 300.0f, 0},
        {"PSCN to hot NTCT", EL_PSCN, 3, 295.15f, 0, EL_NTCT, 380.0f, 1},
        {"PSCN to cold PTCT", EL_PSCN, 3, 295.15f, 0, EL_PTCT, 300.0f, 1},
        {"PSCN to hot PTCT", EL_PSCN, 3, 295.15f, 0, EL_PTCT, 380.0f, 0},
        {"cold NTCT to NSCN", EL_NTCT, 3, 300.0f, 0, EL_NSCN, 295.15f, 0},
        {"hot NTCT to NSCN", EL_NTCT, 3, 380.0f, 0, EL_NSCN, 295.15f, 1},
        {"METL to NTCT", EL_METL, 3, 295.15f, 0, EL_NTCT, 380.0f, 0},
        {"METL to WATR at life 3", EL_METL, 3, 295.15f, 0, EL_WATR, 295.15f, 0},
        {"METL to WATR at life 2", EL_METL, 2, 295.15f, 0, EL_WATR, 295.15f, 1},
        {"METL to WATR at life 1", EL_METL, 1, 295.15f, 0, EL_WATR, 295.15f, 1},
        {"METL at life 4", EL_METL, 4, 295.15f, 0, EL_METL, 295.15f, 0},
        {"INWR to METL", EL_INWR, 3, 295.15f, 0, EL_METL, 295.15f, 0},
        {"METL to INWR", EL_METL, 3, 295.15f, 0, EL_INWR, 295.15f, 0},
        {"NSCN to INWR", EL_NSCN, 3, 295.15f, 0, EL_INWR, 295.15f, 1},
        {"ETRD to TTAN", EL_ETRD, 3, 295.15f, 0, EL_TTAN, 295.15f, 0},
        {"ETRD to BMTL", EL_ETRD, 3, 295.15f, 0, EL_BMTL, 295.15f, 1},
        {"METL to warm QRTZ", EL_METL, 3, 295.15f, 0, EL_QRTZ, 295.15f, 0},
        {"METL to cold QRTZ", EL_METL, 3, 295.15f, 0, EL_QRTZ, 100.0f, 1},
        {"TTAN to cold QRTZ", EL_TTAN, 3, 295.15f, 0, EL_QRTZ, 100.0f, 0},
        {"METL to hot NBLE", EL_METL, 3, 295.15f, 0, EL_NBLE, 6000.0f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = spark(100, 100, c.sender, c.life);
        parts[s].temp = c.sender_temp;
        int rx = 101;
        if (c.between) {
            // Refractory, so that the pixel between is not sparked itself.
            parts[place(101, 100, c.between)].life = 1;
            // The receiver is now two pixels from the spark, which is still within reach: the METL
            // gap lets the charge over to it and the INSL gap stops it.
            rx = 102;
        }
        int n = place(rx, 100, c.receiver);
        parts[n].temp = c.receiver_temp;
        // A result of 0 says that the spark's particle still exists; 1 would mean that the update
        // removed it.
        EXPECT_EQ(run(sprk_update, s), 0) << c.what;
        EXPECT_EQ(parts[n].type == EL_SPRK, c.sparked) << c.what;
        if (c.sparked) {
            EXPECT_EQ(parts[n].ctype, c.receiver) << c.what;
            // A spark in water starts with life 6, in the other receivers of the table with life
            // 4.
            EXPECT_EQ(parts[n].life, c.receiver == EL_WATR ? 6 : 4) << c.what;
        }
    }
}

// Heating and conduction are separate effects of a METL spark. The METL at 600 gains 10 degrees,
// the one at 663 gains none, and the NTCT is brought to 473 without being sparked.
TEST_F(SprkTest, MetlHeatsSemiconductorsInsteadAndItselfUpTo663)
{
    int s = spark(100, 100, EL_METL, 3);
    int ntct = place(102, 102, EL_NTCT); // a corner: heated all the same
    int metl = place(101, 100, EL_METL);
    parts[metl].temp = 600.0f;
    int hot = place(100, 101, EL_METL);
    parts[hot].temp = 663.0f;
    run(sprk_update, s);
    EXPECT_EQ(parts[ntct].type, EL_NTCT);
    EXPECT_FLOAT_EQ(parts[ntct].temp, 473.0f);
    EXPECT_FLOAT_EQ(parts[metl].temp, 610.0f);
    EXPECT_FLOAT_EQ(parts[hot].temp, 663.0f);
    // Being too hot for more heating does not keep a pixel from conducting.
    EXPECT_EQ(parts[hot].type, EL_SPRK);
}

// The receiver is two pixels away on both axes, at dx 2 and dy -2. A METL spark does not reach
// that corner, a SWCH spark does.
TEST_F(SprkTest, CornersOnlyForSwitchSparks)
{
    const struct {
        int sender, sparked;
    } cases[] = {{EL_METL, 0}, {EL_SWCH, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int s = spark(100, 100, c.sender, 3);
        int n = place(102, 98, EL_METL);
        run(sprk_update, s);
        EXPECT_EQ(parts[n].type == EL_SPRK, c.sparked) << c.sender;
    }
}

TEST_F(SprkTest, SparkReturnsToItsElement)
{
    const struct {
        int ctype, tmp;
        int back, life, back_tmp;
        float temp; // 0: unchanged from 500
    } cases[] = {
        {EL_METL, 0, EL_METL, 4, 0, 0},       {EL_WATR, 0, EL_WATR, 64, 0, 295.15f},
        {EL_SLTW, 0, EL_SLTW, 54, 0, 295.15f}, {EL_PSCN, 0, EL_PSCN, 4, 0, 295.15f},
        {EL_SWCH, 0, EL_SWCH, 14, 0, 0},      {EL_ACTV, 0, EL_ACTV, 14, 0, 0},
        {EL_OTWR, 2, EL_OTWR, 4, 1, 0},       {EL_OTWR, 0, EL_BREL, 4, 0, 0},
        {0, 0, EL_METL, 4, 0, 0},             {200, 0, EL_METL, 4, 0, 0},
        {-5, 0, EL_METL, 4, 0, 0},            {EL_SPRK, 0, EL_SPRK, 4, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = spark(100, 100, EL_METL, 0);
        parts[i].ctype = c.ctype;
        parts[i].tmp = c.tmp;
        parts[i].temp = 500.0f;
        EXPECT_EQ(run(sprk_update, i), 0) << c.ctype;
        EXPECT_EQ(parts[i].type, c.back) << c.ctype;
        // The type is kept both in the particle and in the map, and the two have to change
        // together.
        EXPECT_EQ(elem_at(100, 100), c.back) << c.ctype;
        EXPECT_EQ(parts[i].ctype, 0) << c.ctype;
        EXPECT_EQ(parts[i].life, c.life) << c.ctype;
        EXPECT_EQ(parts[i].tmp, c.back_tmp) << c.ctype;
        EXPECT_FLOAT_EQ(parts[i].temp, c.temp ? c.temp : 500.0f) << c.ctype;
    }

    // A disabled element cannot come back.
    sim_reset();
    int i = spark(100, 100, EL_METL, 0);
    parts[i].ctype = EL_GOO;
    // The element table is global, so the flag goes back to 1 before the check; a 0 left behind
    // could change later tests.
    element_table[EL_GOO].enabled = 0;
    run(sprk_update, i);
    element_table[EL_GOO].enabled = 1;
    EXPECT_EQ(parts[i].type, EL_METL);

    // A spark of a spark removes itself once it is live.
    sim_reset();
    // Life 2 keeps this spark off the return path that the EL_SPRK row above takes. It is removed
    // instead: the update answers 1 and the map pixel is empty.
    i = spark(100, 100, EL_METL, 2);
    parts[i].ctype = EL_SPRK;
    EXPECT_EQ(run(sprk_update, i), 1);
    EXPECT_EQ(parts[i].type, 0);
    EXPECT_EQ(elem_at(100, 100), 0);
}

TEST_F(SprkTest, NoSparkOutlivesItsRefractoryTime)
{
    for (int x = 100; x < 110; x++)
        place(x, 100, EL_METL);
    place(100, 101, EL_WATR);
    // The pixel already holds METL, so the spark takes that particle over, and all ten pixels must
    // be METL again at the end.
    sim_create_particle(create_normal, 100, 100, EL_SPRK);
    // Water takes longest: a spark of life 6 and then a refractory life of 64 make about 70
    // frames, so 80 are enough for all to settle.
    step(80);
    EXPECT_EQ(count(EL_SPRK), 0);
    for (int x = 100; x < 110; x++)
        EXPECT_EQ(elem_at(x, 100), EL_METL) << x;
    EXPECT_EQ(elem_at(100, 101), EL_WATR);
}

// A PSCN spark switches a device on by setting life to 10, and an NSCN spark starts switching it
// off by setting 9. LCRY is told through tmp instead, 2 for on and 1 for off, and its life is left
// alone. A METL spark does not switch a PUMP.
TEST_F(SprkTest, SiliconSwitchesSwitchesAndDevices)
{
    const struct {
        int target, target_life, target_tmp, sender, life;
        int want_type, want_life, want_tmp;
    } cases[] = {
        {EL_SWCH, 0, 0, EL_PSCN, 3, EL_SWCH, 10, 0},
        {EL_SWCH, 10, 0, EL_NSCN, 3, EL_SWCH, 9, 0},
        {EL_SWCH, 0, 1, EL_PSCN, 3, EL_SWCH, 0, 1},   // a SWCH with tmp ignores sparks
        {EL_SWCH, 0, 0, EL_PSCN, 4, EL_SWCH, 0, 0},   // SWCH only from fresh sparks
        {EL_ACTV, 0, 0, EL_PSCN, 4, EL_ACTV, 10, 0},  // ACTV from any
        {EL_ACTV, 10, 0, EL_NSCN, 6, EL_ACTV, 9, 0},
        {EL_PUMP, 0, 0, EL_PSCN, 3, EL_PUMP, 10, 0},
        {EL_PUMP, 10, 0, EL_NSCN, 3, EL_PUMP, 9, 0},
        {EL_PUMP, 0, 0, EL_METL, 3, EL_PUMP, 0, 0},
        {EL_LCRY, 0, 0, EL_PSCN, 3, EL_LCRY, 0, 2},
        {EL_LCRY, 10, 3, EL_NSCN, 3, EL_LCRY, 10, 1},
    };
    for (const auto &c : cases) {
        sim_reset();
        int s = spark(100, 100, c.sender, c.life);
        int n = place(101, 101, c.target);
        parts[n].life = c.target_life;
        parts[n].tmp = c.target_tmp;
        run(sprk_update, s);
        EXPECT_EQ(parts[n].type, c.want_type) << c.target << " by " << c.sender;
        EXPECT_EQ(parts[n].life, c.want_life) << c.target << " by " << c.sender;
        EXPECT_EQ(parts[n].tmp, c.want_tmp) << c.target << " by " << c.sender;
    }

    // An NSCN spark turns a switch in its own spark back into an off switch.
    sim_reset();
    // The switch is two pixels away and is itself a live spark. It goes back to SWCH with life 9,
    // and ctype is cleared because there is no spark left to end.
    int s = spark(100, 100, EL_NSCN, 3);
    int w = spark(102, 100, EL_SWCH, 2);
    run(sprk_update, s);
    EXPECT_EQ(parts[w].type, EL_SWCH);
    EXPECT_EQ(parts[w].life, 9);
    EXPECT_EQ(parts[w].ctype, 0);

    // LCRY answers only adjacent sparks.
    sim_reset();
    s = spark(100, 100, EL_PSCN, 3);
    // Two pixels away, a distance at which the switch above was still reached.
    int far = place(102, 100, EL_LCRY);
    run(sprk_update, s);
    EXPECT_EQ(parts[far].tmp, 0);
}

TEST_F(SprkTest, SwitchConductsOnlyWhenOn)
{
    const struct {
        int life, passes;
    } cases[] = {{10, 1}, {0, 0}};
    for (const auto &c : cases) {
        sim_reset();
        place(100, 100, EL_METL);
        // The two switches put the second METL three pixels from the first, so the charge has to
        // travel through them. Life 10 is on and life 0 is off.
        for (int x = 101; x <= 102; x++)
            parts[place(x, 100, EL_SWCH)].life = c.life;
        int b = place(103, 100, EL_METL);
        sim_create_particle(create_normal, 100, 100, EL_SPRK);
        int reached = 0;
        for (int f = 0; f < 12; f++) {
            step();
            reached |= parts[b].type == EL_SPRK;
        }
        EXPECT_EQ(reached, c.passes) << c.life;
    }
}

// tmp2 is the range and tmp the group. The range is a square: the METL at dx 10, dy -10 is
// sparked, the one at dx 11 is not. Only COND is held to the group, so 7 sparks 7 but not 8, while
// the METL is sparked without being given a group.
TEST_F(SprkTest, CondReachesItsRangeAndOnlyItsOwnGroup)
{
    int s = spark(200, 200, EL_COND, 3);
    parts[s].tmp2 = 10;
    parts[s].tmp = 7;
    int corner = place(210, 190, EL_METL);
    int beyond = place(211, 200, EL_METL);
    int same = place(195, 195, EL_COND);
    parts[same].tmp = 7;
    int other = place(205, 205, EL_COND);
    parts[other].tmp = 8;
    run(sprk_update, s);
    EXPECT_EQ(parts[corner].type, EL_SPRK);
    EXPECT_EQ(parts[beyond].type, EL_METL);
    EXPECT_EQ(parts[same].type, EL_SPRK);
    EXPECT_EQ(parts[other].type, EL_COND);

    // A huge range is held to the grid; a negative one sparks nothing.
    const struct {
        // The largest int cannot be added to x 10 without overflow, so it tests the limit to the
        // grid. The smallest int is written as a subtraction because 2147483648 does not fit an
        // int.
        int tmp2, sparked;
    } ranges[] = {{2147483647, 1}, {-1, 0}, {-2147483647 - 1, 0}, {0, 0}};
    for (const auto &r : ranges) {
        sim_reset();
        s = spark(10, 200, EL_COND, 3);
        parts[s].tmp2 = r.tmp2;
        int near = place(11, 200, EL_METL);
        int far_end = place(600, 300, EL_METL);
        run(sprk_update, s);
        EXPECT_EQ(parts[near].type == EL_SPRK, r.sparked) << r.tmp2;
        EXPECT_EQ(parts[far_end].type == EL_SPRK, r.sparked) << r.tmp2;
    }
}

TEST_F(SprkTest, ElectrodeArcsToTheNearestIdleElectrode)
{
    const struct {
        int insl_at_midpoint, arcs;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto &c : cases) {
        sim_reset();
        // At life 1 the spark arcs. The electrodes stand 50 pixels apart, so their midpoint is x
        // 125, and INSL there is enough to prevent the arc and its plasma.
        int s = spark(100, 100, EL_ETRD, 1);
        int far = place(150, 100, EL_ETRD);
        if (c.insl_at_midpoint)
            place(125, 100, EL_INSL);
        run(sprk_update, s);
        if (c.arcs) {
            EXPECT_EQ(parts[s].type, EL_ETRD);
            EXPECT_EQ(parts[s].life, 20);
            EXPECT_EQ(parts[far].type, EL_SPRK);
            EXPECT_EQ(parts[far].ctype, EL_ETRD);
            // The struck electrode starts at life 9 and so has four steps to go until life 5,
            // where it hands the charge on as checked below.
            EXPECT_EQ(parts[far].life, 9);
            for (int x = 101; x < 150; x++)
                EXPECT_EQ(elem_at(x, 100), EL_PLSM) << x;
        } else {
            EXPECT_EQ(parts[s].type, EL_SPRK);
            EXPECT_EQ(parts[far].type, EL_ETRD);
            EXPECT_EQ(count(EL_PLSM), 0);
        }
    }

    // The far end of an arc hands its charge on at life 5 whatever the
    // neighbour's life, once.
    sim_reset();
    int s = spark(100, 100, EL_ETRD, 5);
    int a = place(101, 100, EL_METL);
    // A METL pixel with life left would refuse an ordinary spark. The charge goes to one neighbour
    // only, and the scan comes to x 99 before x 101.
    parts[a].life = 3;
    int b = place(99, 100, EL_METL);
    run(sprk_update, s);
    EXPECT_EQ(parts[s].type, EL_ETRD);
    EXPECT_EQ(parts[s].life, 20);
    EXPECT_EQ(parts[b].type, EL_SPRK); // first in scan order
    EXPECT_EQ(parts[a].type, EL_METL);
}

// The gas particle becomes the plasma in place, so the update returns 0 and ctype remembers NBLE.
// The plasma's life is drawn from 50 to 199, and the air cell gains a pressure of 1.
TEST_F(SprkTest, NobleGasIonisesAtTheEnd)
{
    int s = spark(100, 100, EL_NBLE, 1);
    EXPECT_EQ(run(sprk_update, s), 0);
    EXPECT_EQ(parts[s].type, EL_PLSM);
    EXPECT_EQ(parts[s].ctype, EL_NBLE);
    EXPECT_FLOAT_EQ(parts[s].temp, 3500.0f);
    EXPECT_GE(parts[s].life, 50);
    EXPECT_LT(parts[s].life, 200);
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 1.0f);
}

TEST_F(SprkTest, IronSplitsWaterNowAndThen)
{
    // At life 4 a spark is too fresh to conduct into water, as the pairs above show for METL, so
    // the eight pixels stay WATR until they are split.
    int s = spark(100, 100, EL_IRON, 4);
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (dx || dy)
                place(100 + dx, 100 + dy, EL_WATR);
    for (int k = 0; k < 200; k++)
        run(sprk_update, s);
    int gases = count(EL_OXYG) + count(EL_HYGN);
    EXPECT_GT(gases, 0);
    EXPECT_GT(count(EL_HYGN), 0);
    // Each split turns one water pixel into one gas pixel, so gases and remaining water still add
    // up to the eight placed.
    EXPECT_EQ(gases + count(EL_WATR), 8);
}

TEST_F(SprkTest, CoilThrowsLightningByItsSize)
{
    // A coil of 4 never throws; one of 100 throws now and then.
    int s = spark(300, 200, EL_TESC, 3);
    parts[s].tmp = 4;
    for (int k = 0; k < 3000; k++)
        run(sprk_update, s);
    EXPECT_EQ(count(EL_LIGH), 0);

    sim_reset();
    s = spark(300, 200, EL_TESC, 100);
    parts[s].tmp = 1000; // held to 300
    parts[s].temp = 1000.0f;
    int made = -1;
    // Throwing is a matter of chance, so the call is repeated. The loop stops at the first bolt,
    // before anything can change the values it was made with.
    for (int k = 0; k < 3000 && made < 0; k++) {
        run(sprk_update, s);
        for (int j = 0; j < max_parts && made < 0; j++)
            if (parts[j].type == EL_LIGH)
                made = j;
    }
    ASSERT_GE(made, 0);
    EXPECT_EQ(parts[s].tmp, 300);
    EXPECT_LE(parts[s].life, 60);
    EXPECT_LT(parts[s].temp, 1000.0f);
    EXPECT_EQ(parts[made].tmp2, 1);
    // With the size held to 300 the integer divisions give 300 / 7 = 42 and 300 / 15 = 20, so the
    // bolt's life lies from 42 to 63.
    EXPECT_GE(parts[made].life, 300 / 7);
    EXPECT_LT(parts[made].life, 300 / 7 + 300 / 15 + 2);
    int dx = sim_round(parts[made].x) - 300, dy = sim_round(parts[made].y) - 200;
    EXPECT_TRUE(dx == -2 || dx == 0 || dx == 2) << dx;
    EXPECT_TRUE(dy == -2 || dy == 0 || dy == 2) << dy;
}

// Silicon and INST sparks of life 3 set a powered pipe's pending trigger;
// other sparks, other lives and shielded pipes leave it alone.
TEST_F(SprkTest, SparksTriggerPoweredPipes)
{
    // bit is the one trigger the pipe should receive, and 0 means none. Life 3 is the only life
    // that counts: PSCN at 4 or 2 does nothing.
    struct Case { int conductor, life; uint32_t bit; } cases[] = {
        {EL_PSCN, 3, ppip_pending_on},
        {EL_NSCN, 3, ppip_pending_off},
        {EL_INST, 3, ppip_pending_reverse},
        {EL_PSCN, 4, 0},
        {EL_PSCN, 2, 0},
        {EL_METL, 3, 0},
    };
    for (const Case &c : cases) {
        sim_reset();
        int s = spark(100, 100, c.conductor, c.life);
        int pipe = place(101, 100, EL_PPIP);
        // Cleared by hand, so that a flag raised in an earlier row cannot pass for one raised by
        // this call.
        ppip_changed = 0;
        run(sprk_update, s);
        // tmp may hold other bits too, so only the three triggers are kept. Comparing for equality
        // also catches a second trigger set by mistake.
        uint32_t pending = (uint32_t)parts[pipe].tmp &
                           (ppip_pending_on | ppip_pending_off | ppip_pending_reverse);
        EXPECT_EQ(pending, c.bit) << c.conductor << " life " << c.life;
        EXPECT_EQ(ppip_changed, c.bit != 0) << c.conductor << " life " << c.life;
    }
}

} // namespace
