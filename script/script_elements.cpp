// Scripted element and transition tables.
//
// A table of gvx.el or gvx.eltransition holds only its element's id; every
// read and write goes through the metatable to the engine's tables, and a
// write rebuilds what depends on the field (menu counts, movement rules,
// the graphics cache). Names and descriptions written by scripts live here:
// the engine's table keeps pointers, the start-up copy keeps the originals.
#include "script/script_elements.h"

#include <ctype.h>
#include <float.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "render/render_state.h"
#include "script/console/console_parse.h"
#include "sim/element_table.h"
#include "sim/movement_rules.h"
#include "sim/transition_table.h"
#include "ui/element_menu.h"
#include "ui/menu_items.h"

// Maps property names used by scripts to byte offsets in the engine's element and transition
// records, then reads or writes the field found there. Each metatable handler first resolves its
// table and key to a descriptor and an element id, and the descriptor then decides the conversion,
// the range check and what is rebuilt afterwards. Bad input raises a Lua error before the field
// changes. Element writes finish by refreshing derived data, while transition writes need only the
// store. The reset and the two property switches change the same tables directly and do their own
// refreshing.
enum {
    format_int = 0,
    format_float = 1,
    format_text = 2,
    format_byte = 3,
};

// Bits, so one property can ask for several rebuilds: "properties" carries 1 | 2 = 3, movement and
// graphics.
enum {
    rebuild_movement = 1,
    rebuild_graphics = 2,
    rebuild_menus = 4,
};

enum {
    // Values checked before they are stored: flags are kept as 0 or 1, a
    // menu section must exist.
    check_none = 0,
    check_flag = 1,
    check_section = 2,
    check_target = 3, // a transition target: -1 none, 0 remove, an element, 181 by code
    // Longest name in characters; buffers add one byte for the terminator.
    element_name_max = 4,
};

// Describes one scriptable field. The format must match the field's real C type, because reads and
// writes copy that many bytes at the offset without any further type check.
struct script_property {
    const char *name;
    int offset;
    int format;
    int rebuild;
    int check;
};

// The offset is taken within element_props, so these rows are valid only with a base pointer to an
// element_table entry.
#define ELEMENT_FIELD(n, f, fmt, rb, ck) {n, (int)offsetof(element_props, f), fmt, rb, ck}

// Both spellings of colour share one offset, so a write through either is seen through the other.
// A new row needs the rebuild flags of whatever is derived from its field.
static const script_property element_properties[] = {
    ELEMENT_FIELD("name", name, format_text, 0, check_none),
    ELEMENT_FIELD("color", colour, format_int, rebuild_graphics, check_none),
    ELEMENT_FIELD("colour", colour, format_int, rebuild_graphics, check_none),
    ELEMENT_FIELD("advection", advection, format_float, 0, check_none),
    ELEMENT_FIELD("airdrag", airdrag, format_float, 0, check_none),
    ELEMENT_FIELD("airloss", airloss, format_float, 0, check_none),
    ELEMENT_FIELD("loss", loss, format_float, 0, check_none),
    ELEMENT_FIELD("collision", collision, format_float, 0, check_none),
    ELEMENT_FIELD("gravity", gravity, format_float, 0, check_none),
    ELEMENT_FIELD("diffusion", diffusion, format_float, 0, check_none),
    ELEMENT_FIELD("hotair", hotair, format_float, 0, check_none),
    ELEMENT_FIELD("falldown", falldown, format_int, 0, check_none),
    ELEMENT_FIELD("flammable", flammable, format_int, 0, check_none),
    ELEMENT_FIELD("explosive", explosive, format_int, 0, check_none),
    ELEMENT_FIELD("meltable", meltable, format_int, 0, check_none),
    ELEMENT_FIELD("hardness", hardness, format_int, 0, check_none),
    ELEMENT_FIELD("menu", menu, format_int, rebuild_menus, check_flag),
    ELEMENT_FIELD("enabled", enabled, format_int, 0, check_flag),
    ELEMENT_FIELD("weight", weight, format_int, rebuild_movement, check_none),
    ELEMENT_FIELD("menusection", menusection, format_int, rebuild_menus, check_section),
    ELEMENT_FIELD("heat", heat, format_float, 0, check_none),
    ELEMENT_FIELD("hconduct", hconduct, format_byte, 0, check_none),
    ELEMENT_FIELD("state", state, format_byte, 0, check_none),
    ELEMENT_FIELD("properties", properties, format_int, rebuild_movement | rebuild_graphics, check_none),
    ELEMENT_FIELD("description", description, format_text, 0, check_none),
};

// Rebuild is fixed at 0, as the transition write handler never looks at it.
#define TRANSITION_FIELD(n, f, fmt, ck) {n, (int)offsetof(element_transition, f), fmt, 0, ck}

static const script_property transition_properties[] = {
    TRANSITION_FIELD("presLowValue", presLowValue, format_float, check_none),
    TRANSITION_FIELD("presLowType", presLowType, format_int, check_target),
    TRANSITION_FIELD("presHighValue", presHighValue, format_float, check_none),
    TRANSITION_FIELD("presHighType", presHighType, format_int, check_target),
    TRANSITION_FIELD("tempLowValue", tempLowValue, format_float, check_none),
    TRANSITION_FIELD("tempLowType", tempLowType, format_int, check_target),
    TRANSITION_FIELD("tempHighValue", tempHighValue, format_float, check_none),
    TRANSITION_FIELD("tempHighType", tempHighType, format_int, check_target),
};

// Names and descriptions given by scripts, pointed at by element_table.
static char script_element_names[element_count][element_name_max + 1];
// Heap copies owned by this array; NULL means no script description is held for that element.
// element_table only borrows the pointer.
static char *script_element_descriptions[element_count];

// Exact, case-sensitive match; NULL for an unknown name, which the caller turns into a Lua error.
static const script_property *script_find_property(const script_property *table, size_t n,
                                                   const char *name)
{
    for (size_t k = 0; k < n; k++)
        if (!strcmp(table[k].name, name))
            return &table[k];
    return NULL;
}

static const script_property *script_lookup_element_property(const char *name)
{
    return script_find_property(element_properties,
                                sizeof(element_properties) / sizeof(element_properties[0]), name);
}

static const script_property *script_lookup_transition_property(const char *name)
{
    return script_find_property(transition_properties,
                                sizeof(transition_properties) / sizeof(transition_properties[0]),
                                name);
}

// The property named by argument 2 and the element id kept in table
// argument 1 under `key`; "Invalid property" for either out of range.
static const script_property *script_table_target(lua_State *L, const char *key, int transition,
                                                  int *id)
{
    // luaL_checktype leaves by a Lua error for anything but a table, so the raw read below has a
    // table to work on.
    luaL_checktype(L, 1, LUA_TTABLE);
    const char *name = luaL_optstring(L, 2, "");
    const script_property *p = transition ? script_lookup_transition_property(name)
                                          : script_lookup_element_property(name);
    lua_pushstring(L, key);
    // A raw read bypasses the metatable; an ordinary one could call the index handler again for an
    // absent key.
    lua_rawget(L, 1);
    lua_Integer t = lua_tointeger(L, -1);
    lua_pop(L, 1);
    // The id is checked on each access because it is plain table data that a script can overwrite;
    // unchecked, it would index outside the engine's tables.
    if (!p || t < 0 || t >= element_count) {
        luaL_error(L, "Invalid property");
        // Not reached, since luaL_error does not return; callers can therefore use the result
        // without a NULL test.
        return NULL;
    }
    *id = (int)t;
    return p;
}

// Pushes exactly one value, which the index handlers return to Lua. The base is a byte pointer, so
// one routine serves both record types.
static void script_push_field(lua_State *L, const char *base, const script_property *p)
{
    const char *field = base + p->offset;
    switch (p->format) {
    case format_int: {
        // Read as signed 32 bits: a field with its top bit set reaches the script as a negative
        // number.
        int32_t v;
        memcpy(&v, field, sizeof(v));
        lua_pushinteger(L, v);
        break;
    }
    case format_float: {
        float v;
        memcpy(&v, field, sizeof(v));
        lua_pushnumber(L, v);
        break;
    }
    case format_byte:
        lua_pushinteger(L, *(const uint8_t *)field);
        break;
    default: {
        // The field holds a pointer, so the pointer is copied out first and then the text it leads
        // to; a NULL pointer reads as an empty string.
        const char *text;
        memcpy(&text, field, sizeof(text));
        lua_pushstring(L, text ? text : "");
        break;
    }
    }
}

// Argument 3 as the property's integer, range-checked by its kind.
static int32_t script_checked_integer(lua_State *L, const script_property *p)
{
    // Assigning nil counts as 0, which is then checked like any other value.
    lua_Integer v = luaL_optinteger(L, 3, 0);
    switch (p->check) {
    case check_flag:
        // Any nonzero value is stored as 1, so 5 and -1 both switch the flag on.
        return v != 0;
    case check_section:
        // Valid sections run from 0 to menu_section_count - 1.
        if (v < 0 || v >= menu_section_count)
            luaL_error(L, "Invalid menu");
        break;
    case check_target:
        // Both ends are allowed: -1 and 181 pass, -2 and 182 raise the error.
        if (v < transition_none || v > transition_in_code)
            luaL_error(L, "Unrecognised element number '%d'", (int)v);
        break;
    default:
        break;
    }
    return (int32_t)v;
}

// Writes argument 3 into the numeric field at base per the property.
static void script_store_number(lua_State *L, char *base, const script_property *p)
{
    char *field = base + p->offset;
    if (p->format == format_float) {
        // NaN leaves the property as it was: it would reach every particle
        // of the element and the maps around them.
        float v;
        if (util_take_float(luaL_optnumber(L, 3, 0), -FLT_MAX, FLT_MAX, &v))
            memcpy(field, &v, sizeof(v));
    } else if (p->format == format_byte) {
        *(uint8_t *)field = (uint8_t)(luaL_optinteger(L, 3, 0) & 0xFF);
    } else {
        // The check may leave by a Lua error, so it comes before the copy and a refused value
        // leaves the field untouched.
        int32_t v = script_checked_integer(L, p);
        memcpy(field, &v, sizeof(v));
    }
}

// All checks run on a local copy, so a refused name leaves the old one in place. Text is
// upper-cased before the lookup and the store: "abc" is both tested and kept as "ABC".
static void script_set_element_name(lua_State *L, int t, const char *text)
{
    char upper[element_name_max + 1];
    size_t n = strlen(text);
    if (n > element_name_max)
        luaL_error(L, "Name too long");
    // The loop includes index n to carry the terminator over; with four characters it fills all
    // five bytes.
    for (size_t k = 0; k <= n; k++)
        upper[k] = (char)toupper((unsigned char)text[k]);
    int found;
    // A successful parse means the console already understands this word, and a second owner would
    // make it ambiguous.
    if (console_parse_element(upper, &found, NULL))
        luaL_error(L, "Name in use");
    memcpy(script_element_names[t], upper, n + 1);
    element_table[t].name = script_element_names[t];
}

// Takes a private copy, because the Lua string may be collected once the script drops it.
static void script_set_element_description(lua_State *L, int t, const char *text)
{
    char *copy = strdup(text);
    if (!copy)
        luaL_error(L, "not enough memory");
    // The old text is freed only after both pointers have moved to the new copy, so the table
    // never points at freed memory.
    char *old = script_element_descriptions[t];
    element_table[t].description = copy;
    script_element_descriptions[t] = copy;
    free(old);
}

// The sync runs even when flags is 0, so a write to a field such as "gravity" still goes through
// it.
static void script_rebuild(int flags)
{
    elem_sync_compact();
    if (flags & rebuild_menus)
        menu_count_items();
    if (flags & rebuild_movement)
        sim_build_move_table();
    if (flags & rebuild_graphics)
        render_clear_graphics_cache();
}

int script_element_index(lua_State *L)
{
    int t;
    const script_property *p = script_table_target(L, "id", 0, &t);
    script_push_field(L, (const char *)&element_table[t], p);
    return 1;
}

int script_element_newindex(lua_State *L)
{
    int t;
    const script_property *p = script_table_target(L, "id", 0, &t);
    if (p->format == format_text) {
        const char *text = luaL_optstring(L, 3, "");
        // Only two rows have the text format, so a text field that is not the name is the
        // description.
        if (p->offset == (int)offsetof(element_props, name))
            script_set_element_name(L, t, text);
        else
            script_set_element_description(L, t, text);
    } else {
        script_store_number(L, (char *)&element_table[t], p);
    }
    // Comes after the store, so the rebuilt data is derived from the new value.
    script_rebuild(p->rebuild);
    return 0;
}

int script_transition_index(lua_State *L)
{
    int t;
    const script_property *p = script_table_target(L, "value", 1, &t);
    script_push_field(L, (const char *)&transition_table[t], p);
    return 1;
}

int script_transition_newindex(lua_State *L)
{
    int t;
    const script_property *p = script_table_target(L, "value", 1, &t);
    // The transition rows hold only floats and integers, so no text branch is needed here.
    script_store_number(L, (char *)&transition_table[t], p);
    return 0;
}

int script_gvx_reset_elements(lua_State *L)
{
    (void)L;
    // The tables are restored before the descriptions are freed, so no entry is left pointing at
    // released text.
    memcpy(element_table, element_table_copy, sizeof(element_table));
    memcpy(transition_table, transition_table_copy, sizeof(transition_table));
    // The table points at the original texts again.
    for (int t = 0; t < element_count; t++) {
        free(script_element_descriptions[t]);
        // Clearing the slot keeps a second reset or a later description write from freeing the
        // same block twice.
        script_element_descriptions[t] = NULL;
    }
    script_rebuild(rebuild_menus | rebuild_movement | rebuild_graphics);
    return 0;
}

// An element argument of the two property switches: a number 0..180 or a
// name the console's parser finds (default `def`).
static int script_switch_element(lua_State *L, const char *def)
{
    // Tests the actual Lua type, so a numeric string such as "5" goes to the name parser instead
    // of being used as an id.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        lua_Integer t = lua_tointeger(L, 1);
        if (t < 0 || t >= element_count)
            return luaL_error(L, "Unrecognised element number '%d'", (int)t);
        return (int)t;
    }
    const char *name = luaL_optstring(L, 1, def);
    int t = 0;
    if (!console_parse_element(name, &t, NULL))
        return luaL_error(L, "Unrecognised element '%s'", name);
    return t;
}

// With the second argument left out the property is switched on; 0 clears that one bit and keeps
// the others.
int script_gvx_indestructible(lua_State *L)
{
    int t = script_switch_element(L, "dust");
    if (luaL_optinteger(L, 2, 1))
        element_table[t].properties |= prop_indestructible;
    else
        element_table[t].properties &= ~(uint32_t)prop_indestructible;
    elem_sync_compact();
    return 0;
}

int script_gvx_moving_solid(lua_State *L)
{
    int t = script_switch_element(L, "");
    element_props *e = &element_table[t];
    // Switching off takes the values from the start-up copy, so earlier script edits to the six
    // fields below are lost as well.
    const element_props *from = &element_table_copy[t];
    if (luaL_optinteger(L, 2, 1)) {
        // Switching on reads the live table, so changes scripts have made to EL_BALL carry over to
        // this element.
        from = &element_table[EL_BALL];
        e->properties |= prop_moving_solid;
    } else {
        e->properties &= ~(uint32_t)prop_moving_solid;
    }
    e->advection = from->advection;
    e->airdrag = from->airdrag;
    e->airloss = from->airloss;
    e->loss = from->loss;
    e->gravity = from->gravity;
    e->falldown = from->falldown;
    // These writes bypass the property handlers, so the movement table and the compact data are
    // refreshed by hand.
    sim_build_move_table();
    elem_sync_compact();
    return 0;
}
