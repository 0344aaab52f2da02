// Argument conventions shared by the scripting library's functions.
#ifndef GROVIX_SCRIPT_SCRIPT_ARGS_H
#define GROVIX_SCRIPT_SCRIPT_ARGS_H

#include <lua.hpp>

// |v|; the most negative integer, which has no positive twin, gives the largest.
int script_abs_int(lua_Integer v);
// An element argument: a number 0..180 (enabled too when require_enabled),
// else "Unrecognised element number '%d'"; a name found by the console's
// element parser (default "dust"), else "Unrecognised element '%s'".
int script_check_element(lua_State *L, int idx, int require_enabled);
// A drawing code for the brush, line and flood tools: an enabled element,
// a wall or tool code, or an enabled element with extra data above its low
// byte; anything else raises "Unrecognised element number '%d'".
int script_check_draw_code(lua_State *L, int idx, int def);
// 1 when code is what the brush may draw: an enabled element, a wall or
// tool code, or an enabled element with extra data above its low byte.
int script_tool_code_ok(lua_Integer code);

#endif
