// Scripted maps and fields: pressure, air velocity, ambient heat, gravity, wall and electricity maps.
#ifndef GROVIX_SCRIPT_SCRIPT_MAPS_H
#define GROVIX_SCRIPT_SCRIPT_MAPS_H

#include <lua.hpp>

int script_gvx_set_pressure(lua_State *L);
int script_gvx_set_aheat(lua_State *L);
int script_gvx_set_velocity(lua_State *L);
int script_gvx_set_gravity(lua_State *L);
int script_gvx_reset_gravity_field(lua_State *L);
int script_gvx_reset_velocity(lua_State *L);
int script_gvx_set_wallmap(lua_State *L);
int script_gvx_get_wallmap(lua_State *L);
int script_gvx_set_elecmap(lua_State *L);
int script_gvx_get_elecmap(lua_State *L);
int script_gvx_reset_pressure(lua_State *L);
int script_gvx_get_pressure(lua_State *L);
int script_gvx_get_aheat(lua_State *L);
int script_gvx_get_velocity(lua_State *L);
int script_gvx_get_gravity(lua_State *L);

// 1 and the code 122 + row when text names a row of wall_table (any case);
// a tool row only while show_hidden is set.
int console_parse_wall(const char *text, int *code);

#endif
