// Argument conventions shared by the scripting library's functions.
#include "script/script_args.h"

#include <limits.h>

#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/wall_table.h"

// Turns raw Lua arguments into engine values, raising a Lua error for a bad element rather than
// returning one. Elements may come as numbers or as names for the console's parser. The brush's
// codes also cover walls, tools and elements with extra data, and one predicate decides which of
// them pass.
int script_abs_int(lua_Integer v)
{
    // Testing against -INT_MAX before negating keeps the cast in range: -2147483647 becomes
    // 2147483647, and anything lower takes the same cap.
    if (v < 0)
        return v < -INT_MAX ? INT_MAX : (int)-v;
    return v > INT_MAX ? INT_MAX : (int)v;
}

int script_check_element(lua_State *L, int idx, int require_enabled)
{
    if (lua_type(L, idx) == LUA_TNUMBER) {
        lua_Integer t = lua_tointeger(L, idx);
        if (t < 0 || t >= element_count || (require_enabled && !element_table[t].enabled))
            return luaL_error(L, "Unrecognised element number '%d'", (int)t);
        return (int)t;
    }
    const char *name = luaL_optstring(L, idx, "dust");
    int t = 0;
    if (!console_parse_element(name, &t, NULL))
        return luaL_error(L, "Unrecognised element '%s'", name);
    return t;
}

int script_tool_code_ok(lua_Integer code)
{
    if (code >= 0 && code < element_count)
        return element_table[code].enabled != 0;
    if (code >= wall_first + tool_code_offset && code <= wall_last + tool_code_offset)
        return 1;
    // An element with extra data (a Life rule) in the byte above it.
    if (code > 0xFF && code <= 0xFFFF) {
        // Code 0x0105 splits into element 5 and extra data 1; only the low byte is looked up.
        int t = (int)(code & 0xFF);
        return t > 0 && t < element_count && element_table[t].enabled;
    }
    return 0;
}

int script_check_draw_code(lua_State *L, int idx, int def)
{
    // A missing argument takes this branch too, so the caller's default is checked like a given
    // number.
    if (lua_type(L, idx) == LUA_TNUMBER || lua_isnoneornil(L, idx)) {
        lua_Integer code = luaL_optinteger(L, idx, def);
        if (!script_tool_code_ok(code))
            return luaL_error(L, "Unrecognised element number '%d'", (int)code);
        return (int)code;
    }
    const char *name = luaL_checkstring(L, idx);
    int t = 0;
    if (!console_parse_element(name, &t, NULL))
        return luaL_error(L, "Unrecognised element '%s'", name);
    return t;
}
