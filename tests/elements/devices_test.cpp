// PUMP, GPMP and PWHT: pressure and gravity settings from temperature, and
// field writes over the body above a PWHT.
#include <math.h>
#include <stddef.h>
#include <string.h>

#include "elements/devices.h"
#include "elements/stickman.h"
#include "sim/gravity/gravity.h"
#include "tests/elements/burning_fixture.h"

namespace {

// Checks devices that turn their own temperature into a setting and act only when switched on
// through life. The pump tests read the pressure cells around the device, and the gravity pump
// test reads the mass of its single cell. The PWHT tests build a small body above the device,
// choose a field and a value source through ctype and tmp2, and compare the body with bystanders
// that must stay unchanged. Each update is called directly, so no frame runs in between and the
// particle map holds what placing and the updates left there.
typedef BurningTest DevicesTest;

TEST_F(DevicesTest, PumpPullsItsFiveCellsTowardItsSetting)
{
    // The setting is the temperature less 273.15, held to 256 either way, and one update covers a
    // tenth of the gap: 373.15 K means 100, so a cell at 0 goes to 10. A life of 9 still counts as
    // off.
    const struct {
        float temp;
        int life;
        float want_temp;
        float want_pressure; // in each of the five cells, from 0
    } cases[] = {
        {373.15f, 10, 373.15f, 10.0f},
        {1000.0f, 10, 529.15f, 25.6f},
        {0.0f, 10, 273.15f - 256.0f, -25.6f},
        {373.15f, 9, 373.15f, 0.0f},
        {373.15f, 0, 373.15f, 0.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_PUMP);
        parts[i].temp = c.temp;
        parts[i].life = c.life;
        EXPECT_EQ(run(pump_update, i), 0);
        EXPECT_FLOAT_EQ(parts[i].temp, c.want_temp) << c.temp;
        // Pixel 100 lies in cell 25. The pairs are column then row, while pressure_map takes the
        // row first.
        const int cells[5][2] = {{25, 24}, {24, 25}, {25, 25}, {26, 25}, {25, 26}};
        for (const auto &cell : cells)
            EXPECT_NEAR(pressure_map[cell[1]][cell[0]], c.want_pressure, 1e-4) << c.temp << " " << c.life;
        // The diagonal cells stay at 0: the pump reaches a plus shape, not a 3 x 3 block.
        EXPECT_EQ(pressure_map[24][24], 0.0f);
        EXPECT_EQ(pressure_map[26][26], 0.0f);
    }
}

TEST_F(DevicesTest, PumpApproachesItsSettingFrameByFrame)
{
    int i = place(100, 100, EL_PUMP);
    parts[i].temp = 373.15f;
    pressure_at(100, 100) = 50.0f;
    run(pump_update, i);
    // A tenth of the remaining gap is added each time: 50 + (100 - 50) / 10 = 55, then 55 + 45 /
    // 10 = 59.5.
    EXPECT_NEAR(pressure_at(100, 100), 55.0f, 1e-4);
    run(pump_update, i);
    EXPECT_NEAR(pressure_at(100, 100), 59.5f, 1e-4);
}

TEST_F(DevicesTest, PumpAtTheEdgeSparesCellsOutsideTheLiveArea)
{
    // At column 4 the pixel to the left lies outside columns 4..607.
    int i = place(4, 100, EL_PUMP);
    parts[i].temp = 373.15f;
    run(pump_update, i);
    // Cell column 0 is outside the live area and must stay untouched, while the pump's own cell
    // and the one to its right get the full step.
    EXPECT_EQ(pressure_map[25][0], 0.0f);
    EXPECT_NEAR(pressure_map[25][1], 10.0f, 1e-4);
    EXPECT_NEAR(pressure_map[25][2], 10.0f, 1e-4);
}

TEST_F(DevicesTest, GravityPumpSetsTheMassOfItsCell)
{
    // The mass map has to exist before the loop takes a reference into it; the assertion ends the
    // test if it does not.
    grav_alloc_maps();
    ASSERT_NE(grav_mass_map, nullptr);
    // The mass is twice a tenth of the setting: 100 gives 20, and the limit of 256 gives 51.2.
    const struct {
        float temp;
        int life;
        float want_temp, want_mass;
    } cases[] = {
        {373.15f, 10, 373.15f, 20.0f},
        {1000.0f, 10, 529.15f, 51.2f},
        {5.0f, 10, 273.15f - 256.0f, -51.2f},
        {373.15f, 0, 373.15f, 3.0f},
    };
    for (const auto &c : cases) {
        sim_reset();
        int i = place(100, 100, EL_GPMP);
        parts[i].temp = c.temp;
        parts[i].life = c.life;
        float &mass = grav_mass_map[25 * cell_cols + 25];
        // Starting from 3 shows that the pump replaces the mass outright, neither adding to it nor
        // approaching the setting; when off it leaves the 3.
        mass = 3.0f;
        EXPECT_EQ(run(gpmp_update, i), 0);
        EXPECT_NEAR(mass, c.want_mass, 1e-4) << c.temp;
        EXPECT_FLOAT_EQ(parts[i].temp, c.want_temp);
        // Cleared by hand so that the mass does not outlast the case.
        mass = 0.0f;
    }
}

// Shares one scene among the PWHT tests: build() lays it out, set_pwht() chooses what is written,
// run_pwht() does one update.
class PwhtTest : public BurningTest {
protected:
    // Indices into parts, valid only until the next sim_reset; a test that resets the grid itself
    // has to set again those it uses.
    int pwht, body[3], apart, other;

    // A PWHT at (100, 100) under a body of three WOOD; another WOOD not
    // connected to it and a STNE touching it.
    void build(int body_element = EL_WOOD)
    {
        sim_reset();
        pwht = place(100, 100, EL_PWHT);
        body[0] = place(100, 99, body_element);
        body[1] = place(100, 98, body_element);
        body[2] = place(101, 98, body_element);
        // Same element as the body, but two columns away from its nearest particle, so only a
        // write that ignores connection would reach it.
        apart = place(103, 99, body_element);
        other = place(99, 99, EL_STNE);
        parts[pwht].life = 10;
        parts[pwht].temp = 500.0f;
        parts[pwht].dcolour = 0xFF102030u;
    }
    // ctype selects the field to write. tmp2 selects the source of the value: 0 is tmp, 1 the low
    // byte of tmp, 2 the temperature, 3 dcolour. With ctype 0, a tmp2 of 0 heats the body and
    // other formats retype it.
    void set_pwht(int ctype, int tmp, int tmp2)
    {
        parts[pwht].ctype = ctype;
        parts[pwht].tmp = tmp;
        parts[pwht].tmp2 = tmp2;
    }
    int run_pwht() { return run(pwht_update, pwht); }
};

// Copies the raw bytes, so float, signed and unsigned fields can all be compared as one type. The
// field at the offset must be four bytes wide.
int32_t field_int(const particle &p, size_t offset)
{
    int32_t v;
    memcpy(&v, (const char *)&p + offset, 4);
    return v;
}

int32_t float_bits(float f)
{
    int32_t v;
    memcpy(&v, &f, 4);
    return v;
}

TEST_F(PwhtTest, EachSelectorWritesItsFieldOverTheBody)
{
    // Float fields are compared by their bits. Format 1 replaces only the low byte, so 0x1FF over
    // 0x12345600 gives 0x123456FF, and the unknown format 5 writes nothing. A before of -1 keeps
    // the value from placing, as a position should not be overwritten in advance.
    const struct {
        int ctype, tmp, tmp2;
        size_t field;
        int32_t before, want;
    } cases[] = {
        {0, 0, 0, offsetof(particle, temp), float_bits(295.15f), float_bits(500.0f)},
        {1, 7, 0, offsetof(particle, life), 0, 7},
        {2, 7, 0, offsetof(particle, ctype), 0, 7},
        {3, 0, 2, offsetof(particle, temp), float_bits(295.15f), float_bits(500.0f)},
        {4, 7, 0, offsetof(particle, tmp), 0x12345600, 7},
        {4, 0x1FF, 1, offsetof(particle, tmp), 0x12345600, 0x123456FF},
        {4, 7, 5, offsetof(particle, tmp), 0x12345600, 0x12345600},
        {5, -3, 0, offsetof(particle, tmp2), 0, -3},
        {6, 0, 2, offsetof(particle, vy), 0, float_bits(500.0f)},
        {7, 0, 2, offsetof(particle, vx), 0, float_bits(500.0f)},
        {8, 0, 2, offsetof(particle, x), -1, float_bits(500.0f)},
        {9, 0, 2, offsetof(particle, y), -1, float_bits(500.0f)},
        {10, 0, 3, offsetof(particle, dcolour), 0, (int32_t)0xFF102030u},
        {11, 0x40, 0, offsetof(particle, flags), 0, 0x40},
        {12, 0x55, 0, offsetof(particle, dcolour), 0, 0x55},
        {-1, 0x55, 0, offsetof(particle, dcolour), 0, 0x55},
    };
    for (const auto &c : cases) {
        build();
        set_pwht(c.ctype, c.tmp, c.tmp2);
        for (int k : body)
            if (c.before != -1)
                memcpy((char *)&parts[k] + c.field, &c.before, 4);
        // Taken after the body is prepared and before the update, so any difference later comes
        // from the PWHT.
        int32_t apart_before = field_int(parts[apart], c.field);
        int32_t other_before = field_int(parts[other], c.field);
        EXPECT_EQ(run_pwht(), 0);
        for (int k : body)
            EXPECT_EQ(field_int(parts[k], c.field), c.want) << c.ctype << " " << c.tmp2;
        EXPECT_EQ(field_int(parts[apart], c.field), apart_before) << c.ctype;
        EXPECT_EQ(field_int(parts[other], c.field), other_before) << c.ctype;
        if (c.ctype < 0 || c.ctype > 11) {
            // An unknown selector falls back to dcolour and is forgotten.
            EXPECT_EQ(parts[pwht].ctype, 0);
            EXPECT_EQ(parts[pwht].tmp2, 0);
        }
    }
}

TEST_F(PwhtTest, TemperaturesWrittenStayInRange)
{
    // The bits travel through tmp as they are, so a script can pass any pattern. 0x7FC00000 is a
    // NaN, which no comparison would hold in range by itself; it has to come out as 0.
    const struct {
        int32_t bits;
        float want;
    } cases[] = {{float_bits(1.0e6f), 9999.0f}, {float_bits(-40.0f), 0.0f}, {0x7FC00000, 0.0f},
                 {float_bits(300.0f), 300.0f}};
    for (const auto &c : cases) {
        build();
        set_pwht(3, c.bits, 0);
        run_pwht();
        for (int k : body)
            EXPECT_FLOAT_EQ(parts[k].temp, c.want) << c.bits;
    }
    build();
    // Selector 0 heats by another route than selector 3 above, and the same upper limit has to
    // hold there.
    parts[pwht].temp = 20000.0f; // a script's doing
    set_pwht(0, 0, 0);
    run_pwht();
    EXPECT_FLOAT_EQ(parts[body[0]].temp, 9999.0f);
}

TEST_F(PwhtTest, TypeSelectorRetypesTheBody)
{
    // The type can come from tmp, the temperature or dcolour. A value that names no element must
    // leave the body alone, while 0 is valid and deletes it.
    const struct {
        int tmp, tmp2;
        float temp;
        uint32_t dcolour;
        int want; // -1: the body is left as it is
    } cases[] = {
        {EL_SAND, 1, 500.0f, 0, EL_SAND},
        {0x100 | EL_SAND, 1, 500.0f, 0, EL_SAND}, // only the low byte
        {0, 2, 45.7f, 0, EL_GLAS},
        {0, 3, 500.0f, EL_DMND, EL_DMND},
        {0, 3, 500.0f, 0, 0},       // type 0 removes the body
        {0, 3, 500.0f, 200, -1},    // no such element
        {0, 2, 1.0e9f, 0, -1},
        {0, 3, 500.0f, EL_STKM, -1}, // a figure needs its own record
        {EL_SAND, 4, 500.0f, 0, -1}, // no such format
    };
    for (const auto &c : cases) {
        build();
        set_pwht(0, c.tmp, c.tmp2);
        // Set after build(), which would otherwise put back its own 500 K and dcolour.
        parts[pwht].temp = c.temp;
        parts[pwht].dcolour = c.dcolour;
        run_pwht();
        for (int k : body) {
            int x = sim_round(parts[k].x), y = sim_round(parts[k].y);
            if (c.want < 0) {
                EXPECT_EQ(parts[k].type, EL_WOOD) << c.tmp << " " << c.tmp2;
                EXPECT_EQ(elem_at(x, y), EL_WOOD);
            } else {
                EXPECT_EQ(parts[k].type, c.want) << c.tmp << " " << c.tmp2;
                // Particle and map must change together: the map word carries the same index with
                // the new type, or is 0 once the particle is removed.
                EXPECT_EQ(particle_map[y][x], c.want ? map_word(k, c.want) : 0);
            }
        }
        EXPECT_EQ(parts[apart].type, EL_WOOD);
        EXPECT_EQ(parts[other].type, EL_STNE);
    }
}

// The side state of the old element goes with it: nothing is left pointing
// at a particle that is no longer a figure, a SOAP or an ANIM.
TEST_F(PwhtTest, RetypedBodyLeavesNoSideState)
{
    build(EL_ANIM);
    for (int k : body)
        ASSERT_NE(parts[k].frames, nullptr);
    // Written over with its own element, an ANIM keeps its frames.
    set_pwht(0, EL_ANIM, 1);
    run_pwht();
    for (int k : body)
        EXPECT_NE(parts[k].frames, nullptr);
    // Changing to another element has to drop the frames, or a SAND particle would go on holding
    // them.
    set_pwht(0, EL_SAND, 1);
    run_pwht();
    for (int k : body) {
        EXPECT_EQ(parts[k].type, EL_SAND);
        EXPECT_EQ(parts[k].frames, nullptr);
    }

    // A SOAP linked to one far away.
    build(EL_SOAP);
    int far = place(200, 200, EL_SOAP);
    // A link is recorded at both ends: bit 0x2 with the partner's index in tmp on one side, bit
    // 0x4 with the index in tmp2 on the other.
    parts[body[0]].ctype |= 0x2;
    parts[body[0]].tmp = far;
    parts[far].ctype |= 0x4;
    parts[far].tmp2 = body[0];
    run_pwht(); // ctype 0 and tmp2 0: heat only
    EXPECT_EQ(parts[far].ctype & 0x4, 0x4);
    set_pwht(0, EL_SAND, 1);
    run_pwht();
    EXPECT_EQ(parts[body[0]].type, EL_SAND);
    // The far SOAP is not part of the body, yet its bit must be cleared, or its tmp2 would still
    // name a particle that is now SAND.
    EXPECT_EQ(parts[far].ctype & 0x4, 0);

    // A stick figure standing on the PWHT.
    sim_reset();
    pwht = place(100, 100, EL_PWHT);
    parts[pwht].life = 10;
    int s = place(100, 99, EL_STKM);
    particle_map[99][100] = map_word(s, EL_STKM); // as the next frame's map rebuild
    ASSERT_TRUE(stkm_figure.present);
    // A figure can be turned into something else, although the table above shows that a body
    // cannot be turned into a figure.
    set_pwht(0, EL_SAND, 1);
    run_pwht();
    EXPECT_EQ(parts[s].type, EL_SAND);
    EXPECT_FALSE(stkm_figure.present);
}

TEST_F(PwhtTest, StackedHeatersRemoveTheirBlock)
{
    build();
    // Frees the pixel directly above, where the second PWHT has to stand.
    sim_kill_particle(body[0]);
    int upper = place(100, 99, EL_PWHT);
    int beside = place(101, 101, EL_PWHT);
    int outside = place(102, 100, EL_PWHT);
    EXPECT_EQ(run_pwht(), 1);
    EXPECT_EQ(parts[pwht].type, 0);
    EXPECT_EQ(parts[upper].type, 0);
    EXPECT_EQ(parts[beside].type, 0);
    // It touches the one at (101, 101) but is two columns from the centre, so removal covers the 3
    // x 3 pixels around the updated PWHT and does not spread through contact. The STNE inside that
    // square also stays.
    EXPECT_EQ(parts[outside].type, EL_PWHT);
    EXPECT_EQ(parts[other].type, EL_STNE);
}

TEST_F(PwhtTest, ActsOnlyWhileOnAndWithSomethingAbove)
{
    build();
    parts[pwht].life = 9;
    run_pwht();
    EXPECT_FLOAT_EQ(parts[body[0]].temp, 295.15f);
    // A life above 10 counts as on too, not just 10 itself.
    parts[pwht].life = 12;
    run_pwht();
    EXPECT_FLOAT_EQ(parts[body[0]].temp, 500.0f);

    sim_reset();
    pwht = place(100, 100, EL_PWHT);
    set_pwht(4, 7, 0);
    // With an empty pixel above there is no body to write to, and the PWHT must survive the call.
    EXPECT_EQ(run_pwht(), 0);
    EXPECT_EQ(count(EL_PWHT), 1);
}

} // namespace
