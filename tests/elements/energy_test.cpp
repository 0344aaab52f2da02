// Photons, neutrons and electrons: what they do to what they meet, and the
// neutron burst of a struck DEUT, also when the store runs out.
#include "elements/energy.h"

#include "render/render_state.h"
#include "sim/transition_table.h"
#include "tests/elements/reaction_fixture.h"

namespace {

// Sets photons, neutrons and electrons beside hand-placed neighbours and reads back the particle
// store, the particle and energy maps and the pressure. Many scenes call one update directly at
// (100, 100) and repeat it where the outcome is random; others run whole frames, so that movement
// takes part. Where a fission or burst must happen at once, the cell pressure is raised until its
// chance is certain. Maps, pressure and free list are shared state, so cases that depend on them
// begin with a reset.
typedef ReactionTest EnergyTest;

TEST_F(EnergyTest, PhotonBendsInGlassAndTakesAFiltersColour)
{
    gravityMode = 1;
    // The block is tall enough for the photon to enter through its left face: from (100, 150) at
    // slope 0.5 it reaches x = 110 near y = 155. The normal there is horizontal.
    for (int y = 40; y <= 260; y++)
        for (int x = 110; x <= 160; x++)
            place(x, y, EL_GLAS);
    int p = place(100, 150, EL_PHOT);
    parts[p].vx = 1.5f;
    parts[p].vy = 0.75f;
    int inside = 0;
    // At 1.5 pixels a frame the glass is about 7 frames away; 20 is only a limit. The loop ends on
    // the first frame inside, before the photon can reach the far side.
    for (int n = 0; n < 20 && !inside; n++) {
        frames(1);
        ASSERT_EQ(parts[p].type, EL_PHOT);
        inside = elem_at(sim_round(parts[p].x), sim_round(parts[p].y)) == EL_GLAS;
    }
    ASSERT_TRUE(inside);
    EXPECT_GT(parts[p].vx, 0);
    // The slope was 0.75 / 1.5 = 0.5 before the glass; a smaller one means a path closer to the
    // horizontal normal.
    EXPECT_LT(fabsf(parts[p].vy / parts[p].vx), 0.45f) << "bent toward the normal";

    // A filter at 573.15 K passes band 7; one that takes its band away
    // leaves no light, and the photon's own update removes it.
    const struct {
        int filter_mode, ctype_before, ctype_after; // -1: removed
    } cases[] = {
        {0, 0x3FFFFFFF, 0x1F << 7},
        {1, 0x3FFFFFFF, 0x1F << 7},
        {3, 0x1F << 7, -1},
    };
    // The first two rows start with all 30 colour bits and end with bits 7 to 11. The last starts
    // with just those five, so taking them away leaves zero.
    for (const auto &c : cases) {
        reset();
        for (int y = 90; y <= 110; y++)
            for (int x = 110; x <= 112; x++) {
                int f = place(x, y, EL_FILT);
                parts[f].temp = 573.15f;
                parts[f].tmp = c.filter_mode;
            }
        int q = place(107, 100, EL_PHOT);
        parts[q].vx = 1;
        parts[q].vy = 0;
        parts[q].ctype = c.ctype_before;
        // Six frames at one pixel each bring the photon from 107 to 113, just past the last filter
        // column at 112.
        frames(6);
        if (c.ctype_after < 0) {
            EXPECT_EQ(parts[q].type, 0) << "mode " << c.filter_mode;
            continue;
        }
        ASSERT_EQ(parts[q].type, EL_PHOT) << "mode " << c.filter_mode;
        EXPECT_EQ(parts[q].ctype, c.ctype_after) << "mode " << c.filter_mode;
        EXPECT_GT(parts[q].x, 112.0f) << "passed through";
    }
}

TEST_F(EnergyTest, QuartzScattersLightIntoOneBand)
{
    // Only the light with all 30 bits set gets a new colour here; five bits or two come through
    // unchanged.
    const struct {
        int ctype_before;
        int keeps;
    } cases[] = {{0x3FFFFFFF, 0}, {0x1F << 12, 1}, {0x3, 1}};
    place(100, 100, EL_QRTZ);
    int p = place(100, 100, EL_PHOT);
    for (const auto &c : cases) {
        for (int trial = 0; trial < 50; trial++) {
            // Colour and life are set again for each trial because the update changes them: a life
            // of 300 comes back as 301.
            parts[p].ctype = c.ctype_before;
            parts[p].life = 300;
            EXPECT_EQ(run(phot_update, p), 0);
            EXPECT_EQ(parts[p].life, 301);
            EXPECT_NEAR(speed(p), 3.0f, 1e-4f);
            EXPECT_FLOAT_EQ(parts[p].aux0, 100.0f);
            EXPECT_FLOAT_EQ(parts[p].aux1, 100.0f);
            int m = parts[p].ctype;
            if (c.keeps) {
                EXPECT_EQ(m, c.ctype_before);
                continue;
            }
            int low = __builtin_ctz((unsigned)m);
            // Five bits starting at bit 25 end at bit 29, the top of the 30-bit mask, so a higher
            // start would push part of the band out.
            ASSERT_LE(low, 25);
            EXPECT_EQ(m, 0x1F << low) << "five neighbouring bits";
        }
    }
}

TEST_F(EnergyTest, PhotonKnocksPhotonsOutOfIsotopes)
{
    const struct {
        int isotope;
        float max_speed;
    } cases[] = {{EL_ISOZ, 255.0f / 127.0f}, {EL_ISZS, 355.0f / 127.0f}};
    for (const auto &c : cases) {
        int fastest_over = 0;
        for (int trial = 0; trial < 40; trial++) {
            reset();
            int p = place(100, 100, EL_PHOT);
            parts[p].vx = 3;
            parts[p].vy = 0;
            parts[p].temp = 300; // too cool to ignite anything
            int n = place(101, 101, c.isotope);
            int k = 0;
            // The chance per call is small, so the update is repeated on the spot until the
            // isotope turns. The cap keeps a failure from hanging the test; the assertion below
            // then reports it.
            while (parts[n].type == c.isotope && k++ < 20000)
                phot_update(p, 100, 100, 8, 8);
            ASSERT_EQ(parts[n].type, EL_PHOT) << c.isotope;
            EXPECT_EQ(energy_at(101, 101), EL_PHOT);
            // 3 * 0.9 = 2.7 and a pressure of -15 show that the photon paid for exactly one
            // conversion, however many calls came before it.
            EXPECT_FLOAT_EQ(parts[p].vx, 2.7f);
            EXPECT_FLOAT_EQ(pressure_at(100, 100), -15.0f);
            // Speeds run from 128/127, about 1.01, to 255/127, about 2.01, for ISOZ and to
            // 355/127, about 2.80, for ISZS. The 2.01 limit below lies just above what ISOZ can
            // reach.
            EXPECT_GE(speed(n), 128.0f / 127.0f - 1e-4f);
            EXPECT_LE(speed(n), c.max_speed + 1e-4f);
            fastest_over += speed(n) > 2.01f;
        }
        EXPECT_EQ(fastest_over > 0, c.isotope == EL_ISZS) << "only ISZS throws photons faster than 2";
    }
}

// Fissions of a PLUT next to a neutron in `updates` tries at a cell pressure.
int count_fissions(float pressure, int updates)
{
    sim_reset();
    int fissions = 0;
    int n = sim_create_particle(create_unchecked, 100, 100, EL_NEUT);
    int plut = sim_create_particle(create_unchecked, 101, 100, EL_PLUT);
    for (int k = 0; k < updates; k++) {
        // Set before every try, since a fission raises the pressure of its cell and would make the
        // next one likelier.
        pressure_map[100 / cell_size][100 / cell_size] = pressure;
        neut_update(n, 100, 100, 8, 8);
        if (parts[plut].type != EL_PLUT) {
            fissions++;
            // Passing the old index re-creates the PLUT in the same slot, so plut stays valid for
            // the next try.
            sim_create_particle(plut, 101, 100, EL_PLUT);
        }
    }
    return fissions;
}

TEST_F(EnergyTest, PlutoniumFissionChanceFollowsPressure)
{
    // rand() % 1000 < pressure + 3.
    EXPECT_EQ(count_fissions(-3.0f, 5000), 0);
    // At -3 the sum is 0 and at -50 it is negative; a remainder from 0 to 999 is never below
    // either.
    EXPECT_EQ(count_fissions(-50.0f, 5000), 0);
    // Three remainders in 1000 pass, which makes about 60 fissions in 20000 tries. At 97 it is 100
    // in 1000, about 2000. The bounds leave room for chance on both sides.
    int at0 = count_fissions(0.0f, 20000);
    EXPECT_GT(at0, 30);
    EXPECT_LT(at0, 95);
    int at97 = count_fissions(97.0f, 20000);
    EXPECT_GT(at97, 1800);
    EXPECT_LT(at97, 2200);
}

TEST_F(EnergyTest, FissionMakesNeutronsAndHotProducts)
{
    int neutrons = 0, lava = 0, uran = 0;
    for (int trial = 0; trial < 300; trial++) {
        reset();
        int n = place(100, 100, EL_NEUT);
        parts[n].vx = 1.0f;
        parts[n].vy = 0.0f;
        int plut = place(101, 100, EL_PLUT);
        // 997 + 3 = 1000 is above every remainder, so a single update is enough. The fission then
        // adds 10 to the pressure.
        pressure_at(100, 100) = 997.0f; // certain
        EXPECT_EQ(neut_update(n, 100, 100, 8, 8), 0);
        EXPECT_FLOAT_EQ(pressure_at(100, 100), 1007.0f);
        switch (parts[plut].type) {
        case EL_NEUT:
            neutrons++;
            EXPECT_EQ(energy_at(101, 100), EL_NEUT);
            // Its own creation speed (at most 255/127) a quarter, plus the striker's.
            EXPECT_NEAR(parts[plut].vx, 1.0f, 0.51f);
            // The striker has no vertical speed, so only the product's own quarter is left, at
            // most 255/127/4, about 0.502.
            EXPECT_NEAR(parts[plut].vy, 0.0f, 0.51f);
            break;
        case EL_LAVA:
            lava++;
            EXPECT_FLOAT_EQ(parts[plut].temp, 9999.0f);
            EXPECT_EQ(parts[plut].tmp, 100);
            // The lava remembers in ctype what it was molten from.
            EXPECT_EQ(parts[plut].ctype, EL_PLUT);
            break;
        case EL_URAN:
            uran++;
            EXPECT_FLOAT_EQ(parts[plut].temp, 9999.0f);
            break;
        default:
            ADD_FAILURE() << "PLUT became " << parts[plut].type;
        }
    }
    // Two thirds neutrons; of the rest two thirds lava, one third uranium.
    EXPECT_GT(neutrons, 170);
    // Of 300 trials about 200 should give neutrons, 67 lava and 33 uranium.
    EXPECT_LT(neutrons, 230);
    EXPECT_GT(lava, uran);
    EXPECT_GT(uran, 10);

    // In the running pass: a neutron amid plutonium at a pressure that makes
    // fission certain splits all eight neighbours in its update.
    reset();
    for (int x = 299; x <= 301; x++)
        for (int y = 199; y <= 201; y++)
            if (x != 300 || y != 200)
                place(x, y, EL_PLUT);
    int first = place(300, 200, EL_NEUT);
    parts[first].vx = parts[first].vy = 0;
    // The ring covers x 299 to 301 and y 199 to 201, which falls into two cell columns and two
    // cell rows. All four cells need the pressure, or some neighbours might not split.
    for (int cy = 49; cy <= 50; cy++)
        for (int cx = 74; cx <= 75; cx++)
            pressure_map[cy][cx] = 997.0f;
    frames(1);
    EXPECT_EQ(count(EL_PLUT), 0);
    // Each PLUT turns into one product in its own slot: eight of them plus the striking neutron
    // make 9.
    EXPECT_EQ(count(EL_NEUT) + count(EL_LAVA) + count(EL_URAN), 9);
    EXPECT_GT(count(EL_NEUT), 1);
    for (int k = 0; k <= last_index; k++) {
        if (parts[k].type == EL_LAVA || parts[k].type == EL_URAN) {
            EXPECT_FLOAT_EQ(parts[k].temp, 9999.0f);
        }
    }
}

TEST_F(EnergyTest, NeutronTransmutesWhatItTouches)
{
    const struct {
        int from, to, recreated, always;
    } cases[] = {
        {EL_GUN, EL_DUST, 0, 0},  {EL_DYST, EL_YEST, 0, 0}, {EL_YEST, EL_DYST, 0, 1},
        {EL_WATR, EL_DSTW, 0, 0}, {EL_C4, EL_GOO, 0, 0},    {EL_NITR, EL_DESL, 0, 0},
        {EL_PLNT, EL_WOOD, 1, 0}, {EL_COAL, EL_WOOD, 1, 0}, {EL_DESL, EL_GAS, 0, 0},
        {EL_DUST, EL_FWRK, 0, 0}, {EL_EMBR, EL_FWRK, 0, 0}, {EL_ACID, EL_ISOZ, 1, 0},
    };
    for (const auto &c : cases) {
        reset();
        int n = place(100, 100, EL_NEUT);
        int j = place(100, 101, c.from);
        // A marker: retyping leaves tmp2 at 77, while creating the particle anew clears it. The
        // recreated column says which of the two is expected.
        parts[j].tmp2 = 77;
        int k = 0;
        while (parts[j].type == c.from && k++ < 50000)
            EXPECT_EQ(neut_update(n, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[j].type, c.to) << c.from;
        EXPECT_EQ(elem_at(100, 101), c.to) << c.from;
        EXPECT_EQ(parts[j].tmp2, c.recreated ? 0 : 77) << c.from << " re-created or retyped";
        if (c.always) {
            // k counts the updates made, as the type test ends the loop before k is raised again.
            // YEST must therefore change at the first touch.
            EXPECT_EQ(k, 1) << c.from;
        }
    }

    // FWRK is told to launch, EXOT excited; TTAN absorbs the neutron.
    reset();
    int n = place(100, 100, EL_NEUT);
    int fw = place(99, 100, EL_FWRK);
    int ex = place(101, 99, EL_EXOT);
    // Both effects are random, so the loop runs until FWRK and EXOT have each had theirs.
    for (int k = 0; k < 3000 && (parts[fw].ctype != 1 || parts[ex].life != 1500); k++)
        neut_update(n, 100, 100, 8, 8);
    EXPECT_EQ(parts[fw].ctype, 1);
    EXPECT_EQ(parts[ex].life, 1500);
    // TTAN comes last because it ends the neutron, which the loop above still needed.
    int tt = place(101, 101, EL_TTAN);
    int k = 0;
    while (parts[n].type == EL_NEUT && k++ < 3000)
        if (neut_update(n, 100, 100, 8, 8))
            break;
    EXPECT_EQ(parts[n].type, 0);
    EXPECT_EQ(parts[tt].type, EL_TTAN);

    // Water, ice and snow slow it, each once per update.
    const int slowers[] = {EL_ICE, EL_SNOW, EL_WATR};
    for (int t : slowers) {
        reset();
        n = place(100, 100, EL_NEUT);
        parts[n].vx = 2.0f;
        parts[n].vy = -1.0f;
        place(99, 99, t);
        place(101, 101, t);
        neut_update(n, 100, 100, 8, 8);
        // Two slowing neighbours give two factors: 2 * 0.995 * 0.995 = 1.98005.
        EXPECT_FLOAT_EQ(parts[n].vx, 2.0f * 0.995f * 0.995f) << t;
        EXPECT_FLOAT_EQ(parts[n].vy, -1.0f * 0.995f * 0.995f) << t;
    }
}

TEST_F(EnergyTest, StruckDeuteriumBurstsIntoNeutrons)
{
    const struct {
        int life;
        float temp;
        int neutrons;
        float neutron_temp;
    } cases[] = {
        {10, 293.15f, 1, 5293.15f},
        {20, 293.15f, 1, 9999.0f},
        {100, 10.0f, 2, 9999.0f},
        {17000, 293.15f, 340, 9999.0f},
        {60000, 293.15f, 340, 9999.0f},
    };
    // The rows fit one neutron per 50 of life, at least 1 and at most 340, at a temperature of
    // temp + 500 * life cut off at 9999. Life 10 gives one neutron at 293.15 + 5000 = 5293.15.
    for (const auto &c : cases) {
        reset();
        int n = place(100, 100, EL_NEUT);
        int d = place(101, 100, EL_DEUT);
        parts[d].life = c.life;
        parts[d].temp = c.temp;
        pressure_at(101, 100) = 1000.0f; // certain
        int before = last_index;
        EXPECT_EQ(neut_update(n, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[d].type, 0) << c.life;
        EXPECT_EQ(elem_at(101, 100), 0);
        int made = 0;
        // Searches the whole store, not just up to last_index, so that a neutron written beyond
        // that index is counted too.
        for (int k = 0; k < max_parts; k++) {
            if (k == n || parts[k].type == 0)
                continue;
            made++;
            ASSERT_EQ(parts[k].type, EL_NEUT);
            EXPECT_FLOAT_EQ(parts[k].temp, c.neutron_temp) << c.life;
            EXPECT_FLOAT_EQ(parts[k].x, 101.0f);
            EXPECT_FLOAT_EQ(parts[k].y, 100.0f);
            EXPECT_GE(parts[k].life, 480);
            EXPECT_LT(parts[k].life, 960);
            EXPECT_GE(speed(k), 128.0f / 127.0f - 1e-4f);
            EXPECT_LE(speed(k), 255.0f / 127.0f + 1e-4f);
        }
        EXPECT_EQ(made, c.neutrons) << c.life;
        // All the neutrons stand on one pixel, where the map has room for a single entry.
        EXPECT_EQ(energy_at(101, 100), EL_NEUT);
        EXPECT_FLOAT_EQ(pressure_at(101, 100), 1000.0f + 6.0f * c.neutrons);
        EXPECT_GE(last_index, before);
        expect_store_consistent();
    }
}

TEST_F(EnergyTest, BurstTakesOnlyEnergyElementsAndPixelsOnTheGrid)
{
    // Figures, spawn points, SOAP and balls keep state outside the record:
    // a bare free-list record would enter them without it.
    const struct {
        int x, y, element;
    } refused[] = {
        {100, 100, EL_STKM}, {100, 100, EL_STK2}, {100, 100, EL_FIGH}, {100, 100, EL_SOAP},
        {100, 100, EL_BALL}, {100, 100, EL_ANIM}, {100, 100, EL_STNE}, {100, 100, 0},
        {100, 100, 181},     {100, 100, -1},      {-1, 100, EL_NEUT},  {100, 384, EL_NEUT},
        {612, 0, EL_NEUT},
    };
    // The last three rows ask for NEUT, which is allowed, so only their position can be the reason
    // for the refusal.
    for (const auto &c : refused) {
        reset();
        int head = free_head;
        EXPECT_EQ(neut_emit_burst(500, c.x, c.y, 300.0f, c.element), -1) << c.element;
        // An unchanged head shows that no slot was taken before the refusal.
        EXPECT_EQ(free_head, head);
        // Element 0 and ids outside the table can't be counted as particles; NEUT is counted in
        // their place.
        EXPECT_EQ(count(c.element > 0 && c.element < element_count ? c.element : EL_NEUT), 0);
        EXPECT_FLOAT_EQ(pressure_map[0][0] + pressure_at(100, 100), 0.0f);
    }
    reset();
    element_table[EL_NEUT].enabled = 0;
    EXPECT_EQ(neut_emit_burst(500, 100, 100, 300.0f, EL_NEUT), -1);
    // The element table is global, so the flag is put back for what follows. EXPECT above, unlike
    // ASSERT, lets this line run even after a failure.
    element_table[EL_NEUT].enabled = 1;

    // Other energy elements: photons and electrons, placed in energy_map.
    const int energy[] = {EL_PHOT, EL_ELEC};
    for (int t : energy) {
        reset();
        EXPECT_EQ(neut_emit_burst(150, 200, 150, 1234.0f, t), 0);
        // 150 / 50 = 3 particles.
        EXPECT_EQ(count(t), 3);
        EXPECT_EQ(energy_at(200, 150), t);
        EXPECT_EQ(elem_at(200, 150), 0);
        expect_store_consistent();
    }
}

TEST_F(EnergyTest, BurstStopsWhenTheStoreRunsOut)
{
    const int spare_cases[] = {0, 1, 37};
    for (int spare : spare_cases) {
        reset();
        int n = place(100, 100, EL_NEUT);
        int d = place(101, 100, EL_DEUT);
        parts[d].life = 17000; // 340 wanted
        pressure_at(101, 100) = 1000.0f;
        // Fill the store, one particle a pixel, until `spare` slots are left.
        int to_fill = max_parts - 2 - spare;
        // The neutron and the DEUT already hold two slots, hence the 2 in to_fill. Pixels taken in
        // either map are passed over, which keeps both in place.
        for (int y = 0; y < grid_height && to_fill > 0; y++)
            for (int x = 0; x < grid_width && to_fill > 0; x++) {
                if (particle_map[y][x] || energy_map[y][x])
                    continue;
                ASSERT_GE(sim_create_particle(create_unchecked, x, y, EL_STNE), 0);
                to_fill--;
            }
        ASSERT_EQ(to_fill, 0);
        EXPECT_EQ(neut_update(n, 100, 100, 8, 8), 0);
        EXPECT_EQ(parts[d].type, 0) << "the struck DEUT is used up all the same";
        // The striker plus one neutron for each spare slot. The DEUT's own slot is not among them,
        // since it is freed only after the burst.
        EXPECT_EQ(count(EL_NEUT), 1 + spare);
        expect_store_consistent();
        // Only the DEUT's slot is free now; the next frame rebuilds cleanly.
        EXPECT_EQ(free_head, d);
        // A free slot keeps the index of the next one in life; -1 ends the list.
        EXPECT_EQ(parts[d].life, -1);
        frames(1);
        expect_store_consistent();
    }
    // Direct: an empty free list refuses at once and changes nothing.
    reset();
    // One particle for every pixel is enough to use up the store, as the check of free_head
    // confirms.
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < grid_width; x++)
            sim_create_particle(create_unchecked, x, y, EL_STNE);
    ASSERT_EQ(free_head, -1);
    EXPECT_EQ(neut_emit_burst(500, 100, 100, 300.0f, EL_NEUT), -1);
    EXPECT_EQ(count(EL_NEUT), 0);
    EXPECT_FLOAT_EQ(pressure_at(100, 100), 0.0f);
    expect_store_consistent();
}

TEST_F(EnergyTest, ElectronShattersGlassIntoEmbers)
{
    int e = place(100, 100, EL_ELEC);
    parts[e].temp = 1000.0f;
    place(102, 100, EL_GLAS);
    place(103, 101, EL_STNE); // a taken pixel gets no ember
    const int cx = 100 / cell_size, cy = 100 / cell_size;
    uint8_t before[3];
    for (int c = 0; c < 3; c++)
        before[c] = fire_maps[c][cy][cx] = 250;
    EXPECT_EQ(elec_update(e, 100, 100, 8, 8), 1);
    EXPECT_EQ(parts[e].type, 0);
    EXPECT_EQ(energy_at(100, 100), 0);
    EXPECT_EQ(elem_at(102, 100), EL_GLAS);
    EXPECT_EQ(elem_at(103, 101), EL_STNE);
    // The 3 by 3 square around the glass has nine pixels; the glass and the stone keep theirs.
    EXPECT_EQ(count(EL_EMBR), 7);
    for (int x = 101; x <= 103; x++)
        for (int y = 99; y <= 101; y++) {
            if (elem_at(x, y) != EL_EMBR)
                continue;
            const particle &m = at(x, y);
            EXPECT_EQ(m.tmp, 0);
            EXPECT_EQ(m.life, 50);
            // Embers take 0.8 of the electron's 1000.
            EXPECT_FLOAT_EQ(m.temp, 800.0f);
            EXPECT_GE(m.vx, -10.0f);
            EXPECT_LT(m.vx, 10.0f);
            EXPECT_GE(m.vy, -10.0f);
            EXPECT_LT(m.vy, 10.0f);
        }
    // Each colour byte gains less than 200, wrapping past 255.
    int changed = 0;
    for (int c = 0; c < 3; c++) {
        // Undoes the wrap of a byte: from 250 a result of 44 gives (44 - 250 + 256) % 256 = 50.
        // Starting this high makes every gain above 5 wrap.
        int gain = (fire_maps[c][cy][cx] - before[c] + 256) % 256;
        EXPECT_LT(gain, 200);
        changed += gain != 0;
    }
    EXPECT_GT(changed, 0);
}

TEST_F(EnergyTest, ElectronSplitsWaterAndFeedsDeuterium)
{
    int oxygen = 0;
    const int waters[] = {EL_WATR, EL_DSTW, EL_SLTW, EL_BUBW};
    for (int trial = 0; trial < 600; trial++) {
        // From the second trial on, the gas made by the one before still stands at (98, 102) and
        // has to leave before new water is placed. The map is indexed y first.
        sim_kill_particle(map_index(particle_map[102][98]));
        int e = place(100, 100, EL_ELEC);
        int w = place(98, 102, waters[trial % 4]);
        parts[w].tmp = 5;
        EXPECT_EQ(elec_update(e, 100, 100, 8, 8), 1);
        EXPECT_EQ(parts[e].type, 0);
        ASSERT_TRUE(parts[w].type == EL_OXYG || parts[w].type == EL_HYGN);
        EXPECT_EQ(parts[w].tmp, 0) << "re-created";
        oxygen += parts[w].type == EL_OXYG;
    }
    // The bounds lie around 200 of 600, a chance of one in three for oxygen.
    EXPECT_GT(oxygen, 150);
    EXPECT_LT(oxygen, 250);

    const struct {
        int life_before, life_after;
    } deut[] = {{10, 11}, {5999, 6000}, {6000, 6000}};
    // Each electron adds one to life until 6000, where it stays, though the electron is used up
    // all the same.
    for (const auto &c : deut) {
        reset();
        int e = place(100, 100, EL_ELEC);
        int d = place(101, 101, EL_DEUT);
        parts[d].life = c.life_before;
        EXPECT_EQ(elec_update(e, 100, 100, 8, 8), 1);
        EXPECT_EQ(parts[e].type, 0);
        EXPECT_EQ(parts[d].life, c.life_after);
        EXPECT_FLOAT_EQ(parts[d].temp, 0.0f);
    }
}

TEST_F(EnergyTest, ElectronSparksConductorsAndChangesNeighbours)
{
    // An electron at 2273.15 K or more passes noble gas by.
    const struct {
        int t;
        float elec_temp;
        int sparked;
    } cases[] = {
        {EL_METL, 9000.0f, 1},
        {EL_NBLE, 2273.14f, 1},
        {EL_NBLE, 2273.15f, 0},
        {EL_STNE, 300.0f, 0},
    };
    for (const auto &c : cases) {
        reset();
        int e = place(100, 100, EL_ELEC);
        parts[e].temp = c.elec_temp;
        int m = place(100, 102, c.t);
        // The result tells whether the electron was used up, which here happens exactly when it
        // sparks something.
        EXPECT_EQ(elec_update(e, 100, 100, 8, 8), c.sparked) << c.t;
        EXPECT_EQ(parts[e].type, c.sparked ? 0 : EL_ELEC);
        EXPECT_EQ(parts[m].type, c.sparked ? EL_SPRK : c.t);
        if (c.sparked) {
            // The spark takes over the conductor's slot and keeps the conductor's element in
            // ctype.
            EXPECT_EQ(parts[m].ctype, c.t);
            EXPECT_EQ(parts[m].life, 4);
            EXPECT_EQ(elem_at(100, 102), EL_SPRK);
        }
    }

    // A neutron becomes hydrogen in the particle map, exotic matter is
    // charged, liquid crystal is set; the electron goes on.
    reset();
    int e = place(100, 100, EL_ELEC);
    int n = place(101, 100, EL_NEUT);
    parts[n].life = 500;
    int x = place(99, 98, EL_EXOT);
    parts[x].tmp2 = 40;
    parts[x].life = 1500;
    int l = place(102, 102, EL_LCRY);
    // One call handles all three neighbours and returns 0, as none of them uses up the electron.
    EXPECT_EQ(elec_update(e, 100, 100, 8, 8), 0);
    EXPECT_EQ(parts[n].type, EL_HYGN);
    EXPECT_EQ(parts[n].life, 0);
    EXPECT_EQ(elem_at(101, 100), EL_HYGN);
    // Hydrogen belongs in the particle map, so the change has to clear the energy map entry as
    // well as write the new one.
    EXPECT_EQ(energy_at(101, 100), 0);
    EXPECT_EQ(parts[x].tmp2, 45);
    EXPECT_EQ(parts[x].life, 1000);
    EXPECT_GE(parts[l].tmp2, 5);
    EXPECT_LE(parts[l].tmp2, 9);
    EXPECT_EQ(parts[e].type, EL_ELEC);
    EXPECT_FLOAT_EQ(parts[e].aux0, 100.0f);

    // Inside GLOW it turns into a photon.
    reset();
    place(200, 200, EL_GLOW);
    e = place(200, 200, EL_ELEC);
    // GLOW and electron share the pixel because they are held in different maps. The result is 0
    // since the slot lives on, now as a photon.
    EXPECT_EQ(elec_update(e, 200, 200, 8, 8), 0);
    EXPECT_EQ(parts[e].type, EL_PHOT);
    EXPECT_EQ(energy_at(200, 200), EL_PHOT);
}

} // namespace
