// Air views per cell and the gravity-zone shading.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "render/air_display.h"
#include "render/frame_buffer.h"
#include "render/heat_gradient.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"

namespace {

// Puts chosen values into one air cell, renders a single view into a private frame and compares
// the resulting pixels with packed 0xRRGGBB colours. The fixture resets the simulation and the
// view settings before a test, so a test sets just the map entries it needs. The helper view()
// selects the mode, renders and checks that the cell is one flat colour before handing it back.
// Map values persist between calls inside a test, and later expectations build on that. The last
// test uses the same frame for the gravity shading, which blends over what is already there.
uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

class AirDisplayTest : public testing::Test {
protected:
    void SetUp() override
    {
        grav_alloc_maps();
        sim_reset();
        find_mode = 0;
        display_mode = 0;
        aheat_enable = 1;
        // The fill is a colour that none of the views is expected to give, so a pixel the renderer
        // skipped differs from one it painted black.
        frame.assign(screen_words, 0x123456);
    }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    // The colour of cell (5, 7) under the given view, checked on all 16 pixels.
    uint32_t view(int mode)
    {
        display_mode = mode;
        render_air(frame.data());
        // Cells are 4 pixels wide and high and maps are indexed [row][column], so entry [7][5]
        // starts at x = 5 * 4 = 20, y = 7 * 4 = 28.
        uint32_t c = at(20, 28);
        for (int dy = 0; dy < 4; dy++)
            for (int dx = 0; dx < 4; dx++)
                EXPECT_EQ(at(20 + dx, 28 + dy), c);
        return c;
    }
    std::vector<uint32_t> frame;
};

TEST_F(AirDisplayTest, PressureView)
{
    // Full brightness is reached at a pressure of 8 and the result is truncated: 4 * 255 / 8 =
    // 127.5 gives 127, and -2 gives 63 in blue. Larger values saturate, and NaN must come out
    // black.
    struct {
        float p;
        uint32_t expect;
    } cases[] = {
        {4, rgb(127, 0, 0)}, {-8, rgb(0, 0, 255)}, {100, rgb(255, 0, 0)},
        {0, 0},              {-2, rgb(0, 0, 63)},  {NAN, 0},
    };
    for (auto &c : cases) {
        pressure_map[7][5] = c.p;
        velocity_x_map[7][5] = 8; // not shown in this view
        EXPECT_EQ(view(DISP_AIR_PRESSURE), c.expect) << c.p;
    }
    // Pressure wins over velocity, which wins over heat and the mixed view.
    pressure_map[7][5] = 4;
    // The cell still has velocity_x 8 from the loop, so the velocity view gives full red plus
    // green 127 from the pressure of 4.
    EXPECT_EQ(view(DISP_AIR_PRESSURE | DISP_AIR_VELOCITY), rgb(127, 0, 0));
    EXPECT_EQ(view(DISP_AIR_VELOCITY | DISP_AIR_HEAT | DISP_AIR_MIXED), rgb(255, 127, 0));
}

// Red follows the size of the x velocity, blue that of the y velocity and green the positive
// pressure, all on the scale of 8: -4 gives 127, 8 gives 255 and pressure 2 gives 63.
TEST_F(AirDisplayTest, VelocityView)
{
    pressure_map[7][5] = 2;
    velocity_x_map[7][5] = -4;
    velocity_y_map[7][5] = 8;
    EXPECT_EQ(view(DISP_AIR_VELOCITY), rgb(127, 63, 255));
    pressure_map[7][5] = -3; // negative pressure shows no green
    EXPECT_EQ(view(DISP_AIR_VELOCITY), rgb(127, 0, 255));
}

TEST_F(AirDisplayTest, HeatViewReadsTheGradientAtSeventyPercent)
{
    aheat_map[7][5] = 273.15f;
    // Gradient entries are three bytes long, so this is entry 30, and offset 3069 below is entry
    // 1023. The channels are scaled and truncated one by one.
    const uint8_t *e = heat_gradient + 3 * 30;
    EXPECT_EQ(view(DISP_AIR_HEAT), rgb((int)(e[0] * 0.7f), (int)(e[1] * 0.7f), (int)(e[2] * 0.7f)));
    aheat_map[7][5] = 20000.0f; // clamped to 9999: the last whole entry
    const uint8_t *last = heat_gradient + 3069;
    EXPECT_EQ(view(DISP_AIR_HEAT), rgb((int)(last[0] * 0.7f), (int)(last[1] * 0.7f), (int)(last[2] * 0.7f)));
    // The cell keeps its 20000, so the black result comes from the switch alone.
    aheat_enable = 0;
    EXPECT_EQ(view(DISP_AIR_HEAT), 0u);
}

TEST_F(AirDisplayTest, MixedView)
{
    // Red and blue share a, green is b; positive pressure adds to red and negative pressure to
    // blue. The terms are truncated before they are summed: the last row's blue is 127 + 63 = 190,
    // while truncating the sum 191.25 would give 191.
    struct {
        float p, vx, vy;
        uint32_t expect;
    } cases[] = {
        {8, 0, 0, rgb(127, 0, 0)},
        {-16, 0, 0, rgb(0, 0, 255)},
        {0, 12, 0, rgb(127, 153, 127)},  // a = 12/24, b = 12/20
        {16, 24, 20, rgb(255, 255, 255)}, // sums saturate
        {-4, 0, -10, rgb(127, 106, 190)}, // a = 10/20, b = 10/24, blue adds 4/16
    };
    for (auto &c : cases) {
        pressure_map[7][5] = c.p;
        velocity_x_map[7][5] = c.vx;
        velocity_y_map[7][5] = c.vy;
        EXPECT_EQ(view(DISP_AIR_MIXED), c.expect) << c.p << " " << c.vx << " " << c.vy;
    }
}

TEST_F(AirDisplayTest, FindingDimsTheViewUnlessTheAlternateLookIsOn)
{
    pressure_map[7][5] = 8;
    find_mode = 0x2;
    // Pressure 8 is full red, and dimming leaves a tenth of it: 255 becomes 25.
    EXPECT_EQ(view(DISP_AIR_PRESSURE), rgb(25, 0, 0));
    find_mode = 0x8 | 0x2;
    EXPECT_EQ(view(DISP_AIR_PRESSURE), rgb(255, 0, 0));
}

TEST_F(AirDisplayTest, ViewCoversTheSimulationAreaOnly)
{
    // This is the last cell of the maps; its far corner is pixel (152 * 4 + 3, 95 * 4 + 3) = (611,
    // 383). Cells at rest are painted black over the fill, while column 612 and row 384 keep it.
    pressure_map[95][152] = 8;
    display_mode = DISP_AIR_PRESSURE;
    render_air(frame.data());
    EXPECT_EQ(at(611, 383), rgb(255, 0, 0));
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(612, 0), 0x123456u);
    EXPECT_EQ(at(0, 384), 0x123456u);
}

TEST_F(AirDisplayTest, GravityZonesDimAndTintWhereGravityActs)
{
    // On black only the added tint remains: 30600 >> 8 = 119 and 24000 >> 8 = 93 on a cell's
    // diagonal, and a faint grey elsewhere.
    frame.assign(screen_words, 0);
    grav_mask[7 * cell_cols + 5] = 0; // inside an enclosure
    frame[10 * screen_width + 10] = rgb(200, 100, 50);
    render_gravity_zones(frame.data());
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(at(k, k), rgb(119, 93, 0)) << k;
    EXPECT_EQ(at(1, 0), rgb(15, 15, 15));
    EXPECT_EQ(at(3, 2), rgb(15, 15, 15));
    // (10, 10) lies on its cell's diagonal.
    EXPECT_EQ(at(10, 10), rgb((135 * 200 + 30600) >> 8, (135 * 100 + 24000) >> 8, (135 * 50) >> 8));
    // This pixel is on the diagonal of the masked cell (5, 7), where the tint would be strongest
    // if it were applied.
    EXPECT_EQ(at(21, 29), 0u);
    EXPECT_EQ(at(612, 0), 0u);
}

} // namespace
