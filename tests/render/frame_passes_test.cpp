// The background and scene passes: backgrounds, field lines, EMP flash,
// gravity zones, persistence, warp and the find overlay, and a screenshot
// of a whole frame under Xvfb.
#include <gtest/gtest.h>

#include <string.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

#include "../xvfb_display.h"
#include "app/app_state.h"
#include "elements/side_tables.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "render/zoom_window.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Packs the channels as 0x00RRGGBB, the layout of the frame words compared below. Nothing is
// masked, so each channel has to be 0 to 255 or it spills into its neighbour.
uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

class FramePassesTest : public testing::Test {
protected:
    // Puts the globals that the passes read into a known state: default modes, gravity off,
    // running. The persistence phase of 0 matters, because the fading tests count frames from it,
    // and tool 1 keeps the gravity zones hidden. Both frames start black, so the expected colours
    // are blends over zero.
    void SetUp() override
    {
        grav_alloc_maps();
        sim_reset();
        display_mode = 0;
        render_mode = 0;
        find_mode = 0;
        paused = 0;
        gravityEnable = 0;
        drawgrav_enable = 0;
        persistence_phase = 0;
        last_selected_tool = 1;
        target.assign(screen_words, 0);
        source.assign(screen_words, 0);
    }
    // Reads the scene's frame without a bounds check, so the caller has to stay inside the screen.
    uint32_t at(int x, int y) const { return target[y * screen_width + x]; }
    std::vector<uint32_t> target, source;
};

// Fusion heat (up to 15000 K, stored unclamped) in particles and in the
// ambient heat, drawn in every render, colour, heat and display mode: every
// reader that turns a temperature into a table entry must stay inside its
// table (the sanitizer build checks the reads).
TEST_F(FramePassesTest, FusionHeatDrawsInEveryModeInsideTheTables)
{
    const int hot[] = {EL_OXYG, EL_CO2, EL_WARP, EL_NBLE, EL_BRMT, EL_LAVA, EL_GLOW,
                       EL_FILT, EL_QRTZ, EL_PLSM, EL_PHOT, EL_NEUT, EL_DUST};
    // The particles stand three pixels apart on row 100, from x = 100 to 136, so no two share a
    // pixel.
    int x = 100;
    for (int t : hot) {
        int i = sim_create_particle(create_unchecked, x, 100, t);
        // The result indexes parts on the next line, so a negative one has to end the test here.
        ASSERT_GE(i, 0) << t;
        // The heat is written straight into the slot after creation, so the value reaches the
        // renderer unclamped.
        parts[i].temp = 15000.0f;
        x += 3;
    }
    // Cells are 4 pixels wide, so cell (25, 25) covers pixels 100 to 103 both ways and lies under
    // the first particle.
    aheat_map[25][25] = 15000.0f;
    const int saved_aheat = aheat_enable, saved_heatmode = heatmode, saved_colour = color_mode;
    aheat_enable = 1;
    paused = 1; // the heat range is taken, the particles keep their heat
    heatmode = 1;
    sim_update_frame();
    // The scale's top has to reach the hottest particle exactly, since the drawing below maps
    // temperatures against it.
    EXPECT_EQ(heat_scale_max, 15000);
    const int colours[] = {0, colour_mode_heat, colour_mode_life, colour_mode_heat_gradient,
                           colour_mode_basic};
    for (int heat = 0; heat <= 2; heat++)
        for (int c : colours)
            for (const mode_choice &r : render_mode_choices) {
                heatmode = heat;
                color_mode = c;
                render_mode = (int)r.value;
                render_background(target.data());
                render_scene(target.data(), NULL);
            }
    // The loops above leave the last colour and render choices set. Both are pinned here so that
    // only the display mode varies in the next loop.
    color_mode = colour_mode_heat;
    render_mode = (int)render_mode_choices[0].value;
    for (const mode_choice &d : display_mode_choices) {
        display_mode = (int)d.value;
        render_background(target.data());
        render_scene(target.data(), NULL);
    }
    EXPECT_NE(at(100, 100), 0u) << "the hottest particle is drawn";
    // SetUp does not reset these three globals, so later tests would inherit the changed values
    // without this.
    aheat_enable = saved_aheat;
    heatmode = saved_heatmode;
    color_mode = saved_colour;
}

TEST_F(FramePassesTest, EmpFlashDecaysOnlyWhileRunning)
{
    // A running frame takes 3 off the flash and stops at 0: 40 becomes 37 and 1 becomes 0. The
    // limits 0 and 40 hold while paused too, as the -5 and 50 rows show. The running row with 90
    // ends at 40 rather than 37, so the upper limit is applied after the decrement.
    struct {
        int flash, paused, expect;
    } cases[] = {
        {40, 0, 37}, {1, 0, 0}, {25, 0, 22}, {0, 0, 0}, {40, 1, 40}, {50, 1, 40}, {-5, 1, 0}, {90, 0, 40},
    };
    for (auto &c : cases) {
        emp_flash = c.flash;
        paused = c.paused;
        render_scene(target.data(), NULL);
        EXPECT_EQ(emp_flash, c.expect) << c.flash << (c.paused ? " paused" : "");
    }
}

TEST_F(FramePassesTest, FlashIsDrawnOnlyWithAnEffectBit)
{
    render_mode = 0xFFF381; // the default list: no effect bit
    emp_flash = 40;
    // Pausing holds the flash at 40, so both scenes below see the same strength and only the
    // render mode differs.
    paused = 1;
    render_scene(target.data(), NULL);
    EXPECT_EQ(at(100, 100), 0u);

    render_mode = 0x01000000;
    render_scene(target.data(), NULL);
    // (100, 160, 255) at alpha 92 over black.
    EXPECT_EQ(at(100, 100), rgb(35, 57, 91));
    // The flash covers the simulation area only: x = 611 and y = 383 are its last column and row,
    // and the next ones stay black.
    EXPECT_EQ(at(611, 383), rgb(35, 57, 91));
    EXPECT_EQ(at(612, 100), 0u);
    EXPECT_EQ(at(100, 384), 0u);
}

TEST_F(FramePassesTest, PersistentPictureFadesEveryThirdFrame)
{
    display_mode = DISP_PERSISTENT;
    source[10 * screen_width + 10] = rgb(5, 0, 200);
    source[400 * screen_width + 10] = rgb(9, 9, 9); // below the simulation rows
    // Phase 0 takes one off each channel that is not already zero, so (5, 0, 200) is stored as (4,
    // 0, 199). Phases 1 and 2 store the source unchanged. Each frame copies the source afresh
    // instead of fading the stored picture, which is why the second value is back at 200.
    const uint32_t expect[] = {rgb(4, 0, 199), rgb(5, 0, 200), rgb(5, 0, 200), rgb(4, 0, 199)};
    for (int frame = 0; frame < 4; frame++) {
        render_scene(target.data(), source.data());
        EXPECT_EQ(persistence_buffer[10 * screen_width + 10], expect[frame]) << frame;
        EXPECT_EQ(persistence_phase, (frame + 1) % 3);
    }
    // Without a source nothing is kept.
    memset(persistence_buffer, 0, sizeof(persistence_buffer));
    // The buffer was just cleared, so a pixel other than zero would mean that the pass had written
    // to it without a source.
    render_scene(target.data(), NULL);
    EXPECT_EQ(persistence_buffer[10 * screen_width + 10], 0u);
}

TEST_F(FramePassesTest, PersistentPictureIsTakenBeforeTheSigns)
{
    display_mode = DISP_PERSISTENT;
    // Phase 1 is one of the two phases that copy without fading.
    persistence_phase = 1;
    signs[0].x = 100;
    signs[0].y = 100;
    snprintf(signs[0].text, sizeof(signs[0].text), "trail");
    // Target and source are the same frame here, so a copy taken after the signs would contain the
    // box. The buffer's zero at the box corner proves the order.
    render_scene(target.data(), target.data());
    EXPECT_EQ(at(100, 82), 0xC0C0C0u); // the box's top-left corner
    EXPECT_EQ(persistence_buffer[82 * screen_width + 100], 0u);
}

TEST_F(FramePassesTest, BackgroundChoices)
{
    for (int i = 0; i < persistence_width * persistence_height; i++)
        persistence_buffer[i] = 0x0A0B0C;
    // This pressure would paint the corner red in the pressure view. The first background below
    // has to ignore it, because no display bit is set.
    pressure_map[0][0] = 8;
    target.assign(screen_words, 0x777777);
    render_background(target.data());
    EXPECT_EQ(at(0, 0), 0u);
    EXPECT_EQ(at(628, 383), 0u);
    EXPECT_EQ(at(0, 384), 0x777777u); // the bar below is not touched

    display_mode = DISP_PERSISTENT;
    render_background(target.data());
    EXPECT_EQ(at(0, 0), 0x0A0B0Cu);
    EXPECT_EQ(at(628, 383), 0x0A0B0Cu);

    // Pressure and persistent: the pressure view shows, the picture is still kept.
    display_mode = DISP_AIR_PRESSURE | DISP_PERSISTENT;
    // The pressure view wins over the kept picture: the corner turns red although the buffer still
    // holds 0x0A0B0C.
    render_background(target.data());
    EXPECT_EQ(at(0, 0), rgb(255, 0, 0));
    source[50 * screen_width + 50] = rgb(0, 50, 0);
    render_scene(target.data(), source.data());
    // This is the first scene of the test, so the phase is still 0 and the copy fades: green 50 is
    // kept as 49 and the zero channels stay at zero.
    EXPECT_EQ(persistence_buffer[50 * screen_width + 50], rgb(0, 49, 0));
}

TEST_F(FramePassesTest, BackgroundEndsWithTheWalls)
{
    // Cell (1, 1) covers pixels 4 to 7, and its pressure alone would make (5, 5) red. Grey there
    // shows that the walls are drawn over the pressure view.
    wall_map[1][1] = WL_WALL;
    display_mode = DISP_AIR_PRESSURE;
    pressure_map[1][1] = 8;
    render_background(target.data());
    EXPECT_EQ(at(5, 5), 0x808080u);
}

TEST_F(FramePassesTest, FieldLinesStepAgainstTheField)
{
    gravityEnable = 1;
    // The gravity maps are flat, indexed by row * cell_cols + column. Cell (10, 10) starts at
    // pixel (40, 40), the origin of the line checked below.
    grav_x_map[10 * cell_cols + 10] = 4;
    render_background(target.data());
    EXPECT_EQ(at(38, 40), 0u) << "field lines are off";

    drawgrav_enable = 1;
    grav_x_map[20 * cell_cols + 20] = 0.0005f; // too weak to draw
    grav_y_map[30 * cell_cols + 10] = 20;      // o = 400: saturates
    render_background(target.data());
    // A positive x component draws towards smaller x, so the line leaves (40, 40) to the left. The
    // strength o is 20 times the field here: 4 gives 80.
    for (int d : {2, 4, 6, 8})
        EXPECT_EQ(at(40 - d, 40), 0x4F4F4Fu) << d; // (80 * 255) >> 8
    EXPECT_EQ(at(40, 40), 0u);
    EXPECT_EQ(at(79, 80), 0u);
    // The strong field sits in row 30, so its line starts at (40, 120) and runs upwards. The two
    // probes lie 10 and 40 pixels along it, both at full white.
    EXPECT_EQ(at(40, 110), 0xFFFFFFu);
    EXPECT_EQ(at(40, 80), 0xFFFFFFu);

    // Lines need both switches: drawgrav_enable is still on, yet nothing is drawn with gravity
    // off.
    gravityEnable = 0;
    render_background(target.data());
    EXPECT_EQ(at(38, 40), 0u);
}

TEST_F(FramePassesTest, GravityZonesWhileTheGravityWallToolIsHeld)
{
    render_scene(target.data(), NULL);
    EXPECT_EQ(at(1, 0), 0u);
    // Wall types become tool numbers by adding 100. No gravity wall has been placed, so the faint
    // tint comes from holding the tool alone.
    last_selected_tool = WL_GRAVWALL + 100;
    render_scene(target.data(), NULL);
    EXPECT_EQ(at(1, 0), rgb(15, 15, 15));
}

TEST_F(FramePassesTest, WarpAddsTheSceneOntoTheSource)
{
    // The source is black, so adding the scene to it gives exactly the scene's colour, which makes
    // the sum easy to check.
    target.assign(screen_words, rgb(10, 20, 30));
    display_mode = DISP_WARP;
    render_scene(target.data(), source.data());
    EXPECT_EQ(source[5 * screen_width + 5], 0u) << "gravity is off";

    gravityEnable = 1;
    render_scene(target.data(), source.data());
    EXPECT_EQ(source[5 * screen_width + 5], rgb(10, 20, 30));
    // The corner pixel keeps its old value even with gravity on, so the pass does not write the
    // whole frame.
    EXPECT_EQ(source[0], 0u);
}

TEST_F(FramePassesTest, FindOverlayWithTheAlternateBit)
{
    wall_map[0][0] = WL_WALL;
    selected_left = WL_WALL + 100;
    for (int i = 0; i < screen_words; i++)
        video_buffer[i] = 0xFFFFFF;
    find_mode = 0x1;
    // The overlay works in place, with one buffer as both target and source. It is not refilled
    // between the two calls, so the second call works on the result of the first.
    render_scene(video_buffer, video_buffer);
    EXPECT_EQ(video_buffer[0], 0xFFFFFFu);
    find_mode = 0x9;
    render_scene(video_buffer, video_buffer);
    // 0x9 is the find bit 0x1 plus the alternate bit 0x8. With both, the matching wall turns red
    // and the pixel at (100, 100), which does not match, ends up dark grey.
    EXPECT_EQ(video_buffer[0], 0xFF0000u);
    EXPECT_EQ(video_buffer[100 * screen_width + 100], 0x181818u);
}

// A whole frame shown in a real window: the pixels read back from the X
// server equal the frame buffer.
class FrameScreenshotTest : public FramePassesTest {
protected:
    void SetUp() override
    {
        FramePassesTest::SetUp();
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with a half-built fixture.
        ASSERT_EQ(x.start("800x600x24"), 1) << "Xvfb did not start";
        // The server resets whenever its last client leaves and refuses
        // connections meanwhile: one connection is held for the whole test.
        for (int tries = 0; tries < 200 && !hold; tries++) {
            // Up to 200 tries with 25 ms between them give the server about five seconds to accept
            // a client.
            hold = XOpenDisplay(x.name().c_str());
            if (!hold)
                xvfb_display::sleep_ms(25);
        }
        ASSERT_NE(hold, nullptr) << "Xvfb takes no connections";
        // The read-back compares window and buffer pixel by pixel, which needs a scale of one.
        window_scale = 1;
        kiosk_enable = 0;
    }
    void TearDown() override
    {
        // SDL drops its own connection first, then the held one is closed, and only then does the
        // server stop, so no client outlives it.
        SDL_Quit();
        if (hold)
            XCloseDisplay(hold);
        x.stop();
    }
    xvfb_display x;
    Display *hold = NULL;
};

void build_scene(void)
{
    display_mode = DISP_AIR_PRESSURE;
    // The pressure rises from left to right and crosses zero at column 76: column 0 gets -9.5 and
    // column 152 gets 9.5, enough for full blue and full red.
    for (int cy = 0; cy < cell_rows; cy++)
        for (int cx = 0; cx < cell_cols; cx++)
            pressure_map[cy][cx] = (cx - 76) / 8.0f;
    // Rows 80 and 70 start at y = 320 and y = 280, and columns 10 to 59 span x = 40 to 239.
    for (int cx = 10; cx < 60; cx++) {
        wall_map[80][cx] = WL_WALL;
        wall_map[70][cx] = WL_GRAVWALL;
    }
    for (int cy = 30; cy < 60; cy++)
        wall_map[cy][100] = WL_EWALL;
    wall_map[40][120] = WL_STREAM;
    snprintf(signs[0].text, sizeof(signs[0].text), "Grovix");
    signs[0].x = 80;
    signs[0].y = 200;
    snprintf(signs[1].text, sizeof(signs[1].text), "{p}");
    signs[1].x = 500;
    signs[1].y = 150;
    signs[1].justification = 1;
    snprintf(signs[2].text, sizeof(signs[2].text), "{c:42|A link}");
    signs[2].x = 300;
    signs[2].y = 10;
    // A 16-pixel source at factor 8 makes a 128-pixel window, so x = 612 - 128 sets it flush with
    // the simulation's right edge. The source covers y = 312 to 327 and so includes part of the
    // wall at y = 320.
    zoom_state = 2;
    zoom_size = 16;
    zoom_factor = 8;
    zoom_source_x = 40;
    zoom_source_y = 312;
    zoom_window_x = 612 - 128;
    zoom_window_y = 0;
}

TEST_F(FrameScreenshotTest, ScreenShowsTheRenderedFrame)
{
    ASSERT_EQ(gfx_open_window(), 1);
    build_scene();
    memset(video_buffer, 0, sizeof(video_buffer));
    // The order matters: the scene draws over the background, and the zoom window magnifies pixels
    // that have to be finished by then. The blit comes last so that the window receives the
    // complete frame.
    render_background(video_buffer);
    render_scene(video_buffer, video_buffer);
    render_zoom_window(video_buffer);
    gfx_blit_screen(0, 0, screen_width, screen_height, video_buffer, screen_width);

    // The scene has what it should: walls, a sign box, the zoom frame and
    // the pressure view on both sides of zero.
    EXPECT_EQ(video_buffer[321 * screen_width + 41], 0x808080u);
    // The sign is anchored at y = 200 and its box starts 18 rows higher, at 182.
    EXPECT_EQ(video_buffer[182 * screen_width + 80], 0xC0C0C0u);
    EXPECT_EQ(video_buffer[128 * screen_width + 612 - 128], 0xC0C0C0u);
    EXPECT_EQ(video_buffer[300 * screen_width + 2], rgb(0, 0, 255));
    EXPECT_EQ(video_buffer[300 * screen_width + 608], rgb(255, 0, 0));

    // The read-back borrows SDL's display and window from this structure, so it has to be filled
    // in first.
    ASSERT_EQ(clipboard_selection.ready, 1);
    SDL_SysWMinfo &info = clipboard_selection.info;
    info.info.x11.lock_func();
    Display *d = info.info.x11.display;
    // Waits until the server has handled the drawing queued on this connection, so the image holds
    // the new frame.
    XSync(d, False);
    XImage *img = XGetImage(d, info.info.x11.window, 0, 0, screen_width, screen_height, AllPlanes,
                            ZPixmap);
    info.info.x11.unlock_func();
    // Checked after unlocking, because a failed ASSERT returns at once and would leave SDL's
    // display locked.
    ASSERT_NE(img, nullptr);
    int bad = 0;
    // Mismatches are counted and reported once instead of one failure per pixel. The mask drops
    // the bits above the 24 colour bits on the server's side only, so the frame buffer has to keep
    // its top byte zero.
    for (int y = 0; y < screen_height; y++)
        for (int x = 0; x < screen_width; x++)
            bad += (XGetPixel(img, x, y) & 0xFFFFFF) != video_buffer[y * screen_width + x];
    XDestroyImage(img);
    EXPECT_EQ(bad, 0);
}

} // namespace
