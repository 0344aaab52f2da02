// Scripted settings and simulation controls.
//
// Most are getters or setters: without an argument (or with -1) they give
// the setting, with one they store it, a flag as 0 or 1.
#include "script/script_settings.h"

#include <float.h>
#include <math.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "base/util.h"
#include "render/debug_overlay.h"
#include "render/fire_layer.h"
#include "render/render_state.h"
#include "render/window.h"
#include "script/script_args.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/frame_limiter.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"

// Gives Lua scripts access to engine settings: each function reads its arguments from the Lua
// stack and returns how many results it pushed. Plain flags go through script_flag; the others
// check, clamp or convert the argument before a global or an engine call receives it. A value
// refused through luaL_error leaves by a jump before anything is stored, so the old setting stays.
// Only shortcuts_enabled is defined here; the other state belongs to the simulation, renderer and
// UI.
int shortcuts_enabled = 1;

// The getter-or-setter convention over an int flag.
static int script_flag(lua_State *L, int *flag)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, *flag);
        return 1;
    }
    *flag = v != 0;
    // Since -1 means a query, every other nonzero value, such as 2 or -2, stores 1.
    return 0;
}

int script_gvx_set_pause(lua_State *L)
{
    return script_flag(L, &paused);
}

int script_gvx_toggle_pause(lua_State *L)
{
    paused = !paused;
    lua_pushinteger(L, paused);
    return 1;
}

int script_gvx_set_console(lua_State *L)
{
    return script_flag(L, &console_open);
}

int script_gvx_set_shortcuts(lua_State *L)
{
    return script_flag(L, &shortcuts_enabled);
}

int script_gvx_hud(lua_State *L)
{
    return script_flag(L, &hud_enable);
}

int script_gvx_decorations_enable(lua_State *L)
{
    return script_flag(L, &decorations_shown);
}

int script_gvx_ambient_heat(lua_State *L)
{
    return script_flag(L, &aheat_enable);
}

int script_gvx_heat(lua_State *L)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, !legacyEnable);
        return 1;
    }
    // legacyEnable is the inverse of the script's value, and only exactly 1 turns heat on: 0 and 2
    // both set legacyEnable.
    legacyEnable = v != 1;
    return 0;
}

int script_gvx_newtonian_gravity(lua_State *L)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, gravityEnable);
        return 1;
    }
    // The start or stop call runs on every set, even when gravityEnable already has that value.
    if (v)
        grav_start();
    else
        grav_stop();
    gravityEnable = v != 0;
    return 0;
}

int script_gvx_watertest(lua_State *L)
{
    waterEEnabled = !waterEEnabled;
    lua_pushinteger(L, waterEEnabled);
    return 1;
}

int script_gvx_active_menu(lua_State *L)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, active_menu);
        return 1;
    }
    // Compared before the cast to int, so a huge number cannot wrap into the valid range.
    if (v < 0 || v >= visible_sections)
        return luaL_error(L, "Invalid menu");
    active_menu = (int)v;
    return 0;
}

int script_gvx_display_mode(lua_State *L)
{
    ui_set_display_preset((int)luaL_optinteger(L, 1, 3));
    return 0;
}

int script_gvx_setfire(lua_State *L)
{
    float strength;
    // A number that util_take_float turns down is ignored without a script error.
    if (util_take_float(luaL_optnumber(L, 1, 1.0), -FLT_MAX, FLT_MAX, &strength))
        render_init_fire_alpha(strength);
    return 0;
}

int script_gvx_setdebug(lua_State *L)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, -1);
        return 1;
    }
    debug_flags = (int)v;
    return 0;
}

int script_gvx_setfpscap(lua_State *L)
{
    lua_Integer v = luaL_optinteger(L, 1, -1);
    if (v == -1) {
        lua_pushinteger(L, frame_limiter.fps_cap);
        return 1;
    }
    if (v < 2)
        return luaL_error(L, "fps cap too small");
    frame_limiter.fps_cap = (int)v;
    return 0;
}

int script_gvx_setwindowsize(lua_State *L)
{
    // Only exactly 2 doubles the scale and only exactly 1 asks for full screen; other integers
    // fall back to 1 and windowed.
    int scale = luaL_optinteger(L, 1, 1) == 2 ? 2 : 1;
    int full = luaL_optinteger(L, 2, 0) == 1;
    lua_pushinteger(L, gfx_set_window_mode(scale, full));
    return 1;
}

int script_gvx_clear_sim(lua_State *L)
{
    (void)L;
    sim_reset();
    return 0;
}

// A selected tool: what the brush may draw (an enabled element, a wall or
// tool code, a Life rule), as the brush functions check it.
static int script_selected_tool(lua_State *L, int idx, int current)
{
    // An absent or nil argument keeps the current tool, so a script can change just the second by
    // passing nil first.
    if (lua_isnoneornil(L, idx))
        return current;
    lua_Integer v = luaL_checkinteger(L, idx);
    if (!script_tool_code_ok(v))
        return luaL_error(L, "Unrecognised element number '%d'", (int)v);
    return (int)v;
}

int script_gvx_set_selected(lua_State *L)
{
    // All three are checked before any is stored, so an error in the third leaves the first two
    // unchanged.
    int left = script_selected_tool(L, 1, selected_left);
    int right = script_selected_tool(L, 2, selected_right);
    int alt = script_selected_tool(L, 3, selected_alt);
    selected_left = left;
    selected_right = right;
    selected_alt = alt;
    return 0;
}

static uint32_t script_colour_channel(lua_State *L, int idx)
{
    lua_Integer v = luaL_optinteger(L, idx, 255);
    // Clamping keeps a channel within its eight bits when packed: 300 gives 255 and -5 gives 0.
    return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}

int script_gvx_set_decocol(lua_State *L)
{
    // The argument count picks the form: none reads, one is a packed colour, more are separate
    // channels with missing ones at 255.
    int n = lua_gettop(L);
    if (n == 0) {
        lua_pushnumber(L, (lua_Number)deco_colour);
        return 1;
    }
    if (n == 1) {
        lua_Number v = luaL_optnumber(L, 1, 4294901760.0);
        // The low 32 bits of the whole number, without overflowing a cast.
        double whole = trunc((double)v);
        if (!isfinite(whole))
            whole = 0;
        // fmod keeps the sign and the unsigned cast wraps it: -1 becomes 0xFFFFFFFF, and
        // 4294967297 becomes 1.
        deco_colour = (uint32_t)(int64_t)fmod(whole, 4294967296.0);
        return 0;
    }
    uint32_t r = script_colour_channel(L, 1), g = script_colour_channel(L, 2);
    uint32_t b = script_colour_channel(L, 3), a = script_colour_channel(L, 4);
    // Alpha is the top byte: 255, 0, 0 with no alpha packs to 0xFFFF0000.
    deco_colour = a << 24 | r << 16 | g << 8 | b;
    return 0;
}

int script_gvx_outside_airtemp(lua_State *L)
{
    lua_Number t = luaL_optnumber(L, 1, 295.15);
    // Negating the range test also refuses NaN, which fails both comparisons.
    if (!(t >= 0 && t <= 9999)) {
        // Truncated for the message; a value out of int range shows its end.
        int shown = t != t ? 0 : t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? (-2147483647 - 1) : (int)t;
        return luaL_error(L, "Invalid temperature: %d", shown);
    }
    outside_temp = (float)t;
    return 0;
}
