// Surface normals: boundary test, contour walk, the march along a velocity
// and the photon wavelength choice.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include "app/app_state.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/surface_normals.h"
#include "sim/wall_table.h"

namespace {

// Draws surfaces with walls or particles, sends a simulated particle at them and checks the normal
// that comes back. The first tests ask about one pixel and direction, or march from a start point
// along a velocity until a surface is met. The later ones cover what the march does to PSCN on its
// way and how a mask of wavelength bits is narrowed. The tests share the global grid, so the
// fixture resets it before each one.
class SurfaceNormalsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed makes rand() give the same sequence in each run, so a failure can be
        // repeated.
        srand(1);
        sand_effect = 0;
        sim_reset();
        sim_build_move_table();
    }

    // Fills cells [cx0..cx1] x [cy0..cy1] with WALL.
    void wall_block(int cx0, int cy0, int cx1, int cy1)
    {
        // Both ends are inclusive and a cell is four pixels wide: cells 30..40 cover pixels 30*4 =
        // 120 to 40*4 + 3 = 163.
        for (int cy = cy0; cy <= cy1; cy++)
            for (int cx = cx0; cx <= cx1; cx++)
                wall_map[cy][cx] = WL_WALL;
    }

    // Returns the particle's index in parts, which the PSCN test keeps to read the particle back.
    int put(int x, int y, int t) { return sim_create_particle(create_unchecked, x, y, t); }
};

// The mode flag shares one int with the element id, so the glass variant passes through the same
// element parameter.
const int glass = (int)EL_GLAS | (int)normal_glass_mode;
const int phot_glass = (int)EL_PHOT | (int)normal_glass_mode;

TEST_F(SurfaceNormalsTest, FlatFaceGivesTheOutwardNormalAndAMirroredVelocity)
{
    wall_block(30, 20, 40, 40); // pixels x 120..163, y 80..163
    EXPECT_TRUE(sim_is_boundary(EL_PHOT, 120, 120));
    EXPECT_FALSE(sim_is_boundary(EL_PHOT, 121, 120)) << "inside the block";
    EXPECT_FALSE(sim_is_boundary(EL_PHOT, 119, 120)) << "free pixel";

    float nx = 0, ny = 0;
    // The march starts three pixels left of the face, so one step of velocity 3 lands on the
    // boundary pixel 120.
    ASSERT_TRUE(sim_get_normal_along(EL_PHOT, 117, 120, 3, 0, &nx, &ny));
    EXPECT_FLOAT_EQ(nx, -1);
    EXPECT_NEAR(ny, 0, 1e-6);
    float vx = 3, vy = 0;
    float dot = vx * nx + vy * ny;
    // Mirrors v as v - 2(v.n)n: the dot product is 3 * -1 = -3, giving 3 - 2 * -3 * -1 = -3.
    EXPECT_FLOAT_EQ(vx - 2 * dot * nx, -3);

    // The top face seen by a particle falling onto it.
    ASSERT_TRUE(sim_get_normal(EL_PHOT, 140, 80, 0, 0.2f, &nx, &ny));
    EXPECT_NEAR(nx, 0, 1e-6);
    EXPECT_FLOAT_EQ(ny, -1);
}

TEST_F(SurfaceNormalsTest, NoNormalWithoutASurfaceToFollow)
{
    put(100, 100, EL_DMND);
    float nx, ny;
    EXPECT_TRUE(sim_is_boundary(EL_PHOT, 100, 100));
    EXPECT_FALSE(sim_get_normal_along(EL_PHOT, 95, 100, 3, 0, &nx, &ny)) << "isolated pixel";
    EXPECT_FALSE(sim_get_normal(EL_PHOT, 100, 100, 0, 0, &nx, &ny)) << "no direction";
    EXPECT_FALSE(sim_get_normal_along(EL_PHOT, 50, 50, 3, 0, &nx, &ny)) << "nothing ahead";
    EXPECT_FALSE(sim_get_normal_along(EL_PHOT, 50, 50, 0, 0, &nx, &ny)) << "no velocity";

    // A two-pixel stub gives each walker one step at most: too short a chord.
    put(100, 101, EL_DMND);
    EXPECT_FALSE(sim_get_normal(EL_PHOT, 100, 100, 0.2f, 0, &nx, &ny));
}

TEST_F(SurfaceNormalsTest, GlassModeFollowsTheSurfaceOfGlass)
{
    for (int x = 40; x <= 80; x++)
        for (int y = 0; y <= 30; y++)
            put(x, y, EL_GLAS);
    EXPECT_TRUE(sim_is_boundary(glass, 60, 0)) << "the row above is off the grid";
    EXPECT_FALSE(sim_is_boundary(glass, 60, 10));
    EXPECT_TRUE(sim_is_boundary(glass, 40, 10));
    EXPECT_FALSE(sim_is_boundary(glass, 39, 10)) << "not glass";
    EXPECT_FALSE(sim_is_boundary(glass, -1, 10));
    float nx, ny;
    ASSERT_TRUE(sim_get_normal_along(phot_glass, 37.5f, 15, 3, 0, &nx, &ny));
    EXPECT_FLOAT_EQ(nx, -1);
    EXPECT_NEAR(ny, 0, 1e-6);
}

TEST_F(SurfaceNormalsTest, PhotonSparksPscnBesideNscn)
{
    struct {
        int element;
        int pscn_life;
        int nscn_beside;
        int sparked;
    } cases[] = {
        {EL_PHOT, 0, 1, 1},
        {EL_PHOT, 3, 1, 0},
        {EL_PHOT, 0, 0, 0},
        {phot_glass, 0, 1, 0},
        {EL_NEUT, 0, 1, 0},
    };
    for (const auto &c : cases) {
        // A spark left by one case would otherwise still be on the grid in the next.
        sim_reset();
        int p = put(100, 100, EL_PSCN);
        parts[p].life = c.pscn_life;
        if (c.nscn_beside)
            put(100, 101, EL_NSCN);
        float nx, ny;
        // The returned normal is ignored, because the spark is a side effect of the march: from x
        // 97 with velocity 3 it reaches the PSCN at 100.
        sim_get_normal_along(c.element, 97, 100, 3, 0, &nx, &ny);
        if (c.sparked) {
            EXPECT_EQ(parts[p].type, EL_SPRK);
            EXPECT_EQ(parts[p].ctype, EL_PSCN);
            EXPECT_EQ(parts[p].life, 4);
        } else {
            EXPECT_EQ(parts[p].type, EL_PSCN) << c.element << " life " << c.pscn_life;
        }
    }
}

TEST_F(SurfaceNormalsTest, WavelengthNarrowsToOneBandOfFive)
{
    int mask = 0;
    EXPECT_EQ(sim_pick_wavelength(&mask), -1);
    mask = 0x7C00; // bits 10..14
    // Five set bits leave room for one band, so the pick must be its middle bit, 12, and the mask
    // stays as it was.
    EXPECT_EQ(sim_pick_wavelength(&mask), 12);
    EXPECT_EQ(mask, 0x7C00);
    mask = 0x10;
    EXPECT_EQ(sim_pick_wavelength(&mask), 4);

    int seen_low = 0, seen_high = 0;
    for (int n = 0; n < 2000; n++) {
        // Thirty set bits allow a five-bit band to start at bits 0 to 25; the pick is start + 2,
        // hence 2 to 27.
        mask = 0x3FFFFFFF;
        int b = sim_pick_wavelength(&mask);
        ASSERT_GE(b, 2);
        ASSERT_LE(b, 27);
        EXPECT_EQ(mask, 31 << (b - 2));
        seen_low |= b == 2;
        seen_high |= b == 27;
    }
    EXPECT_TRUE(seen_low && seen_high) << "every start bit 0..25 is possible";

    // The band must lie between the two set bits: starts 3 to 16 give middles 5 to 18.
    mask = (1 << 3) | (1 << 20);
    int b = sim_pick_wavelength(&mask);
    EXPECT_GE(b, 5);
    EXPECT_LE(b, 18);
    EXPECT_EQ(mask & ~(31 << (b - 2)), 0);
}

} // namespace
