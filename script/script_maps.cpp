// Scripted maps and fields: pressure, air velocity, ambient heat, gravity,
// wall and electricity maps, all addressed by cell.
//
// The field writers never refuse a rectangle: it is cut to the grid. The
// readers and the wall and electricity writers refuse a cell outside it.
#include "script/script_maps.h"

#include <float.h>
#include <string.h>
#include <strings.h>

#include "base/util.h"
#include "script/script_args.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

struct cell_rect {
    int x, y, w, h; // columns x .. x + w - 1, rows y .. y + h - 1, inside the grid
};

// The rectangle of arguments first .. first + 3 (defaults: the whole grid).
static cell_rect script_field_rect(lua_State *L, int first)
{
    cell_rect r;
    int x = script_abs_int(luaL_optinteger(L, first, 0));
    int y = script_abs_int(luaL_optinteger(L, first + 1, 0));
    int w = script_abs_int(luaL_optinteger(L, first + 2, cell_cols));
    int h = script_abs_int(luaL_optinteger(L, first + 3, cell_rows));
    r.x = x > cell_cols - 1 ? cell_cols - 1 : x;
    r.y = y > cell_rows - 1 ? cell_rows - 1 : y;
    r.w = w > cell_cols - r.x ? cell_cols - r.x : w;
    r.h = h > cell_rows - r.y ? cell_rows - r.y : h;
    return r;
}

static void script_fill_rect(float *map, const cell_rect &r, float v)
{
    if (!map)
        return;
    for (int x = r.x; x < r.x + r.w; x++)
        for (int y = r.y; y < r.y + r.h; y++)
            map[y * cell_cols + x] = v;
}

// The cell of arguments first and first + 1 (default `def`), or the
// coordinate error.
static void script_check_cell(lua_State *L, int first, int def, int *x, int *y)
{
    lua_Integer cx = luaL_optinteger(L, first, def);
    lua_Integer cy = luaL_optinteger(L, first + 1, def);
    if (cx < 0 || cx >= cell_cols || cy < 0 || cy >= cell_rows)
        luaL_error(L, "coordinates out of range (%d,%d)", (int)cx, (int)cy);
    *x = (int)cx;
    *y = (int)cy;
}

// 0 for "x", 1 for "y", -1 for anything else.
static int script_direction(const char *d)
{
    if (!strcmp(d, "x"))
        return 0;
    if (!strcmp(d, "y"))
        return 1;
    return -1;
}

// A NaN value writes nothing: one NaN cell would spread over the whole field.
int script_gvx_set_pressure(lua_State *L)
{
    cell_rect r = script_field_rect(L, 1);
    float v;
    if (util_take_float(luaL_optnumber(L, 5, 0), -256, 256, &v))
        script_fill_rect(&pressure_map[0][0], r, v);
    return 0;
}

int script_gvx_set_aheat(lua_State *L)
{
    cell_rect r = script_field_rect(L, 1);
    float v;
    if (util_take_float(luaL_optnumber(L, 5, 0), 0, 9999, &v))
        script_fill_rect(&aheat_map[0][0], r, v);
    return 0;
}

int script_gvx_set_velocity(lua_State *L)
{
    const char *d = luaL_optstring(L, 1, "");
    cell_rect r = script_field_rect(L, 2);
    float v;
    int ok = util_take_float(luaL_optnumber(L, 6, 0), -256, 256, &v);
    int which = script_direction(d);
    if (which < 0)
        return luaL_error(L, "Invalid direction: %s", d);
    if (ok)
        script_fill_rect(which == 0 ? &velocity_x_map[0][0] : &velocity_y_map[0][0], r, v);
    return 0;
}

// The mass is not limited; only infinities are held at the float range.
int script_gvx_set_gravity(lua_State *L)
{
    cell_rect r = script_field_rect(L, 1);
    float v;
    if (util_take_float(luaL_optnumber(L, 5, 0), -FLT_MAX, FLT_MAX, &v))
        script_fill_rect(grav_mass_map, r, v);
    return 0;
}

int script_gvx_reset_pressure(lua_State *L)
{
    script_fill_rect(&pressure_map[0][0], script_field_rect(L, 1), 0);
    return 0;
}

int script_gvx_reset_velocity(lua_State *L)
{
    cell_rect r = script_field_rect(L, 1);
    script_fill_rect(&velocity_x_map[0][0], r, 0);
    script_fill_rect(&velocity_y_map[0][0], r, 0);
    return 0;
}

int script_gvx_reset_gravity_field(lua_State *L)
{
    cell_rect r = script_field_rect(L, 1);
    script_fill_rect(grav_x_map, r, 0);
    script_fill_rect(grav_y_map, r, 0);
    script_fill_rect(grav_magnitude_map, r, 0);
    return 0;
}

static int script_push_cell(lua_State *L, const float *map, int x, int y)
{
    lua_pushnumber(L, map ? map[y * cell_cols + x] : 0);
    return 1;
}

int script_gvx_get_pressure(lua_State *L)
{
    int x, y;
    script_check_cell(L, 1, 0, &x, &y);
    return script_push_cell(L, &pressure_map[0][0], x, y);
}

int script_gvx_get_aheat(lua_State *L)
{
    int x, y;
    script_check_cell(L, 1, 0, &x, &y);
    return script_push_cell(L, &aheat_map[0][0], x, y);
}

int script_gvx_get_velocity(lua_State *L)
{
    int x, y;
    const char *d = luaL_optstring(L, 1, "x");
    script_check_cell(L, 2, 0, &x, &y);
    int which = script_direction(d);
    if (which < 0)
        return luaL_error(L, "Invalid direction: %s", d);
    return script_push_cell(L, which == 0 ? &velocity_x_map[0][0] : &velocity_y_map[0][0], x, y);
}

int script_gvx_get_gravity(lua_State *L)
{
    int x, y;
    script_check_cell(L, 1, 0, &x, &y);
    const char *d = luaL_optstring(L, 3, "");
    int which = script_direction(d);
    const float *map = which == 0 ? grav_x_map : which == 1 ? grav_y_map : grav_mass_map;
    return script_push_cell(L, map, x, y);
}

int console_parse_wall(const char *text, int *code)
{
    for (int row = 0; row < wall_count; row++) {
        const wall_type *w = &wall_table[row];
        if (!w->name || strcasecmp(text, w->name))
            continue;
        if (w->draw_style == -1 && !show_hidden)
            continue;
        *code = wall_first + row;
        return 1;
    }
    return 0;
}

// The rectangle of set_wallmap and set_elecmap: arguments 3 and 4 give its
// size only when more than three arguments are given. Returns 0 when fewer
// than three were given (nothing is written).
static int script_map_rect(lua_State *L, cell_rect *r)
{
    int n = lua_gettop(L);
    int x, y;
    script_check_cell(L, 1, -1, &x, &y);
    lua_Integer w = 1, h = 1;
    if (n > 3) {
        w = luaL_optinteger(L, 3, 1);
        h = luaL_optinteger(L, 4, 1);
    }
    if (w > cell_cols - x)
        w = cell_cols - x;
    if (h > cell_rows - y)
        h = cell_rows - y;
    r->x = x;
    r->y = y;
    r->w = w < 0 ? 0 : (int)w;
    r->h = h < 0 ? 0 : (int)h;
    return n >= 3;
}

static void script_fill_bytes(uint8_t *map, const cell_rect &r, uint8_t v)
{
    for (int y = r.y; y < r.y + r.h; y++)
        memset(map + y * cell_cols + r.x, v, (size_t)r.w);
}

int script_gvx_set_wallmap(lua_State *L)
{
    int n = lua_gettop(L);
    lua_Integer code = 0;
    if (n > 0 && lua_type(L, n) == LUA_TNUMBER) {
        code = lua_tointeger(L, n);
    } else {
        const char *name = n > 0 ? luaL_optstring(L, n, "WALL") : "WALL";
        int found = 0;
        if (!console_parse_wall(name, &found))
            return luaL_error(L, "Unrecognised wall '%s'", name);
        code = found;
    }
    cell_rect r;
    int write = script_map_rect(L, &r);
    int ok = code == 0 || (wall_valid((int)code) && (wall_is_wall((int)code) || show_hidden));
    if (!ok)
        return luaL_error(L, "Unrecognised wall number %d", (int)code);
    if (write)
        script_fill_bytes(&wall_map[0][0], r, (uint8_t)code);
    return 0;
}

int script_gvx_get_wallmap(lua_State *L)
{
    int x, y;
    script_check_cell(L, 1, -1, &x, &y);
    lua_pushinteger(L, wall_map[y][x]);
    return 1;
}

int script_gvx_set_elecmap(lua_State *L)
{
    int n = lua_gettop(L);
    lua_Integer v = n > 0 ? luaL_optinteger(L, n, 0) : 0;
    cell_rect r;
    int write = script_map_rect(L, &r);
    if (write)
        script_fill_bytes(&elec_map[0][0], r, (uint8_t)(v & 0xFF));
    return 0;
}

int script_gvx_get_elecmap(lua_State *L)
{
    int x, y;
    script_check_cell(L, 1, -1, &x, &y);
    lua_pushinteger(L, elec_map[y][x]);
    return 1;
}
