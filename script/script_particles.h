// Scripted particle access: the `gvx` functions that find, read, change,
// create and delete particles, the brush, line and flood tools, and the
// read-only `gvx.parts` table with its shared particle proxy.
#ifndef GROVIX_SCRIPT_SCRIPT_PARTICLES_H
#define GROVIX_SCRIPT_SCRIPT_PARTICLES_H

#include <lua.hpp>

// prop_format of a particle property.
enum { prop_format_int = 0, prop_format_float = 1 };
// Offset of the read-only "id" pseudo-field.
enum { prop_offset_id = -1 };

// The field of `name` ("id" gives prop_offset_id): 1 found, 0 not in the table.
int script_lookup_particle_property(const char *name, int *offset, int *format);
// Writes one property into particle i, keeping type within 0..180 and the
// position on the grid; a NaN for a float field writes nothing, an infinity
// is held at the field's range. The caller has checked type values.
void script_write_particle_property(int i, int offset, int format, lua_Number value);

extern int part_proxy_index;
extern int part_cursor;
extern int script_part_proxy_ref;

int script_parts_index(lua_State *L);
int script_parts_newindex(lua_State *L);
int script_part_proxy_index(lua_State *L);
int script_part_proxy_newindex(lua_State *L);

int script_gvx_create(lua_State *L);
int script_gvx_delete(lua_State *L);
int script_gvx_get_property(lua_State *L);
int script_gvx_set_property(lua_State *L);
int script_gvx_get_numOfParts(lua_State *L);
int script_gvx_start_getPartIndex(lua_State *L);
int script_gvx_next_getPartIndex(lua_State *L);
int script_gvx_getPartIndex(lua_State *L);
int script_gvx_element(lua_State *L);
int script_gvx_reset_temp(lua_State *L);
int script_gvx_reset_spark(lua_State *L);
int script_gvx_bubble(lua_State *L);
int script_gvx_create_parts(lua_State *L);
int script_gvx_create_line(lua_State *L);
int script_gvx_floodfill(lua_State *L);
int script_gvx_maxframes(lua_State *L);

#endif
