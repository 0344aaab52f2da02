// Scripted drawing, dialogs and files.
//
// Drawing goes straight into video_buffer between the particles and the
// menus; nothing is kept, the next frame draws over it. Colours default to
// 255 and are clamped to 0..255. The dialog functions return only when the
// player closes the box; its event pump keeps restarting the loop guard's
// timer meanwhile.
#include "script/script_drawing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/frame_loop.h"
#include "app/sound.h"
#include "app/startup.h"
#include "base/util.h"
#include "online/save_view.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "save/save_decoder.h"
#include "save/stamp_library.h"
#include "save/tab_files.h"
#include "script/console/console_line.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/text_input.h"

enum { script_log_max = 254 };

int script_gvx_test(lua_State *L)
{
    printf("Test successful, got %d\n", (int)luaL_optinteger(L, 1, 0));
    return 0;
}

int script_gvx_log(lua_State *L)
{
    snprintf(console_message, script_log_max + 1, "%s", luaL_optstring(L, 1, ""));
    return 0;
}

// The frame buffer is a static array, so "Screen buffer does not exist"
// is never raised here.
int script_gvx_message_box(lua_State *L)
{
    const char *title = luaL_optstring(L, 1, "Title");
    const char *message = luaL_optstring(L, 2, "Message");
    ui_show_info_dialog(video_buffer, title, message);
    return 0;
}

static int script_opt_colour(lua_State *L, int idx)
{
    lua_Integer v = luaL_optinteger(L, idx, 255);
    return v < 0 ? 0 : v > 255 ? 255 : (int)v;
}

struct script_colour {
    int r, g, b, a;
};

static script_colour script_check_colour(lua_State *L, int first)
{
    script_colour c;
    c.r = script_opt_colour(L, first);
    c.g = script_opt_colour(L, first + 1);
    c.b = script_opt_colour(L, first + 2);
    c.a = script_opt_colour(L, first + 3);
    return c;
}

// An integer argument kept within int, so that the sums below never wrap.
static int script_opt_int(lua_State *L, int idx, int def)
{
    lua_Integer v = luaL_optinteger(L, idx, def);
    if (v > 1 << 24)
        return 1 << 24;
    if (v < -(1 << 24))
        return -(1 << 24);
    return (int)v;
}

static void script_check_screen(lua_State *L, int x, int y)
{
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height)
        luaL_error(L, "Screen coordinates out of range (%d,%d)", x, y);
}

int script_gvx_drawtext(lua_State *L)
{
    int x = script_opt_int(L, 1, 0), y = script_opt_int(L, 2, 0);
    const char *text = luaL_optstring(L, 3, "");
    script_colour c = script_check_colour(L, 4);
    script_check_screen(L, x, y);
    gfx_draw_text(video_buffer, x, y, text, c.r, c.g, c.b, c.a);
    return 0;
}

int script_gvx_drawpixel(lua_State *L)
{
    int x = script_opt_int(L, 1, 0), y = script_opt_int(L, 2, 0);
    script_colour c = script_check_colour(L, 3);
    script_check_screen(L, x, y);
    gfx_draw_pixel(video_buffer, x, y, c.r, c.g, c.b, c.a);
    return 0;
}

// drawrect and fillrect: a rectangle running past the right or bottom edge
// is cut to end on it.
static int script_rect(lua_State *L, int fill)
{
    int x = script_opt_int(L, 1, 0), y = script_opt_int(L, 2, 0);
    int w = script_opt_int(L, 3, 10), h = script_opt_int(L, 4, 10);
    script_colour c = script_check_colour(L, 5);
    script_check_screen(L, x, y);
    if (x + w >= screen_width + 1)
        w = screen_width - x;
    if (y + h >= screen_height + 1)
        h = screen_height - y;
    if (fill)
        gfx_fill_rect(video_buffer, x, y, w, h, c.r, c.g, c.b, c.a);
    else
        gfx_draw_rect(video_buffer, x, y, w, h, c.r, c.g, c.b, c.a);
    return 0;
}

int script_gvx_drawrect(lua_State *L)
{
    return script_rect(L, 0);
}

int script_gvx_fillrect(lua_State *L)
{
    return script_rect(L, 1);
}

enum { script_radius_max = 2048 };

// The ellipse primitives visit every pixel of the bounding box, so the radii
// are capped: a radius of millions would stop the program, and beyond the
// cap an ellipse round a centre on the screen already reaches past its edges.
static int script_circle(lua_State *L, int fill)
{
    int x = script_opt_int(L, 1, 0), y = script_opt_int(L, 2, 0);
    int rx = script_opt_int(L, 3, 10), ry = script_opt_int(L, 4, 10);
    rx = rx > script_radius_max ? script_radius_max : rx;
    ry = ry > script_radius_max ? script_radius_max : ry;
    script_colour c = script_check_colour(L, 5);
    script_check_screen(L, x, y);
    if (fill)
        gfx_fill_ellipse(video_buffer, x, y, rx, ry, c.r, c.g, c.b, c.a);
    else
        gfx_draw_ellipse(video_buffer, x, y, rx, ry, c.r, c.g, c.b, c.a);
    return 0;
}

int script_gvx_drawcircle(lua_State *L)
{
    return script_circle(L, 0);
}

int script_gvx_fillcircle(lua_State *L)
{
    return script_circle(L, 1);
}

// No screen check: the line primitive clips.
int script_gvx_drawline(lua_State *L)
{
    int x1 = script_opt_int(L, 1, 0), y1 = script_opt_int(L, 2, 0);
    int x2 = script_opt_int(L, 3, 10), y2 = script_opt_int(L, 4, 10);
    script_colour c = script_check_colour(L, 5);
    gfx_blend_line(video_buffer, x1, y1, x2, y2, c.r, c.g, c.b, c.a);
    return 0;
}

int script_gvx_textwidth(lua_State *L)
{
    lua_pushinteger(L, gfx_measure_text(luaL_optstring(L, 1, "")));
    return 1;
}

int script_gvx_get_name(lua_State *L)
{
    lua_pushstring(L, session.signed_in ? session.user_name : "");
    return 1;
}

int script_gvx_input(lua_State *L)
{
    const char *title = luaL_optstring(L, 1, "Title");
    const char *prompt = luaL_optstring(L, 2, "Enter some text:");
    const char *text = luaL_optstring(L, 3, "");
    const char *shadow = luaL_optstring(L, 4, "");
    char *answer = ui_show_text_input_dialog(video_buffer, title, prompt, text, shadow);
    lua_pushstring(L, answer ? answer : "");
    free(answer);
    return 1;
}

int script_gvx_throw_error(lua_State *L)
{
    ui_show_error_dialog(video_buffer, 0, luaL_optstring(L, 1, "Error text"));
    return 0;
}

int script_gvx_screenshot(lua_State *L)
{
    if (luaL_optinteger(L, 1, 0))
        save_dump_frame(video_buffer, screen_width, screen_height, screen_width);
    else
        save_dump_frame(video_buffer, grid_width, grid_height, screen_width);
    return 0;
}

int script_gvx_sound(lua_State *L)
{
    const char *path = luaL_optstring(L, 1, "");
    if (!sound_enabled)
        return luaL_error(L, "Audio device not available - cannot play sounds");
    sound_play_wav(path);
    return 0;
}

int script_gvx_load(lua_State *L)
{
    const char *id = luaL_optstring(L, 1, "");
    int quick = (int)luaL_optinteger(L, 2, 0);
    online_show_save_view(video_buffer, id, NULL, quick);
    console_open = 0;
    return 0;
}

int script_gvx_save_stamp(lua_State *L)
{
    int x = (int)luaL_optinteger(L, 1, 0), y = (int)luaL_optinteger(L, 2, 0);
    int w = (int)luaL_optinteger(L, 3, grid_width), h = (int)luaL_optinteger(L, 4, grid_height);
    char *name = stamp_write_new(x, y, w, h);
    if (!name) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, name);
    free(name);
    return 1;
}

// The list entry named `name`, or -1; free entries have the empty name.
static int stamp_find(const char *name)
{
    for (int i = 0; i < stamp_list_size; i++)
        if (!strcmp(stamp_list[i].name, name))
            return i;
    return -1;
}

int script_gvx_load_stamp(lua_State *L)
{
    int x = (int)luaL_optinteger(L, 2, 0), y = (int)luaL_optinteger(L, 3, 0);
    uint8_t *data = NULL;
    int size = 0;
    if (lua_type(L, 1) == LUA_TNUMBER && lua_tointeger(L, 1) >= 0 &&
        lua_tointeger(L, 1) < stamp_list_size) {
        data = stamp_read((int)lua_tointeger(L, 1), &size, 0);
    } else {
        int missing = lua_isnoneornil(L, 1);
        const char *arg = luaL_optstring(L, 1, "");
        int i = stamp_find(arg);
        if (i >= 0) {
            data = stamp_read(i, &size, 0);
        } else if (missing) {
            return luaL_error(L, "Invavlid stamp ID: %d", -1);
        } else {
            data = (uint8_t *)util_read_file(arg, &size);
            if (!data)
                return luaL_error(L, "Invavlid stamp: %s", arg);
        }
    }
    int r = data ? save_load(data, size, load_paste, x, y, wall_map, velocity_x_map,
                             velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                             particle_map)
                 : load_failed;
    free(data);
    lua_pushinteger(L, r);
    return 1;
}
