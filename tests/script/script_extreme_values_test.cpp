// NaN, infinities and the ends of the number ranges written by scripts into
// the maps, the particle fields, the element tables and the settings: none
// reaches the simulation as a value that spreads or removes particles.
#include "script_fixture.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include <string>

#include "app/app_state.h"
#include "elements/element_functions.h"
#include "render/fire_layer.h"
#include "script/console/console_legacy.h"
#include "script/console/console_parse.h"
#include "sim/air/air.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/transition_table.h"
#include "tests/elements/reaction_fixture.h"
#include "ui/ui_state.h"

namespace {

struct hostile_write {
    const char *code; // runs with V bound to the value
    int infinities;   // 0: NaN only
};

class ExtremeValuesTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        memcpy(saved_elements, element_table, sizeof(saved_elements));
        memcpy(saved_transitions, transition_table, sizeof(saved_transitions));
        memcpy(saved_fire, fire_alpha, sizeof(saved_fire));
        saved_outside = outside_temp;
        saved_aheat = aheat_enable;
        elem_install_functions();
        sim_build_move_table();
        grav_alloc_maps();
        sim_reset();
        memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
        paused = 0;
        aheat_enable = 1;
    }
    void TearDown() override
    {
        if (gravityEnable)
            grav_stop();
        memcpy(element_table, saved_elements, sizeof(saved_elements));
        memcpy(transition_table, saved_transitions, sizeof(saved_transitions));
        memcpy(fire_alpha, saved_fire, sizeof(saved_fire));
        outside_temp = saved_outside;
        aheat_enable = saved_aheat;
        sim_build_move_table();
        ScriptTest::TearDown();
    }

    // The frame as the game steps it: the fields, the particles, gravity.
    static void frames(int n)
    {
        for (int k = 0; k < n; k++) {
            air_step();
            if (aheat_enable)
                air_step_ambient_heat();
            sim_update_frame();
            if (gravityEnable)
                grav_sync();
        }
    }
    // A 60 x 50 block of DMND: it neither moves, burns nor melts, so only a
    // value that spreads can take particles from it.
    static void place_block()
    {
        for (int y = 150; y < 200; y++)
            for (int x = 250; x < 310; x++)
                ASSERT_GE(sim_create_particle(create_unchecked, x, y, EL_DMND), 0);
    }
    static int block_count()
    {
        int n = 0;
        for (int y = 150; y < 200; y++)
            for (int x = 250; x < 310; x++)
                n += map_elem(particle_map[y][x]) == EL_DMND;
        return n;
    }
    // The first cell of `map` that is not finite, or "" when there is none.
    static std::string first_non_finite(const char *name, const float *map)
    {
        for (int k = 0; map && k < cell_cols * cell_rows; k++)
            if (!isfinite(map[k]))
                return std::string(name) + " cell " + std::to_string(k);
        return "";
    }
    static std::string non_finite_map()
    {
        const struct {
            const char *name;
            const float *map;
        } maps[] = {
            {"pressure", &pressure_map[0][0]}, {"velocity x", &velocity_x_map[0][0]},
            {"velocity y", &velocity_y_map[0][0]}, {"ambient heat", &aheat_map[0][0]},
            {"mass", grav_mass_map}, {"gravity x", grav_x_map}, {"gravity y", grav_y_map},
            {"gravity magnitude", grav_magnitude_map},
        };
        for (const auto &m : maps) {
            std::string found = first_non_finite(m.name, m.map);
            if (!found.empty())
                return found;
        }
        return "";
    }
    static std::string non_finite_field()
    {
        for (int i = 0; i <= last_index; i++) {
            const particle &p = parts[i];
            if (p.type && !(isfinite(p.x) && isfinite(p.y) && isfinite(p.vx) && isfinite(p.vy) && isfinite(p.temp)))
                return "particle " + std::to_string(i);
        }
        return "";
    }

    // The write with V at NaN (and at both infinities unless the row says
    // otherwise), each followed by 200 frames: the block keeps all its
    // particles and no map or field holds a value that is not finite.
    void expect_block_intact_after(const hostile_write &w)
    {
        const char *values[] = {"0/0", "1/0", "-1/0"};
        for (int k = 0; k < (w.infinities ? 3 : 1); k++) {
            SCOPED_TRACE(std::string(w.code) + " with V = " + values[k]);
            memcpy(element_table, saved_elements, sizeof(saved_elements));
            memcpy(transition_table, saved_transitions, sizeof(saved_transitions));
            sim_build_move_table();
            sim_reset();
            memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
            if (!gravityEnable && strstr(w.code, "gravity"))
                grav_start();
            place_block();
            ASSERT_GE(sim_create_particle(create_unchecked, 100, 100, EL_DMND), 0);
            ASSERT_EQ(block_count(), 3000);
            frames(1);
            run((std::string("V = ") + values[k] + " " + w.code).c_str());
            frames(200);
            EXPECT_EQ(block_count(), 3000);
            EXPECT_EQ(non_finite_map(), "");
            EXPECT_EQ(non_finite_field(), "");
            if (gravityEnable)
                grav_stop();
        }
    }

    element_props saved_elements[element_count];
    element_transition saved_transitions[element_count];
    int32_t saved_fire[fire_alpha_size][fire_alpha_size];
    float saved_outside;
    int32_t saved_aheat;
};

// One gtest case per row, so ctest spreads them.
const hostile_write hostile_writes[] = {
    // The maps.
    {"gvx.set_pressure(10, 10, 1, 1, V)", 1},
    {"gvx.set_pressure(0, 0, 153, 96, V)", 1},
    {"gvx.set_aheat(70, 45, 5, 5, V)", 1},
    {"gvx.set_velocity('x', 70, 45, 5, 5, V)", 1},
    {"gvx.set_velocity('y', 0, 0, 153, 96, V)", 1},
    {"gvx.set_gravity(70, 45, 2, 2, V)", 1},
    // The fields of one particle inside the block, of every particle, and
    // the position of the particle outside it.
    {"gvx.set_property('temp', V, 280, 175)", 1},
    {"gvx.set_property('vx', V, 280, 175)", 1},
    {"gvx.set_property('vy', V)", 1},
    {"gvx.set_property('temp', V)", 1},
    {"gvx.set_property('x', V, 100, 100)", 1},
    {"gvx.set_property('y', V, 100, 100)", 1},
    {"gvx.parts[gvx.get_property('id', 281, 176)].vx = V", 1},
    {"gvx.parts[gvx.get_property('id', 281, 176)].temp = V", 1},
    // The settings and the element and transition tables. The element
    // table has no range: an infinity there is held at the float range, and
    // a property as large as that moves DMND as any huge value would, so
    // only NaN is tried.
    {"pcall(gvx.outside_airtemp, V)", 1},
    {"gvx.setfire(V)", 1},
    {"gvx.el.dmnd.advection = V", 0},
    {"gvx.el.dmnd.gravity = V", 0},
    {"gvx.el.dmnd.heat = V", 0},
    {"gvx.el.dmnd.hotair = V", 0},
    {"gvx.el.dmnd.airdrag = V", 0},
    {"gvx.el.dmnd.diffusion = V", 0},
    {"gvx.eltransition.dmnd.tempHighValue = V", 1},
    {"gvx.eltransition.dmnd.presHighValue = V", 1},
};

class HostileWriteTest : public ExtremeValuesTest, public testing::WithParamInterface<int> {
};

TEST_P(HostileWriteTest, NonFiniteWriteLeavesTheBlockAndTheMapsIntact)
{
    expect_block_intact_after(hostile_writes[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileWriteTest,
                         testing::Range(0, (int)(sizeof(hostile_writes) / sizeof(hostile_writes[0]))));

TEST_F(ExtremeValuesTest, NaNLeavesTheValueAsItWas)
{
    int i = sim_create_particle(create_unchecked, 100, 100, EL_DUST);
    ASSERT_GE(i, 0);
    parts[i].temp = 400;
    parts[i].vx = 0.5f;
    pressure_map[10][10] = 3;
    aheat_map[10][10] = 350;
    velocity_y_map[10][10] = -2;
    grav_mass_map[10 * cell_cols + 10] = 4;
    float heat = element_table[EL_DUST].heat;
    float boil = transition_table[EL_DUST].tempHighValue;
    int32_t fire = fire_alpha[5][5];
    run("N = 0/0 gvx.set_pressure(10, 10, 1, 1, N) gvx.set_aheat(10, 10, 1, 1, N)"
        " gvx.set_velocity('y', 10, 10, 1, 1, N) gvx.set_gravity(10, 10, 1, 1, N)"
        " gvx.set_property('temp', N, 100, 100) gvx.parts[gvx.get_property('id', 100, 100)].vx = N"
        " gvx.set_property('x', N, 100, 100) gvx.el.dust.heat = N gvx.eltransition.dust.tempHighValue = N"
        " gvx.setfire(N) ok = pcall(gvx.outside_airtemp, N)");
    EXPECT_EQ(parts[i].temp, 400);
    EXPECT_EQ(parts[i].vx, 0.5f);
    EXPECT_EQ(parts[i].x, 100);
    EXPECT_EQ(pressure_map[10][10], 3);
    EXPECT_EQ(aheat_map[10][10], 350);
    EXPECT_EQ(velocity_y_map[10][10], -2);
    EXPECT_EQ(grav_mass_map[10 * cell_cols + 10], 4);
    EXPECT_EQ(element_table[EL_DUST].heat, heat);
    EXPECT_EQ(transition_table[EL_DUST].tempHighValue, boil);
    EXPECT_EQ(fire_alpha[5][5], fire);
    EXPECT_EQ(global_number("ok"), 0) << "outside_airtemp refuses NaN with its error";

    // The console's set command writes through the same guard.
    char msg[console_message_size] = "";
    console_execute_legacy(NULL, "set vy all nan", msg);
    console_execute_legacy(NULL, "set temp all -inf", msg);
    EXPECT_FALSE(isnan(parts[i].vy));
    EXPECT_EQ(parts[i].temp, 0);
}

TEST_F(ExtremeValuesTest, InfinitiesTakeTheEndsOfTheRange)
{
    int i = sim_create_particle(create_unchecked, 100, 100, EL_DUST);
    ASSERT_GE(i, 0);
    run("I = 1/0 gvx.set_pressure(10, 10, 1, 1, I) gvx.set_aheat(10, 10, 1, 1, -I)"
        " gvx.set_velocity('x', 10, 10, 1, 1, -I) gvx.set_gravity(10, 10, 1, 1, I)"
        " gvx.set_property('temp', I, 100, 100) gvx.set_property('vy', -I, 100, 100)"
        " gvx.set_property('y', I, 100, 100) gvx.el.dust.airdrag = -I");
    EXPECT_EQ(pressure_map[10][10], 256);
    EXPECT_EQ(aheat_map[10][10], 0);
    EXPECT_EQ(velocity_x_map[10][10], -256);
    EXPECT_EQ(grav_mass_map[10 * cell_cols + 10], FLT_MAX);
    EXPECT_EQ(parts[i].temp, 9999);
    EXPECT_EQ(parts[i].vy, -FLT_MAX);
    EXPECT_EQ(parts[i].y, grid_height - 1);
    EXPECT_EQ(element_table[EL_DUST].airdrag, -FLT_MAX);
}

// The store check of the element tests, reached from here.
struct StoreCheck : ReactionTest {
    using ReactionTest::expect_store_consistent;
};

// Every gvx call that takes a number a float field, a map or a setting is
// made from, in groups (one gtest case each), with V at each hostile value.
const char *const soak_calls[] = {
    // The maps, and the cell arguments of the map calls.
    "gvx.set_pressure(0, 0, 153, 96, V)",
    "gvx.set_aheat(0, 0, 153, 96, V)",
    "gvx.set_velocity('x', 0, 0, 153, 96, V)",
    "gvx.set_velocity('y', 0, 0, 153, 96, V)",
    "gvx.set_gravity(0, 0, 153, 96, V)",
    "gvx.set_pressure(V, V, V, V, 1)",
    "pcall(gvx.get_pressure, V, V)",
    "pcall(gvx.set_wallmap, V, V, V, V, 122)",
    "pcall(gvx.set_elecmap, V, V, V, V, V)",
    // The particle fields, and the particle arguments of the particle calls.
    "gvx.set_property('temp', V)",
    "gvx.set_property('vx', V)",
    "gvx.set_property('vy', V)",
    "gvx.set_property('x', V, 100, 100)",
    "gvx.set_property('y', V, 101, 100)",
    "gvx.set_property('life', V)",
    "gvx.set_property('tmp', V)",
    "gvx.set_property('tmp2', V)",
    "gvx.set_property('ctype', V)",
    "gvx.set_property('dcolour', V)",
    "pcall(gvx.set_property, 'temp', 1, V, V, V, V)",
    "for _, f in ipairs({'temp', 'vx', 'vy', 'x', 'y', 'life', 'tmp', 'tmp2', 'ctype'}) do"
    " gvx.parts[gvx.get_property('id', 102, 100)][f] = V end",
    "pcall(gvx.create, V, V)",
    "pcall(gvx.delete, V)",
    "pcall(gvx.delete, V, V)",
    "pcall(gvx.create_parts, V, V, V, V)",
    "pcall(gvx.create_line, V, V, V, V, V, V)",
    "pcall(gvx.floodfill, V, V)",
    "pcall(gvx.bubble, V, V)",
    "pcall(gvx.get_property, 'temp', V)",
    // The element and transition tables and the settings.
    "for _, e in ipairs({'dust', 'watr', 'fire', 'sprk', 'plut', 'sing'}) do"
    " for _, f in ipairs({'advection', 'airdrag', 'airloss', 'loss', 'collision', 'gravity',"
    " 'diffusion', 'hotair', 'heat'}) do gvx.el[e][f] = V end end",
    "for _, e in ipairs({'dust', 'watr', 'ice', 'metl'}) do"
    " for _, f in ipairs({'presLowValue', 'presHighValue', 'tempLowValue', 'tempHighValue'}) do"
    " gvx.eltransition[e][f] = V end end",
    "pcall(gvx.outside_airtemp, V)",
    "gvx.setfire(V)",
    "gvx.set_decocol(V)",
    "pcall(gvx.maxframes, V)",
    "pcall(gvx.set_selected, V, V, V)",
};

class ScriptSoakTest : public ExtremeValuesTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ExtremeValuesTest::SetUp();
        saved = {max_frames, selected_left, selected_right, selected_alt, deco_colour};
    }
    void TearDown() override
    {
        max_frames = saved.frames;
        selected_left = saved.left;
        selected_right = saved.right;
        selected_alt = saved.alt;
        deco_colour = saved.deco;
        ExtremeValuesTest::TearDown();
    }
    // Rows of assorted elements, particles that move, burn, conduct and decay.
    static void place_mix()
    {
        const int mix[] = {EL_DUST, EL_WATR, EL_FIRE, EL_METL, EL_SPRK, EL_PLUT, EL_ICE, EL_SING, EL_GAS, EL_LIFE};
        for (int y = 100; y < 110; y++)
            for (int x = 100; x < 200; x++)
                sim_create_particle(create_unchecked, x, y, mix[(x + y) % 10]);
    }

    struct {
        int32_t frames;
        int left, right, alt;
        uint32_t deco;
    } saved = {};
};

TEST_P(ScriptSoakTest, HostileNumbersKeepTheStoreAndTheMapsSound)
{
    const char *values[] = {"-2147483648", "2147483647", "-1", "0/0", "1/0", "-1/0", "1e30"};
    const char *code = soak_calls[GetParam()];
    for (const char *v : values) {
        SCOPED_TRACE(std::string(code) + " with V = " + v);
        memcpy(element_table, saved_elements, sizeof(saved_elements));
        memcpy(transition_table, saved_transitions, sizeof(saved_transitions));
        sim_build_move_table();
        sim_reset();
        memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
        place_mix();
        frames(1);
        run((std::string("V = ") + v + " " + code).c_str());
        frames(60);
        StoreCheck::expect_store_consistent();
        // Particles flung at the float range may push a cell past it within
        // a frame; the field steps take every cell back.
        air_step();
        air_step_ambient_heat();
        EXPECT_EQ(non_finite_map(), "");
        if (HasFatalFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptSoakTest,
                         testing::Range(0, (int)(sizeof(soak_calls) / sizeof(soak_calls[0]))));

} // namespace
