// Scripted settings and simulation controls: pause, console, HUD, modes, menus and simulation options.
//
// Registered in the library already; these entries do nothing yet.
#include "script/script_settings.h"

int shortcuts_enabled = 1;

int script_gvx_set_pause(lua_State *L)
{
    return 0;
}

int script_gvx_toggle_pause(lua_State *L)
{
    return 0;
}

int script_gvx_set_console(lua_State *L)
{
    return 0;
}

int script_gvx_set_shortcuts(lua_State *L)
{
    return 0;
}

int script_gvx_hud(lua_State *L)
{
    return 0;
}

int script_gvx_newtonian_gravity(lua_State *L)
{
    return 0;
}

int script_gvx_ambient_heat(lua_State *L)
{
    return 0;
}

int script_gvx_active_menu(lua_State *L)
{
    return 0;
}

int script_gvx_decorations_enable(lua_State *L)
{
    return 0;
}

int script_gvx_display_mode(lua_State *L)
{
    return 0;
}

int script_gvx_heat(lua_State *L)
{
    return 0;
}

int script_gvx_setfire(lua_State *L)
{
    return 0;
}

int script_gvx_setdebug(lua_State *L)
{
    return 0;
}

int script_gvx_setfpscap(lua_State *L)
{
    return 0;
}

int script_gvx_setwindowsize(lua_State *L)
{
    return 0;
}

int script_gvx_watertest(lua_State *L)
{
    return 0;
}

int script_gvx_clear_sim(lua_State *L)
{
    return 0;
}

int script_gvx_set_selected(lua_State *L)
{
    return 0;
}

int script_gvx_set_decocol(lua_State *L)
{
    return 0;
}

int script_gvx_outside_airtemp(lua_State *L)
{
    return 0;
}
