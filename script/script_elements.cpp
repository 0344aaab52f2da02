// Scripted element and transition tables.
//
// The tables are built at set-up; reading a property gives nil and writing
// one changes nothing yet.
#include "script/script_elements.h"

int script_element_index(lua_State *L)
{
    lua_pushnil(L);
    return 1;
}

int script_element_newindex(lua_State *L)
{
    return 0;
}

int script_transition_index(lua_State *L)
{
    lua_pushnil(L);
    return 1;
}

int script_transition_newindex(lua_State *L)
{
    return 0;
}

int script_gvx_reset_elements(lua_State *L)
{
    return 0;
}

int script_gvx_indestructible(lua_State *L)
{
    return 0;
}

int script_gvx_moving_solid(lua_State *L)
{
    return 0;
}
