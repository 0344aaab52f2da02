// The frame loop. The order of the steps is fixed: later steps draw over
// earlier ones and read what earlier steps changed in the same frame.
#include "app/frame_loop.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "app/app_state.h"
#include "app/bar_buttons.h"
#include "app/mouse_input.h"
#include "app/selection.h"
#include "app/shortcuts.h"
#include "app/startup_requests.h"
#include "elements/stickman.h"
#include "render/debug_overlay.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/frame_passes.h"
#include "render/hud/hud.h"
#include "render/hud/play_stats.h"
#include "render/primitives.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "save/tab_files.h"
#include "script/console/console_line.h"
#include "script/embedded_code.h"
#include "script/script_hooks.h"
#include "script/script_settings.h"
#include "sim/air/air.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/bottom_bar.h"
#include "ui/console_window.h"
#include "ui/deco_editor.h"
#include "ui/element_menu.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

// Runs the program frame by frame until a step asks to leave. Events are polled first, then the
// fields and particles advance and the scene is drawn into video_buffer. Keys, scripts, mouse,
// menu, tools and bar follow, then the notices and HUD are drawn on top and the finished picture
// is sent to the screen. Timers, idle tracking and the autosave clock live in file-level variables
// and count on their steps running once per frame.
int intro_timer;
char info_message[info_message_size] = "[?]";
int info_timer;
int sand_tint_angle;
int show_stats;
int autosave;
int console_open;
int update_times[time_slots], render_times[time_slots];
// The slot being written and the one after it. Both advance together modulo time_slots, so they
// stay one apart around the ring.
int time_slot = 0, time_slot_next = 1;

#if defined(GROVIX_ISA_sse2)
#define GROVIX_BUILD_FLAGS "83.0.192 X86 X86_SSE2 LIN32 LUACONSOLE GRAVFFT "
#else
#define GROVIX_BUILD_FLAGS "83.0.192 X86 X86_SSE LIN32 LUACONSOLE GRAVFFT "
#endif

const char intro_text[] =
    "\blThe Grovix - Version 83.0 - http://grovix.example/ - #grovix\n"
    "\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\n"
    "\brO\blr\bow\bge\btn\bb5\bp'\bws \bbMod version 19.3\n"
    "\n"
    "\bgControl+C/V/X are Copy, Paste and cut respectively.\n"
    "\bgTo choose a material, hover over one of the icons on the right, it will show a selection "
    "of elements in that group.\n"
    "\bgPick your material from the menu using mouse left/right buttons.\n"
    "Draw freeform lines by dragging your mouse left/right button across the drawing area.\n"
    "Shift+drag will create straight lines of particles.\n"
    "Ctrl+drag will result in filled rectangles.\n"
    "Ctrl+Shift+click will flood-fill a closed area.\n"
    "Ctrl+Z will act as Undo.\n"
    "Middle click or Alt+Click to \"sample\" the particles.\n"
    "\n"
    "\boUse 'Z' for a zoom tool. Click to make the drawable zoom window stay around. Use the "
    "wheel to change the zoom strength\n"
    "Use 'S' to save parts of the window as 'stamps'.\n"
    "'L' will load the most recent stamp, 'K' shows a library of stamps you saved.\n"
    "The numbers on the keyboard will change the display mode\n"
    "Use the mouse scroll wheel or '[' and ']' to change the tool size for particles.\n"
    "The spacebar can be used to pause and unpause physics.\n"
    "'P' will take a screenshot and save it into the current directory.\n"
    "\n"
    "Thanks to everyone who drew elements, walls and tools for this sandbox,\n"
    "to the players who sent in faults and ideas,\n"
    "and to the people behind SDL, Lua, FFTW, bzip2 and cJSON.\n"
    "\n"
    "\bgTo use online features such as saving, you need to register at: "
    "\brhttp://grovix.example/Register.html\n"
    "\n"
    "\bt" GROVIX_BUILD_FLAGS;

// Idle tracking and autosave, kept from frame to frame.
static int idle_running;
// Tick at which the mouse was first seen at rest; it has meaning only while idle_running is set.
static uint32_t idle_start;
static int idle_x = -1, idle_y = -1;
static uint32_t autosave_last;

// Counts the timer down once per call and returns the alpha to draw with, or -1 when it had
// already run out. The alpha holds at 255 until the last 51 steps: a timer of 11 becomes 10 and
// gives 50, and a timer of 1 gives 0.
int app_fade_alpha(int *timer)
{
    if (*timer <= 0)
        return -1;
    (*timer)--;
    return *timer < 52 ? 5 * *timer : 255;
}

void app_count_frame_rate(float fps)
{
    play_frames += 1;
    // The running sum is rounded to float precision at each step, although it is stored as a
    // double.
    play_fps_sum = (double)((float)play_fps_sum + fps);
    if (fps > play_fps_max)
        play_fps_max = fps;
}

// Only rest beyond 30 seconds counts as away time. With idle_start 1000 and tick 41000 the current
// stretch is 40000 - 30000 = 10000 ms. The stretch is recomputed rather than added to while the
// mouse rests, and joins the session total once, when the mouse moves.
void app_track_idle(int x, int y, uint32_t tick)
{
    if (x == idle_x && y == idle_y) {
        if (!idle_running) {
            idle_running = 1;
            idle_start = tick;
        } else if (tick - idle_start > 30000) {
            play_afk_current = (int64_t)(tick - idle_start) - 30000;
        }
        return;
    }
    if (idle_running) {
        play_afk_session += play_afk_current;
        play_afk_current = 0;
    }
    idle_running = 0;
    idle_x = x;
    idle_y = y;
}

// The interval is in seconds and ticks are in milliseconds, so a setting of 5 is due after 5000. A
// due result restarts the interval, so ask once per frame and act on the answer. The unsigned
// difference stays right when the tick counter wraps.
int app_autosave_due(uint32_t tick)
{
    if (autosave <= 0 || tick - autosave_last < (uint32_t)autosave * 1000u)
        return 0;
    autosave_last = tick;
    return 1;
}

// The player figures' tool: an enabled element that falls or flows, NEUT,
// PHOT, LIGH or the AIR tool; anything else gives DUST.
static int player_element(int tool)
{
    // These are accepted before the table test, so they need neither the enabled flag nor a
    // positive falldown.
    if (tool == EL_NEUT || tool == EL_PHOT || tool == EL_LIGH || tool == TOOL_AIR)
        return tool;
    // The range tests must stay in front, as the selection may be a tool number that is no index
    // into element_table.
    if (tool >= 1 && tool < element_count && element_table[tool].enabled &&
        element_table[tool].falldown > 0)
        return tool;
    return EL_DUST;
}

// A figure that is not present follows the right-button selection; one in the scene keeps the
// element it has.
void app_update_player_elements(void)
{
    if (!stkm_figure.present)
        stkm_figure.elem = player_element(selected_right);
    if (!stk2_figure.present)
        stk2_figure.elem = player_element(selected_right);
}

// Whole seconds count too, so a duration that crosses a second boundary is
// never negative.
static int64_t clock_nanoseconds(void)
{
    struct timespec t;
    // The monotonic clock is unaffected by changes to the system time, so differences between two
    // readings are true durations.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// True when the simulation advances in this frame: it is running, or a single step was asked for
// while paused.
static int simulation_steps(void)
{
    return !paused || step_once;
}

// Steps 3 to 12: the fields, the scene around the particle update, gravity.
static void advance_and_draw_scene(void)
{
    if (simulation_steps()) {
        air_step();
        if (aheat_enable)
            air_step_ambient_heat();
    }
    // The mask is rebuilt once, in the frame where the countdown stands at 1. From 3, two frames
    // only count down and the third builds. This goes on while the simulation is paused.
    if (gravwall_timer) {
        if (gravwall_timer == 1)
            grav_build_mask();
        gravwall_timer--;
    }
    // Holds both brush radii to 0..1180 before the later steps of the frame read them.
    if (brush_rx < 0) brush_rx = 0;
    if (brush_rx > 1180) brush_rx = 1180;
    if (brush_ry < 0) brush_ry = 0;
    if (brush_ry > 1180) brush_ry = 1180;
    // A sine wave between -20 and 20 that repeats every 360 frames: angle 90 gives 20 and angle
    // 270 gives -20.
    int tint = (int)(sin(sand_tint_angle * M_PI / 180.0) * 20.0);
    sand_tint[0] = sand_tint[1] = sand_tint[2] = tint;
    sand_tint_angle = (sand_tint_angle + 1) % 360;

    uint32_t *target = video_buffer;
    // With warping on, the scene is drawn into warp_buffer and the simulation rows of video_buffer
    // start out black; render_scene then receives both pictures.
    if (gravityEnable && (display_mode & DISP_WARP)) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_width * grid_height);
        target = warp_buffer;
    }
    render_background(target);
    // The clock is read only while one of these two debug bits is set. Otherwise the time slots
    // keep their old values and do not advance.
    int timed = (debug_flags & 0x18) != 0;
    int64_t mark = timed ? clock_nanoseconds() : 0;
    sim_update_frame();
    if (timed) {
        int64_t now = clock_nanoseconds();
        update_times[time_slot] = (int)(now - mark);
        mark = now;
    }
    render_scene(target, video_buffer);
    if (timed) {
        render_times[time_slot] = (int)(clock_nanoseconds() - mark);
        time_slot = (time_slot + 1) % time_slots;
        time_slot_next = (time_slot_next + 1) % time_slots;
    }
    grav_sync();
    if (simulation_steps()) {
        // The masses are cleared after grav_sync and only when the simulation advances, so a
        // paused frame keeps them. The map may be null.
        if (grav_mass_map)
            memset(grav_mass_map, 0, sizeof(float) * cell_cols * cell_rows);
        // The step request is cleared last because simulation_steps has to give the same answer at
        // the start and the end of the scene.
        if (step_once) {
            step_once = 0;
            paused = 1;
        }
    }
}

// Steps 26 to 28: the notice, the intro text and the new-messages notice.
static void draw_notices(void)
{
    int a = app_fade_alpha(&info_timer);
    // Zero is still drawn; only -1 means the timer had run out. The text is centred over 612
    // pixels, so a width of 100 starts at x 256.
    if (a >= 0)
        gfx_draw_text_outlined(video_buffer, (612 - gfx_measure_text(info_message)) / 2, 182,
                               info_message, 255, 255, 255, a, 0, 0, 0, a);
    a = app_fade_alpha(&intro_timer);
    if (a >= 0)
        gfx_draw_text(video_buffer, 16, 20, intro_text, 255, 255, 255, a);
    app_draw_new_messages_notice();
}

// Step 33; 1 when the console's line ends the program.
static int run_console(void)
{
    paused = 1;
    const char *line = ui_show_console(video_buffer, console_message, 0);
    // The line is copied before console_message is emptied and the copy is freed after it has run.
    // Without a line, a null pointer is passed on.
    char *copy = line ? strdup(line) : NULL;
    console_message[0] = 0;
    int result = console_execute_line(video_buffer, copy, console_message);
    free(copy);
    return result == -1;
}

// Returns 1 to end the program. The early returns skip the final drawing to the screen and the
// bookkeeping at the end.
int app_run_frame(void)
{
    if (ui_poll_events())
        return 1;
    // Tested again near the end of the frame: if a step has changed the marker by then, the frame
    // rate of this frame stays out of the play statistics.
    frame_limiter.dialog_marker = 2;
    advance_and_draw_scene();

    // Blanks the rows below the simulation and the strip to its right, after the scene and before
    // the bar and menu are drawn there.
    memset(video_buffer + screen_width * grid_height, 0,
           sizeof(uint32_t) * screen_width * (screen_height - grid_height));
    gfx_clear_rect(video_buffer, 611, 0, 18, 384);
    ui_draw_bottom_bar(video_buffer, input_state.modifiers & 0xC0);
    if (debug_flags)
        render_debug_overlay(video_buffer, stroke_mode, stroke_x, stroke_y, line_end_x, line_end_y);
    app_poll_startup_requests();

    // A release handed out with a press came before it.
    if (input_state.key_up && !script_dispatch_key(input_state.key_up, input_state.modifiers, 2))
        input_state.key_up = 0;
    // A zero from the scripts swallows the key: it is cleared, so the steps below do not see it.
    if (input_state.key_down && !script_dispatch_key(input_state.key_down, input_state.modifiers, 1))
        input_state.key_down = 0;
    // The figures steer by the keys the scripts let through; typing into a
    // decoration text box steers nothing.
    if (!ui_deco_textbox_focused())
        ui_update_player_keys();
    if (!ui_deco_textbox_focused() && shortcuts_enabled && app_handle_shortcuts())
        return 1;

    app_read_mouse();
    script_run_step_hooks(mouse_x, mouse_y, selected_left, selected_right, brush_rx, brush_ry);
    script_run_embedded_code();
    // Cleared after the shortcuts, mouse step and scripts, so the menu and later steps see no
    // wheel movement.
    input_state.wheel = 0;
    menu_handle_frame();
    app_map_mouse_through_zoom();
    app_handle_messages_link();
    app_finalise_update();

    app_update_bar_tooltips();
    app_update_zoom_state();
    // When an area action takes the frame, neither the drawing tools nor the bar may act on the
    // same press.
    if (!app_handle_area_actions()) {
        app_handle_drawing();
        app_handle_bar_buttons();
    }
    app_draw_brush_outline();
    app_draw_zoom_window();
    app_draw_bar_tooltip();
    draw_notices();

    if (frame_limiter.dialog_marker == 2)
        app_count_frame_rate(frame_limiter.fps);
    app_track_idle(mouse_sim_x, mouse_sim_y, frame_limiter.last_tick);
    if (app_autosave_due(frame_limiter.last_tick))
        tab_write(current_tab);
    if (hud_enable) {
        hud_build_top_line(frame_limiter.fps);
        hud_build_cursor_info(mouse_x, mouse_y);
        hud_draw(intro_timer);
        if (show_stats)
            stats_draw();
    }
    // The console runs before the picture goes to the screen, so a line that ends the program
    // leaves this frame unshown.
    if (console_open && run_console())
        return 1;
    gfx_blit_screen(0, 0, screen_width, screen_height, video_buffer, screen_width);
    app_update_player_elements();
    // Taken from the raw state because steps such as the save button set mouse_buttons to 0.
    // Copying that would make a button still held look like a fresh press in the next frame.
    mouse_buttons_prev = mouse_buttons_raw;
    return 0;
}

void app_run_frame_loop(void)
{
    brush_rx = brush_ry = 2;
    // The end of each frame sets the figures' element for the next frame;
    // the first frame's spawn point, step hooks and brush need it already.
    app_update_player_elements();
    // Starting from the current tick puts the first autosave a full interval after the loop
    // begins. Starting from the current mouse position lets a mouse that never moves count as idle
    // from the first frame.
    autosave_last = frame_limiter.last_tick;
    idle_x = mouse_sim_x;
    idle_y = mouse_sim_y;
    while (!app_run_frame()) {
    }
}
