// The decoration editor, one frame at a time with chosen mouse states and
// keys: typing a component, hovering and pressing on the picker, drags that
// begin outside it, the side switch and Hide, and the ANIM frame keys on
// particles whose buffers differ in length.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string.h>

#include <string>

#include "../sdl_key_feeder.h"

#include "app/app_state.h"
#include "app/prefs.h"
#include "app/selection.h"
#include "base/util.h"
#include "render/window.h"
#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/deco_editor.h"
#include "ui/event_pump.h"
#include "ui/menu_items.h"
#include "ui/ui_state.h"

namespace {

struct DecoEditor : testing::Test {
    int mb_prev = 0;

    void SetUp() override
    {
        sim_reset();
        memset(&input_state, 0, sizeof(input_state));
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        ui_init_deco_textboxes();
        deco_colour = 0xFFFF0000;
        decobox_hidden = 0;
        deco_on_left = 1;
        deco_editor_busy = 0;
        deco_anim_frame = 0;
        anim_last_frame = 0;
        max_frames = 25;
        zoom_state = 0;
        zoom_select = 0;
        selected_left = EL_DUST;
        active_menu = menu_section_deco;
        frame(0, 0, 0); // settle the boxes on the current colour
    }
    void TearDown() override
    {
        sim_reset();
        deco_anim_frame = 0;
        anim_last_frame = 0;
        deco_colour = 0xFFFF0000;
        active_menu = 0;
    }
    // One frame of the editor; key (and its character) pressed in it.
    void frame(int mx, int my, int mb, int key = 0, int modifiers = 0)
    {
        input_state.key_down = key;
        input_state.key_char = key < 128 ? key : 0;
        input_state.modifiers = modifiers;
        ui_draw_deco_editor(video_buffer, mb, mb_prev, mx, my);
        mb_prev = mb;
    }
    void click(int mx, int my)
    {
        frame(mx, my, 0);
        frame(mx, my, 1);
        frame(mx, my, 0);
    }
    // Full value from the bottom row of the value bar; the picker's hue,
    // saturation and value outlive each test.
    void pick_full_value(void)
    {
        frame(266, 260, 0);
        frame(266, 260, 1);
        frame(266, 260, 0);
    }
    // Empties box k with its clear glyph, types the text and presses Enter.
    void type_into_box(int k, const std::string &text)
    {
        int x = (deco_on_left ? 5 : 363) + 35 * k;
        click(x + 21, 268);
        ASSERT_TRUE(ui_deco_textbox_focused());
        for (char c : text)
            frame(0, 0, 0, c);
        frame(0, 0, 0, 13);
    }
};

TEST_F(DecoEditor, TypedComponentsAreClampedAndStored)
{
    struct {
        int box;
        const char *text;
        uint32_t colour;
    } cases[] = {
        {0, "300", 0xFFFF0000}, {0, "-5", 0xFF000000}, {0, "abc", 0xFF000000},
        {1, "18", 0xFF001200},  {2, "255", 0xFF0012FF}, {3, "16", 0x100012FF},
    };
    for (const auto &c : cases) {
        type_into_box(c.box, c.text);
        EXPECT_EQ(deco_colour, c.colour) << c.box << " " << c.text;
        EXPECT_FALSE(ui_deco_textbox_focused()) << "Enter gives the keyboard back";
    }
}

TEST_F(DecoEditor, FocusedBoxKeepsKeysOnlyWhileTheEditorIsShown)
{
    click(26, 268);
    EXPECT_TRUE(ui_deco_textbox_focused());
    active_menu = 0;
    EXPECT_FALSE(ui_deco_textbox_focused()) << "another section takes the keyboard back";
}

TEST_F(DecoEditor, HoverPreviewsAndPressPicksWithTheDrawTool)
{
    // Hue 0 at the field's left column, saturation 255 at row 5, value 255.
    pick_full_value();
    deco_colour = 0xFF00FF00;
    frame(5, 5, 0);
    EXPECT_EQ(deco_colour, 0xFF00FF00u) << "hovering changes nothing";
    EXPECT_TRUE(ui_deco_editor_blocks_mouse());
    frame(5, 5, 1);
    EXPECT_EQ(deco_colour, 0xFFFF0000u);
    EXPECT_EQ(selected_left, TOOL_DECO_DRAW);
    // The value bar at row 5 + 100 darkens the picked hue.
    frame(266, 105, 1);
    int r, g, b;
    util_convert_hsv_to_rgb(0, 255, 100, &r, &g, &b);
    EXPECT_EQ(deco_colour, 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b);
    frame(266, 105, 0);
    frame(400, 300, 0);
    EXPECT_FALSE(ui_deco_editor_blocks_mouse()) << "away from the picker the brush paints";
}

TEST_F(DecoEditor, DragFromOutsideDoesNotPick)
{
    deco_colour = 0xFF00FF00;
    frame(400, 300, 0);
    frame(400, 300, 1);
    frame(100, 100, 1);
    frame(120, 120, 1);
    EXPECT_EQ(deco_colour, 0xFF00FF00u);
    EXPECT_NE(selected_left, TOOL_DECO_DRAW);
}

TEST_F(DecoEditor, TransparentPickerStillPicks)
{
    pick_full_value();
    deco_colour = 0x00123456;
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    frame(5, 5, 0);
    for (int x = 10; x < 200; x += 37)
        EXPECT_EQ(video_buffer[100 * screen_width + x], 0u) << "alpha 0 draws no field";
    frame(5, 5, 1);
    EXPECT_EQ(deco_colour, 0x00FF0000u) << "alpha is kept, the colour picked";
}

TEST_F(DecoEditor, SwatchSwitchesSidesAndHideHidesThePicker)
{
    click(265, 268);
    EXPECT_EQ(deco_on_left, 0);
    frame(0, 0, 0);
    type_into_box(0, "7"); // the boxes moved to the right side
    EXPECT_EQ((deco_colour >> 16) & 0xFF, 7u);
    click(300, 395);
    EXPECT_EQ(decobox_hidden, 1);
    deco_colour = 0xFF00FF00;
    frame(400, 100, 1);
    EXPECT_EQ(deco_colour, 0xFF00FF00u) << "a hidden picker picks nothing";
    click(300, 395);
    EXPECT_EQ(decobox_hidden, 0);
    zoom_state = 2;
    click(300, 395);
    EXPECT_EQ(decobox_hidden, 0) << "the button is inert while the zoom window shows";
    zoom_state = 0;
    zoom_select = 1;
    frame(0, 0, 0);
    EXPECT_EQ(decobox_hidden, 1);
}

// The confirm box needs the event pump: SDL's dummy driver and a key.
TEST_F(DecoEditor, ClearErasesTheWholeLayerOnlyWhenConfirmed)
{
    window_scale = 1;
    ASSERT_EQ(gfx_open_window(), 1);
    int a = sim_create_particle(create_unchecked, 50, 50, EL_DUST);
    int b = sim_create_particle(create_unchecked, 500, 300, EL_DUST);
    parts[a].dcolour = 0xFF102030;
    parts[b].dcolour = 0x80405060;
    parts[max_parts - 1].dcolour = 0x11111111; // a free record is cleared too
    struct {
        int key;
        uint32_t a_after;
    } cases[] = {{27, 0xFF102030}, {13, 0}};
    for (const auto &c : cases) {
        sdl_key_feeder keys;
        keys.start({{c.key, c.key}});
        frame(245, 268, 0);
        frame(245, 268, 1);
        keys.join();
        frame(245, 268, 0);
        EXPECT_EQ(parts[a].dcolour, c.a_after) << c.key;
    }
    EXPECT_EQ(parts[b].dcolour, 0u);
    EXPECT_EQ(parts[max_parts - 1].dcolour, 0u);
    SDL_Quit();
}

int make_anim(int x, int frames)
{
    int i = sim_create_particle(create_unchecked, x, 100, EL_ANIM);
    EXPECT_GE(i, 0);
    if (frames != max_frames) {
        sim_free_frames(parts[i].frames);
        parts[i].frames = sim_alloc_frames(frames);
    }
    for (int k = 0; k < frames; k++)
        parts[i].frames[k] = 100 + k;
    parts[i].ctype = 0;
    return i;
}

TEST_F(DecoEditor, ArrowsStepAndCtrlCopiesTheFrame)
{
    int a = make_anim(100, 25);
    frame(0, 0, 0, key_right_arrow, 0x40); // left Ctrl
    EXPECT_EQ(deco_anim_frame, 1);
    EXPECT_EQ(anim_last_frame, 1);
    EXPECT_EQ(parts[a].ctype, 1);
    EXPECT_EQ(parts[a].tmp2, 1);
    EXPECT_EQ(parts[a].frames[1], 100) << "the new frame copies the one before";
    frame(0, 0, 0, key_left_arrow);
    EXPECT_EQ(deco_anim_frame, 0);
    EXPECT_EQ(parts[a].tmp2, 0);
    frame(0, 0, 0, key_left_arrow);
    EXPECT_EQ(deco_anim_frame, 0);

    deco_anim_frame = 24;
    frame(0, 0, 0, key_right_arrow);
    EXPECT_EQ(deco_anim_frame, 24) << "the last of max_frames";
}

TEST_F(DecoEditor, DeleteShiftsTheLaterFramesDown)
{
    int a = make_anim(100, 25);
    for (int k = 0; k < 3; k++)
        frame(0, 0, 0, key_right_arrow);
    ASSERT_EQ(parts[a].ctype, 3);
    frame(0, 0, 0, key_left_arrow);
    frame(0, 0, 0, key_left_arrow); // editing frame 1
    frame(0, 0, 0, 127);
    EXPECT_EQ(anim_last_frame, 2);
    EXPECT_EQ(parts[a].ctype, 2);
    EXPECT_EQ(parts[a].frames[1], 102);
    EXPECT_EQ(parts[a].frames[2], 103);
    EXPECT_EQ(parts[a].frames[3], 0);
    EXPECT_EQ(deco_anim_frame, 1);
    EXPECT_EQ(parts[a].tmp2, 1);
    frame(0, 0, 0, 127);
    frame(0, 0, 0, 127);
    EXPECT_EQ(anim_last_frame, 0);
    EXPECT_EQ(deco_anim_frame, 0) << "the editor stays on a frame that exists";
    EXPECT_GE(parts[a].ctype, 0);
    frame(0, 0, 0, 127);
    EXPECT_EQ(anim_last_frame, 0);
}

// A save may give a particle fewer frames than max_frames; the sanitizer
// build catches any index past its buffer.
TEST_F(DecoEditor, ShortBuffersAreNeverIndexedPastTheirEnd)
{
    int small = make_anim(100, 2);
    int big = make_anim(102, 25);
    parts[small].ctype = 40; // a stale index from a save
    for (int k = 0; k < 6; k++)
        frame(0, 0, 0, key_right_arrow, 0x40);
    EXPECT_EQ(deco_anim_frame, 6);
    EXPECT_EQ(parts[big].frames[6], 100);
    EXPECT_GE(parts[small].tmp2, 0);
    EXPECT_LE(parts[small].tmp2, 1);
    for (int k = 0; k < 6; k++)
        frame(0, 0, 0, 127);
    EXPECT_GE(parts[small].tmp2, 0);
    EXPECT_LE(parts[small].tmp2, 1);
    EXPECT_EQ(parts[small].frames[0] == 100 || parts[small].frames[0] == 101, true);
}

} // namespace
