// DEUT and MERC: capacity by temperature and field, merging, splitting and
// sharing, and the volume they stand for kept through all of it.
#include "tests/elements/element_grid_fixture.h"

#include <math.h>
#include <stdint.h>

#include "elements/absorbent.h"
#include "sim/gravity/gravity.h"

namespace {

struct compressible {
    int t;
    update_func_t update;
    int32_t particle::*volume;
};
const compressible liquids[] = {
    {EL_DEUT, deut_update, &particle::life},
    {EL_MERC, merc_update, &particle::tmp},
};

class CompressibleTest : public ElementGridTest {
protected:
    // Units of liquid the particles of element t stand for.
    static long volume(const compressible &c)
    {
        long v = 0;
        for (int k = 0; k < max_parts; k++)
            if (parts[k].type == c.t)
                v += 1 + parts[k].*c.volume;
        return v;
    }
    static int place_liquid(const compressible &c, int x, int y, int q, float temp)
    {
        int i = place(x, y, c.t);
        parts[i].*c.volume = q;
        parts[i].temp = temp;
        return i;
    }
};

TEST_F(CompressibleTest, HotLiquidSplitsIntoEveryFreeNeighbourColdLiquidMerges)
{
    for (const auto &c : liquids) {
        // At 9999 K the capacity is 0: one new particle of volume 0 in each
        // free neighbour pixel, at the source's temperature.
        sim_reset();
        int i = place_liquid(c, 100, 100, 10, 9999.0f);
        run(c.update, i);
        EXPECT_EQ(count(c.t), 9) << c.t;
        EXPECT_EQ(volume(c), 11) << c.t;
        const particle &fresh = at(101, 101);
        EXPECT_EQ(fresh.type, c.t);
        EXPECT_FLOAT_EQ(fresh.temp, 9999.0f);

        // At 0 K the capacity is 9999: the centre swallows its neighbours.
        sim_reset();
        for (int x = 99; x <= 101; x++)
            for (int y = 99; y <= 101; y++)
                place_liquid(c, x, y, 10, 0.0f);
        int centre = map_index(particle_map[100][100]);
        for (int k = 0; k < 100 && count(c.t) > 1; k++)
            run(c.update, centre);
        EXPECT_EQ(count(c.t), 1) << c.t;
        EXPECT_EQ(parts[centre].*c.volume, 98) << c.t;
    }
}

TEST_F(CompressibleTest, MercuryHeatedSpreadsIntoEmptyParticles)
{
    const compressible &merc = liquids[1];
    int i = place_liquid(merc, 100, 100, 10, 295.0f);
    run(merc_update, i);
    EXPECT_EQ(count(EL_MERC), 1);
    parts[i].temp = 1000.0f;
    run(merc_update, i);
    ASSERT_GT(count(EL_MERC), 1);
    EXPECT_EQ(volume(merc), 11); // the new particles start empty
    for (int k = 0; k < max_parts; k++) {
        if (parts[k].type == EL_MERC && k != i) {
            EXPECT_FLOAT_EQ(parts[k].temp, 1000.0f);
        }
    }
}

TEST_F(CompressibleTest, DeuteriumHoldsMoreUnderANewtonianField)
{
    grav_alloc_maps();
    ASSERT_NE(grav_x_map, nullptr);
    // At 999 K the base capacity is 9, with no random carry; a field of
    // 1000 raises it to (int)(4.992 * 9) = 44.
    const struct {
        float field;
        int life;
        int particles; // after one update
    } cases[] = {{0.0f, 9, 1}, {0.0f, 10, 2}, {1000.0f, 44, 1}, {1000.0f, 45, 2}, {-1000.0f, 44, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int i = place_liquid(liquids[0], 100, 100, c.life, 999.0f);
        grav_x_map[(100 / cell_size) * cell_cols + 100 / cell_size] = c.field;
        run(deut_update, i);
        EXPECT_EQ(count(EL_DEUT), c.particles) << c.field << " life " << c.life;
        EXPECT_EQ(volume(liquids[0]), c.life + 1);
    }
    sim_reset();
}

TEST_F(CompressibleTest, SharingEvensOutWithTheFirstPick)
{
    // At 899 K the capacity is 10 or 11: neither merging (3 + 10 is more)
    // nor splitting, only sharing from the fuller particle.
    for (const auto &c : liquids) {
        sim_reset();
        int full = place_liquid(c, 100, 100, 10, 899.0f);
        int poor = place_liquid(c, 101, 100, 3, 899.0f);
        int k = 0;
        while (k++ < 2000 && parts[poor].*c.volume == 3)
            run(c.update, full);
        EXPECT_EQ(parts[full].*c.volume, 7) << c.t;
        EXPECT_EQ(parts[poor].*c.volume, 6) << c.t;
        EXPECT_EQ(count(c.t), 2);
    }
}

TEST_F(CompressibleTest, VolumeIsKeptThroughHeatingAndCoolingInTheFrame)
{
    for (const auto &c : liquids) {
        sim_reset();
        // A closed diamond box, so nothing leaves the grid.
        for (int x = 90; x <= 130; x++) {
            place(x, 150, EL_DMND);
            place(x, 190, EL_DMND);
        }
        for (int y = 151; y <= 189; y++) {
            place(90, y, EL_DMND);
            place(130, y, EL_DMND);
        }
        for (int x = 100; x <= 120; x += 2)
            place_liquid(c, x, 185, 30, 295.0f);
        long start = volume(c);
        int cool_count = count(c.t);
        for (int k = 0; k < max_parts; k++)
            if (parts[k].type == c.t)
                parts[k].temp = 2000.0f;
        for (int f = 0; f < 60; f++) {
            frames(1);
            ASSERT_EQ(volume(c), start) << c.t << " heating, frame " << f;
        }
        EXPECT_GT(count(c.t), cool_count) << c.t;
        int hot_count = count(c.t);
        for (int f = 0; f < 300; f++) {
            for (int k = 0; k < max_parts; k++)
                if (parts[k].type == c.t)
                    parts[k].temp = 20.0f;
            frames(1);
            ASSERT_EQ(volume(c), start) << c.t << " cooling, frame " << f;
        }
        EXPECT_LT(count(c.t), hot_count) << c.t;
    }
}

TEST_F(CompressibleTest, ScriptWrittenVolumesAndTemperaturesAreSafe)
{
    // Temperatures outside the range, a NaN, and volumes at the int limits
    // must neither trap (a modulo by 0) nor overflow.
    const float temps[] = {-1.0f, -0.5f, NAN, -1e30f, 1e30f};
    const int32_t volumes[][2] = {{INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {-5, 3}};
    for (const auto &c : liquids) {
        for (float temp : temps) {
            for (const auto &v : volumes) {
                sim_reset();
                int i = place_liquid(c, 100, 100, v[0], temp);
                place_liquid(c, 101, 100, v[1], temp);
                for (int k = 0; k < 20; k++)
                    run(c.update, i);
                EXPECT_EQ(parts[i].type, c.t);
                EXPECT_LE(count(c.t), 9);
            }
        }
    }
}

} // namespace
