// Scripted particle access.
//
// Writes go straight into the particle store, as the engine rebuilds its
// maps every frame, with the guards the store relies on: a type stays an
// element id 0..180, a position stays on the grid, a float field never
// takes NaN, and a free slot (whose `life` chains the free list) is never
// written.
#include "script/script_particles.h"

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <string.h>

#include "app/app_state.h"
#include "base/util.h"
#include "script/console/console_legacy.h"
#include "script/console/console_parse.h"
#include "script/script_args.h"
#include "sim/drawing.h"
#include "sim/element_table.h"
#include "sim/flood_fill.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

// Gives Lua scripts access to the particle store. Field access by name goes through one property
// table, which turns a name into an offset and a format, and then through one raw reader and one
// guarded writer. Both `gvx.parts` and the get and set functions end there. Indexing `gvx.parts`
// only records a slot in a shared variable, which the single proxy object then consults; the slot
// walk keeps its own shared cursor. The drawing functions check their arguments here and leave the
// work to the simulation.
int part_proxy_index = 0;
// Slot found last by the walk, or -1 between a start and the first step.
int part_cursor = 0;
// Registry reference of the one proxy object that every `gvx.parts[i]` returns; LUA_NOREF until it
// has been set.
int script_part_proxy_ref = LUA_NOREF;

// Ties a script name to a place in `particle`. The field is copied as four raw bytes, so format
// has to match the member's real type: a float listed as an int would be read as its bit pattern.
struct script_particle_property {
    const char *name;
    int offset;
    int format;
};

// Both spellings of dcolour lead to the same member. "id" has no storage, so its negative offset
// must be caught before any pointer is formed from it.
static const script_particle_property script_particle_properties[] = {
    {"type", offsetof(particle, type), prop_format_int},
    {"life", offsetof(particle, life), prop_format_int},
    {"ctype", offsetof(particle, ctype), prop_format_int},
    {"temp", offsetof(particle, temp), prop_format_float},
    {"tmp", offsetof(particle, tmp), prop_format_int},
    {"tmp2", offsetof(particle, tmp2), prop_format_int},
    {"x", offsetof(particle, x), prop_format_float},
    {"y", offsetof(particle, y), prop_format_float},
    {"vx", offsetof(particle, vx), prop_format_float},
    {"vy", offsetof(particle, vy), prop_format_float},
    {"dcolour", offsetof(particle, dcolour), prop_format_int},
    {"dcolor", offsetof(particle, dcolour), prop_format_int},
    {"id", prop_offset_id, prop_format_int},
};

// Names match exactly, case included. On a miss offset and format stay unset, so callers test the
// result before they look at either.
int script_lookup_particle_property(const char *name, int *offset, int *format)
{
    if (!name)
        return 0;
    for (const script_particle_property &p : script_particle_properties) {
        if (!strcmp(p.name, name)) {
            *offset = p.offset;
            *format = p.format;
            return 1;
        }
    }
    return 0;
}

// A float for the field at offset, held inside what it may hold: positions
// on the grid, an infinite temperature at the temperature range's end, any
// other infinity at the float range's; 0 for NaN, which writes nothing.
static int script_take_float_field(int offset, lua_Number value, float *f)
{
    if (offset == (int)offsetof(particle, x))
        return util_take_float(value, 0.0f, (float)(grid_width - 1), f);
    if (offset == (int)offsetof(particle, y))
        return util_take_float(value, 0.0f, (float)(grid_height - 1), f);
    // Only an infinity is replaced here, before the general limit below would turn it into
    // FLT_MAX. A finite temperature such as 20000 passes through unchanged.
    if (offset == (int)offsetof(particle, temp) && isinf(value))
        value = value < 0 ? 0.0 : 9999.0;
    return util_take_float(value, -FLT_MAX, FLT_MAX, f);
}

// The last gate before memory is changed. A bad slot, the "id" offset or a free slot is ignored
// without an error, so bulk callers can pass slots without handling failures.
void script_write_particle_property(int i, int offset, int format, lua_Number value)
{
    if (i < 0 || i >= max_parts || offset < 0 || !parts[i].type)
        return;
    unsigned char *field = (unsigned char *)&parts[i] + offset;
    if (format == prop_format_float) {
        float f;
        if (script_take_float_field(offset, value, &f)) {
            // Copied bytewise because the field is reached through an untyped offset. The
            // temperature sync follows every float write, not just one to temp.
            memcpy(field, &f, sizeof(f));
            sim_sync_temp(i);
        }
        return;
    }
    // Integer values arrive already converted, so this is exact.
    int32_t v = value < -2147483648.0 || value > 4294967295.0 ? 0 : (int32_t)(int64_t)value;
    // Refuses quietly; script entry points that want an error message test the number before they
    // call.
    if (offset == (int)offsetof(particle, type) && !elem_valid(v))
        return;
    // The accepted range spans signed and unsigned 32-bit values, so a colour of 4294967295 is
    // stored as the bits of -1 and the reader turns it back into 4294967295.
    memcpy(field, &v, sizeof(v));
    sim_sync_type(i);
}

// Counterpart of the writer, but without its checks: the caller must pass a slot within the store
// and an offset from the property table.
static void script_push_particle_property(lua_State *L, int i, int offset, int format)
{
    if (offset == prop_offset_id) {
        lua_pushinteger(L, i);
        return;
    }
    const unsigned char *field = (const unsigned char *)&parts[i] + offset;
    if (format == prop_format_float) {
        float f;
        memcpy(&f, field, sizeof(f));
        lua_pushnumber(L, f);
    } else if (offset == (int)offsetof(particle, dcolour)) {
        // Read as unsigned, so a colour with its top bit set reaches the script as a positive
        // number instead of a negative one.
        uint32_t u;
        memcpy(&u, field, sizeof(u));
        lua_pushnumber(L, (lua_Number)u);
    } else {
        int32_t v;
        memcpy(&v, field, sizeof(v));
        lua_pushinteger(L, v);
    }
}

// The particle at a pixel, the solid layer before the energy one; -1 none.
static int script_particle_at(int x, int y, int filter)
{
    // Callers have checked x and y against the grid. A solid particle that fails the filter does
    // not end the search; the energy layer is still tried. A filter of 0 accepts any element.
    int32_t w = particle_map[y][x];
    if (map_elem(w) && (!filter || parts[map_index(w)].type == filter))
        return map_index(w);
    w = energy_map[y][x];
    if (map_elem(w) && (!filter || parts[map_index(w)].type == filter))
        return map_index(w);
    return -1;
}

int script_parts_index(lua_State *L)
{
    if (lua_type(L, 2) != LUA_TNUMBER)
        return luaL_error(L, "array index out of bounds");
    lua_Integer i = lua_tointeger(L, 2);
    if (i < 0 || i >= max_parts)
        return luaL_error(L, "array index out of bounds");
    // The index lives here and not in the returned object. After `a = gvx.parts[1]` and `b =
    // gvx.parts[2]`, a and b are the same proxy and `a.type` reads particle 2.
    part_proxy_index = (int)i;
    lua_rawgeti(L, LUA_REGISTRYINDEX, script_part_proxy_ref);
    return 1;
}

int script_parts_newindex(lua_State *L)
{
    return luaL_error(L, "table readonly");
}

int script_part_proxy_index(lua_State *L)
{
    int offset, format;
    // Testing the type first keeps lua_tostring from converting a numeric key; such a key becomes
    // NULL, which the lookup reports as not found.
    const char *name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : NULL;
    int i = part_proxy_index;
    if (i < 0 || i >= max_parts)
        return luaL_error(L, "Out of range");
    if (!script_lookup_particle_property(name, &offset, &format))
        return luaL_error(L, "Invalid property");
    script_push_particle_property(L, i, offset, format);
    return 1;
}

// Assigns to whichever slot was indexed last. A value that Lua cannot convert to a number counts
// as 0, so assigning nil to `life` stores 0. On a free slot the assignment has no effect and
// raises no error.
int script_part_proxy_newindex(lua_State *L)
{
    int offset, format;
    const char *name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : NULL;
    if (!script_lookup_particle_property(name, &offset, &format) || offset == prop_offset_id)
        return luaL_error(L, "Invalid property");
    int i = part_proxy_index;
    if (i < 0 || i >= max_parts)
        return luaL_error(L, "array index out of bounds");
    lua_Number value;
    if (format == prop_format_float) {
        value = lua_tonumber(L, 3);
    } else {
        lua_Integer v = lua_tointeger(L, 3);
        if (offset == (int)offsetof(particle, type) && !elem_valid((int)v))
            return luaL_error(L, "Unrecognised element number '%d'", (int)v);
        value = (lua_Number)v;
    }
    script_write_particle_property(i, offset, format, value);
    return 0;
}

int script_gvx_create(lua_State *L)
{
    // Only the upper bounds are tested, because the absolute value has already removed the sign:
    // -5 is treated as 5.
    int x = script_abs_int(luaL_optinteger(L, 1, 0));
    int y = script_abs_int(luaL_optinteger(L, 2, 0));
    if (x >= grid_width || y >= grid_height)
        return luaL_error(L, "Coordinates out of range (%d,%d)", x, y);
    int t = script_check_element(L, 3, 1);
    lua_pushinteger(L, sim_create_particle(create_normal, x, y, t));
    return 1;
}

// One argument is a particle id, two are a pixel. An explicit second argument of -1 counts as
// absent, so `delete(7, -1)` removes particle 7.
int script_gvx_delete(lua_State *L)
{
    int i = script_abs_int(luaL_optinteger(L, 1, 0));
    lua_Integer y_arg = luaL_optinteger(L, 2, -1);
    if (y_arg == -1) {
        if (i < max_parts) {
            sim_kill_particle(i);
            return 0;
        }
    } else {
        int y = script_abs_int(y_arg);
        if (i < grid_width && y < grid_height) {
            sim_delete_at(i, y, 0);
            return 0;
        }
    }
    return luaL_error(L, "Invalid coordinates or particle ID");
}

// The second argument is a particle id, or the x of a pixel when a y is given. A missing particle
// is an error for every property but "type", which gives 0, so scripts can use that one to probe a
// place.
int script_gvx_get_property(lua_State *L)
{
    const char *name = luaL_optstring(L, 1, "");
    lua_Integer i = luaL_optinteger(L, 2, 0);
    lua_Integer y = luaL_optinteger(L, 3, -1);
    int live = 1;
    if (y != -1) {
        if (y > grid_height - 1 || i < 0 || i > grid_width - 1 || y < 0)
            return luaL_error(L, "Coordinates out of range (%d,%d)", (int)i, (int)y);
        int found = script_particle_at((int)i, (int)y, 0);
        live = found >= 0;
        i = found;
    } else if (i < 0 || i >= max_parts) {
        return luaL_error(L, "Invalid particle ID '%d'", (int)i);
    }
    // live is tested first because an empty pixel leaves i at -1, which must not index the store.
    if (!live || !parts[i].type) {
        if (!strcmp(name, "type")) {
            lua_pushinteger(L, 0);
            return 1;
        }
        return luaL_error(L, "Particle does not exist");
    }
    int offset, format;
    if (!script_lookup_particle_property(name, &offset, &format))
        return luaL_error(L, "Invalid property '%s'", name);
    script_push_particle_property(L, (int)i, offset, format);
    return 1;
}

// The numeric argument at idx as an absolute value, -1 when it is not a number.
static int script_number_or_absent(lua_State *L, int idx)
{
    // Negative numbers lose their sign, which leaves -1 free to mean absent. A numeric string also
    // counts as absent, since the type is tested and not convertibility.
    return lua_type(L, idx) == LUA_TNUMBER ? script_abs_int(lua_tointeger(L, idx)) : -1;
}

static int script_filter_passes(int i, int filter)
{
    return parts[i].type && (!filter || parts[i].type == filter);
}

// The numeric arguments after the value choose the target: none means every particle, one an id,
// two a pixel, four a rectangle. Value and filter are resolved before the first write, so a bad
// name changes nothing.
int script_gvx_set_property(lua_State *L)
{
    const char *name = luaL_optstring(L, 1, "");
    int nargs = lua_gettop(L);
    int x = script_number_or_absent(L, 3), y = script_number_or_absent(L, 4);
    int w = script_number_or_absent(L, 5), h = script_number_or_absent(L, 6);
    int offset, format;
    if (!script_lookup_particle_property(name, &offset, &format) || offset == prop_offset_id)
        return luaL_error(L, "Invalid property '%s'", name);
    int filter = 0;
    // The filter is the last argument wherever it stands. In `set_property("life", 10, "dust")`
    // the third argument is a string, so x is absent and all dust is changed. Needing more than
    // two arguments keeps an element name given as the value from being taken for a filter.
    if (nargs > 2 && lua_type(L, nargs) == LUA_TSTRING) {
        const char *fname = lua_tostring(L, nargs);
        if (!console_parse_element(fname, &filter, NULL))
            return luaL_error(L, "Unrecognised element '%s'", fname);
    }
    lua_Number value;
    if (lua_type(L, 2) != LUA_TNUMBER) {
        const char *vname = luaL_optstring(L, 2, "dust");
        int t;
        if (!console_parse_element(vname, &t, NULL))
            return luaL_error(L, "Unrecognised element '%s'", vname);
        value = t;
    } else if (format == prop_format_float) {
        value = lua_tonumber(L, 2);
    } else {
        lua_Integer v = lua_tointeger(L, 2);
        // Stricter than assignment through the proxy: the element must also be enabled.
        if (offset == (int)offsetof(particle, type) &&
            (!elem_valid((int)v) || !element_table[v].enabled))
            return luaL_error(L, "Unrecognised element number '%d'", (int)v);
        value = (lua_Number)v;
    }

    if (x == -1) {
        for (int i = 0; i < max_parts; i++)
            if (script_filter_passes(i, filter))
                script_write_particle_property(i, offset, format, value);
        return 0;
    }
    if (y == -1) {
        if (x >= max_parts)
            return luaL_error(L, "Invalid particle ID '%d'", x);
        if (script_filter_passes(x, filter))
            script_write_particle_property(x, offset, format, value);
        return 0;
    }
    if (x > grid_width - 1 || y > grid_height - 1)
        return luaL_error(L, "Coordinates out of range (%d,%d)", x, y);
    // A rectangle needs both sizes; with only one of them the call falls back to the single pixel.
    if (w == -1 || h == -1) {
        int i = script_particle_at(x, y, filter);
        if (i >= 0)
            script_write_particle_property(i, offset, format, value);
        return 0;
    }
    // Cutting to the space that remains also keeps x + w from overflowing in the test below when a
    // script passes a huge width.
    if (w > grid_width - x)
        w = grid_width - x;
    if (h > grid_height - y)
        h = grid_height - y;
    for (int i = 0; i < max_parts; i++) {
        if (!script_filter_passes(i, filter))
            continue;
        // Rounds to the nearest pixel: 10.4 belongs to column 10 and 10.5 to column 11. The store
        // is scanned instead of the maps, so particles sharing a pixel are all reached, and a size
        // of 0 matches none.
        int px = (int)(parts[i].x + 0.5f), py = (int)(parts[i].y + 0.5f);
        if (px >= x && px < x + w && py >= y && py < y + h)
            script_write_particle_property(i, offset, format, value);
    }
    return 0;
}

int script_gvx_get_numOfParts(lua_State *L)
{
    lua_pushinteger(L, part_count);
    return 1;
}

// Must come before the first step of a walk: -1 makes that step begin at slot 0.
int script_gvx_start_getPartIndex(lua_State *L)
{
    part_cursor = -1;
    return 0;
}

// With live particles in slots 3 and 7, the steps after a start return true at 3, true at 7, then
// false. The false result puts the cursor at 0, so another step without a new start would search
// from slot 1.
int script_gvx_next_getPartIndex(lua_State *L)
{
    int from = part_cursor < -1 ? -1 : part_cursor;
    for (int i = from + 1; i < max_parts; i++) {
        if (parts[i].type) {
            part_cursor = i;
            lua_pushboolean(L, 1);
            return 1;
        }
    }
    part_cursor = 0;
    lua_pushboolean(L, 0);
    return 1;
}

int script_gvx_getPartIndex(lua_State *L)
{
    lua_pushinteger(L, part_cursor < 0 ? 0 : part_cursor);
    return 1;
}

// Translates both ways: a number gives the element's name, a name gives its number.
int script_gvx_element(lua_State *L)
{
    if (lua_type(L, 1) == LUA_TNUMBER) {
        lua_Integer t = lua_tointeger(L, 1);
        if (!elem_valid((int)t))
            return luaL_error(L, "Unrecognised element number '%d'", (int)t);
        const char *name = element_table[t].name;
        // lua_pushstring turns a null pointer into nil, so an unnamed element is given as an empty
        // string to keep the result a string.
        lua_pushstring(L, name ? name : "");
        return 1;
    }
    const char *name = luaL_optstring(L, 1, "dust");
    int t;
    if (!console_parse_element(name, &t, NULL))
        return luaL_error(L, "Unrecognised element '%s'", name);
    lua_pushinteger(L, t);
    return 1;
}

int script_gvx_reset_temp(lua_State *L)
{
    console_reset_temperatures();
    return 0;
}

int script_gvx_reset_spark(lua_State *L)
{
    console_reset_sparks(0);
    return 0;
}

int script_gvx_bubble(lua_State *L)
{
    int x = (int)luaL_optinteger(L, 1, 0);
    int y = (int)luaL_optinteger(L, 2, 0);
    console_build_bubble(x, y);
    return 0;
}

// The brush shape argument is in force only for one drawing call.
static int script_swap_shape(int shape)
{
    int old = brush_shape;
    brush_shape = shape;
    return old;
}

static int script_in_draw_area(int x, int y)
{
    return x >= 0 && x <= grid_width && y >= 0 && y <= grid_height;
}

// Missing coordinates default to -1, which the area test refuses, so they are in effect required.
int script_gvx_create_parts(lua_State *L)
{
    int x = (int)luaL_optinteger(L, 1, -1);
    int y = (int)luaL_optinteger(L, 2, -1);
    int rx = (int)luaL_optinteger(L, 3, 5);
    int ry = (int)luaL_optinteger(L, 4, 5);
    if (!script_in_draw_area(x, y))
        return luaL_error(L, "coordinates out of range (%d,%d)", x, y);
    int code = script_check_draw_code(L, 5, selected_left);
    int fill = (int)luaL_optinteger(L, 6, 1);
    int shape = (int)luaL_optinteger(L, 7, 0);
    int mode = (int)luaL_optinteger(L, 8, sim_get_draw_mode());
    // Swapped only after every argument has been read. A Lua error leaves the function at once,
    // and one raised after this point would skip the restore and leave the user's brush with the
    // script's shape.
    int old = script_swap_shape(shape);
    int r = sim_draw_brush(x, y, rx, ry, code, mode, fill);
    brush_shape = old;
    lua_pushinteger(L, r);
    return 1;
}

int script_gvx_create_line(lua_State *L)
{
    int x1 = (int)luaL_optinteger(L, 1, -1);
    int y1 = (int)luaL_optinteger(L, 2, -1);
    int x2 = (int)luaL_optinteger(L, 3, -1);
    int y2 = (int)luaL_optinteger(L, 4, -1);
    int rx = (int)luaL_optinteger(L, 5, 5);
    int ry = (int)luaL_optinteger(L, 6, 5);
    if (!script_in_draw_area(x1, y1))
        return luaL_error(L, "Starting coordinates out of range (%d,%d)", x1, y1);
    if (!script_in_draw_area(x2, y2))
        return luaL_error(L, "Ending coordinates out of range (%d,%d)", x2, y2);
    int code = script_check_draw_code(L, 7, selected_left);
    int shape = (int)luaL_optinteger(L, 8, 0);
    int mode = (int)luaL_optinteger(L, 9, sim_get_draw_mode());
    // As with the brush, no argument check may come between the swap and the restore.
    int old = script_swap_shape(shape);
    sim_draw_line(x1, y1, x2, y2, rx, ry, code, mode);
    brush_shape = old;
    return 0;
}

// Takes no shape argument and leaves brush_shape alone; over_element and over_wall default to -1.
// The result of the fill is returned to the script.
int script_gvx_floodfill(lua_State *L)
{
    int x = (int)luaL_optinteger(L, 1, -1);
    int y = (int)luaL_optinteger(L, 2, -1);
    if (!script_in_draw_area(x, y))
        return luaL_error(L, "coordinates out of range (%d,%d)", x, y);
    int code = script_check_draw_code(L, 3, selected_left);
    int over_element = (int)luaL_optinteger(L, 4, -1);
    int over_wall = (int)luaL_optinteger(L, 5, -1);
    int mode = (int)luaL_optinteger(L, 6, sim_get_draw_mode());
    lua_pushinteger(L, sim_flood_fill(x, y, code, over_element, over_wall, mode));
    return 1;
}

// Without an argument, or with -1, returns the current limit. Otherwise it accepts 1 to 256,
// returns nothing and rebuilds the existing ANIM particles.
int script_gvx_maxframes(lua_State *L)
{
    lua_Integer n = luaL_optinteger(L, 1, -1);
    if (n == -1) {
        lua_pushinteger(L, max_frames);
        return 1;
    }
    if (n < 1 || n > 256)
        return luaL_error(L, "must be between 1 and 256");
    // Set before the loop, so the particles are created again under the new limit.
    max_frames = (int)n;
    // A removed slot heads the free list, so each ANIM comes back in its own slot.
    for (int i = 0; i < max_parts; i++) {
        if (parts[i].type != EL_ANIM)
            continue;
        // The position is taken before the kill gives the slot back, and loses its fraction: 12.7
        // becomes 12.
        int x = (int)parts[i].x, y = (int)parts[i].y;
        sim_kill_particle(i);
        sim_create_particle(create_normal, x, y, EL_ANIM);
    }
    return 0;
}
