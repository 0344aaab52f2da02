// Scripted maps and fields: pressure, air velocity, ambient heat, gravity, wall and electricity maps.
//
// Registered in the library already; these entries do nothing yet.
#include "script/script_maps.h"

int script_gvx_set_pressure(lua_State *L)
{
    return 0;
}

int script_gvx_set_aheat(lua_State *L)
{
    return 0;
}

int script_gvx_set_velocity(lua_State *L)
{
    return 0;
}

int script_gvx_set_gravity(lua_State *L)
{
    return 0;
}

int script_gvx_reset_gravity_field(lua_State *L)
{
    return 0;
}

int script_gvx_reset_velocity(lua_State *L)
{
    return 0;
}

int script_gvx_set_wallmap(lua_State *L)
{
    return 0;
}

int script_gvx_get_wallmap(lua_State *L)
{
    return 0;
}

int script_gvx_set_elecmap(lua_State *L)
{
    return 0;
}

int script_gvx_get_elecmap(lua_State *L)
{
    return 0;
}

int script_gvx_reset_pressure(lua_State *L)
{
    return 0;
}

int script_gvx_get_pressure(lua_State *L)
{
    return 0;
}

int script_gvx_get_aheat(lua_State *L)
{
    return 0;
}

int script_gvx_get_velocity(lua_State *L)
{
    return 0;
}

int script_gvx_get_gravity(lua_State *L)
{
    return 0;
}
