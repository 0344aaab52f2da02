// Every enabled element with one field at a time held at an end of its
// range, NaN, an infinity or a huge number, as a script or a save may leave
// it, among neighbours it reacts with: 60 frames run without a fault the
// sanitizers see, the store stays consistent and the maps finite.
#include <float.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>

#include <string>

#include "sim/air/air.h"
#include "tests/elements/reaction_fixture.h"

namespace {

struct soak_field {
    const char *name;
    size_t offset;
    int is_float;
};

const soak_field soak_fields[] = {
    {"life", offsetof(particle, life), 0},    {"ctype", offsetof(particle, ctype), 0},
    {"x", offsetof(particle, x), 1},          {"y", offsetof(particle, y), 1},
    {"vx", offsetof(particle, vx), 1},        {"vy", offsetof(particle, vy), 1},
    {"temp", offsetof(particle, temp), 1},    {"aux0", offsetof(particle, aux0), 1},
    {"aux1", offsetof(particle, aux1), 1},    {"flags", offsetof(particle, flags), 0},
    {"tmp", offsetof(particle, tmp), 0},      {"tmp2", offsetof(particle, tmp2), 0},
    {"dcolour", offsetof(particle, dcolour), 0},
};
const int soak_field_count = sizeof(soak_fields) / sizeof(soak_fields[0]);

// The values in turn; the last four exist only for the float fields.
const struct {
    const char *name;
    int32_t i;
    float f;
} soak_values[] = {
    {"INT_MIN", INT_MIN, -2147483648.0f}, {"INT_MAX", INT_MAX, 2147483648.0f},
    {"-1", -1, -1.0f},                    {"NaN", 0, NAN},
    {"+inf", 0, INFINITY},                {"-inf", 0, -INFINITY},
    {"1e30", 0, 1e30f},
};
const int soak_int_values = 3;

// The families elements react with: water and its kin, conductors and
// sparks, fire and fuel, powders, radioactive and energy particles, plants,
// gases, ice, acid, cloners' targets and the singularities.
const int soak_neighbours[] = {
    EL_WATR, EL_METL, EL_SPRK, EL_FIRE, EL_DUST, EL_NEUT, EL_PLNT, EL_OXYG,
    EL_ICE,  EL_PHOT, EL_ELEC, EL_ACID, EL_LAVA, EL_WOOD, EL_HYGN, EL_SALT,
    EL_PLUT, EL_GAS,  EL_STNE, EL_WTRV, EL_CO2,  EL_PSCN, EL_NSCN, EL_INST,
    EL_CLNE, EL_BHOL, EL_LN2,  EL_OIL,  EL_CNCT, EL_GLAS, EL_SING,
};

// Elements are soaked in groups, one gtest case each, so ctest spreads them.
const int soak_groups = 15; // 12 elements each, one above the other

class ExtremeFieldsTest : public ReactionTest, public testing::WithParamInterface<int> {
protected:
    // The particle of element t at (x, y) with its ring of neighbours, the
    // ring's elements chosen by `turn`; -1 when t could not be placed.
    static int place_with_ring(int t, int x, int y, int turn)
    {
        int i = sim_create_particle(create_unchecked, x, y, t);
        if (i < 0)
            return -1;
        const int n = sizeof(soak_neighbours) / sizeof(soak_neighbours[0]);
        int k = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) {
                if (!dx && !dy)
                    continue;
                int e = soak_neighbours[(turn * 5 + k++) % n];
                if (e && element_table[e].enabled)
                    sim_create_particle(create_unchecked, x + dx, y + dy, e);
            }
        return i;
    }
    // The frame as the game steps it, fields first.
    static void soak_frames(int n)
    {
        for (int k = 0; k < n; k++) {
            air_step();
            air_step_ambient_heat();
            sim_update_frame();
        }
    }
    static std::string non_finite_map()
    {
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++)
                if (!isfinite(pressure_map[y][x]) || !isfinite(velocity_x_map[y][x]) ||
                    !isfinite(velocity_y_map[y][x]) || !isfinite(aheat_map[y][x]))
                    return std::to_string(x) + "," + std::to_string(y);
        return "";
    }
    // One run: a copy of each element of the group per field, each copy with
    // that field at value v, all on one grid so the frames are shared.
    void soak(int group, int v)
    {
        reset();
        aheat_enable = 1;
        int row = 0;
        for (int t = 1 + group; t < element_count; t += soak_groups) {
            if (!element_table[t].enabled)
                continue;
            for (int f = 0; f < soak_field_count; f++) {
                const soak_field &field = soak_fields[f];
                if (!field.is_float && v >= soak_int_values)
                    continue;
                int i = place_with_ring(t, 20 + f * 44, 20 + row * 29, f + t);
                if (i < 0)
                    continue;
                unsigned char *at = (unsigned char *)&parts[i] + field.offset;
                if (field.is_float)
                    memcpy(at, &soak_values[v].f, sizeof(float));
                else
                    memcpy(at, &soak_values[v].i, sizeof(int32_t));
            }
            row++;
        }
        soak_frames(60);
        expect_store_consistent();
        air_step();
        air_step_ambient_heat();
        EXPECT_EQ(non_finite_map(), "") << "non-finite map cell after the field steps";
    }
};

TEST_P(ExtremeFieldsTest, ElementsSurviveEveryField)
{
    std::string names;
    for (int t = 1 + GetParam(); t < element_count; t += soak_groups)
        names += std::string(" ") + element_table[t].name;
    for (int v = 0; v < (int)(sizeof(soak_values) / sizeof(soak_values[0])); v++) {
        SCOPED_TRACE("every field of" + names + " at " + soak_values[v].name);
        soak(GetParam(), v);
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, ExtremeFieldsTest, testing::Range(0, soak_groups));

} // namespace
