// Scripted drawing, dialogs and files.
//
// test, log and message_box are in place; the other entries are registered
// and do nothing yet.
#include "script/script_drawing.h"

#include <stdio.h>

#include "render/frame_buffer.h"
#include "script/console/console_line.h"
#include "ui/dialogs.h"

enum { script_log_max = 254 };

int script_gvx_test(lua_State *L)
{
    printf("Test successful, got %d\n", (int)luaL_optinteger(L, 1, 0));
    return 0;
}

int script_gvx_log(lua_State *L)
{
    snprintf(console_message, script_log_max + 1, "%s", luaL_optstring(L, 1, ""));
    return 0;
}

// The dialog polls the event pump, which restarts the loop guard's timer,
// so a box left open is never taken for an endless loop.
int script_gvx_message_box(lua_State *L)
{
    const char *title = luaL_optstring(L, 1, "Title");
    const char *message = luaL_optstring(L, 2, "Message");
    ui_show_info_dialog(video_buffer, title, message);
    return 0;
}

int script_gvx_drawtext(lua_State *L)
{
    return 0;
}

int script_gvx_drawpixel(lua_State *L)
{
    return 0;
}

int script_gvx_drawrect(lua_State *L)
{
    return 0;
}

int script_gvx_fillrect(lua_State *L)
{
    return 0;
}

int script_gvx_drawcircle(lua_State *L)
{
    return 0;
}

int script_gvx_fillcircle(lua_State *L)
{
    return 0;
}

int script_gvx_drawline(lua_State *L)
{
    return 0;
}

int script_gvx_textwidth(lua_State *L)
{
    return 0;
}

int script_gvx_get_name(lua_State *L)
{
    return 0;
}

int script_gvx_input(lua_State *L)
{
    return 0;
}

int script_gvx_throw_error(lua_State *L)
{
    return 0;
}

int script_gvx_screenshot(lua_State *L)
{
    return 0;
}

int script_gvx_sound(lua_State *L)
{
    return 0;
}

int script_gvx_load(lua_State *L)
{
    return 0;
}

int script_gvx_save_stamp(lua_State *L)
{
    return 0;
}

int script_gvx_load_stamp(lua_State *L)
{
    return 0;
}
