// Scripted drawing, dialogs and files: screen drawing, the console's
// message line, the standard dialogs, frame dumps, sounds, online saves,
// stamps and the signed-in user's name.
#ifndef GROVIX_SCRIPT_SCRIPT_DRAWING_H
#define GROVIX_SCRIPT_SCRIPT_DRAWING_H

#include <lua.hpp>

int script_gvx_test(lua_State *L);
int script_gvx_drawtext(lua_State *L);
int script_gvx_log(lua_State *L);
int script_gvx_drawpixel(lua_State *L);
int script_gvx_drawrect(lua_State *L);
int script_gvx_fillrect(lua_State *L);
int script_gvx_drawcircle(lua_State *L);
int script_gvx_fillcircle(lua_State *L);
int script_gvx_drawline(lua_State *L);
int script_gvx_textwidth(lua_State *L);
int script_gvx_get_name(lua_State *L);
int script_gvx_input(lua_State *L);
int script_gvx_message_box(lua_State *L);
int script_gvx_throw_error(lua_State *L);
int script_gvx_screenshot(lua_State *L);
int script_gvx_sound(lua_State *L);
int script_gvx_load(lua_State *L);
int script_gvx_save_stamp(lua_State *L);
int script_gvx_load_stamp(lua_State *L);

#endif
