// Scripted element and transition tables: `gvx.el`, `gvx.eltransition` and
// the element-table functions of the library.
#ifndef GROVIX_SCRIPT_SCRIPT_ELEMENTS_H
#define GROVIX_SCRIPT_SCRIPT_ELEMENTS_H

#include <lua.hpp>

// Metatable functions of the per-element tables of gvx.el and gvx.eltransition.
int script_element_index(lua_State *L);
int script_element_newindex(lua_State *L);
int script_transition_index(lua_State *L);
int script_transition_newindex(lua_State *L);

int script_gvx_reset_elements(lua_State *L);
int script_gvx_indestructible(lua_State *L);
int script_gvx_moving_solid(lua_State *L);

#endif
