// The `gvx` library list, in registration order. register_mouseevent and
// the three names after it, get_wall and create_wall are second names of
// functions listed earlier.
#include "script/script_library.h"

#include "script/script_download.h"
#include "script/script_drawing.h"
#include "script/script_elements.h"
#include "script/script_hooks.h"
#include "script/script_maps.h"
#include "script/script_particles.h"
#include "script/script_settings.h"

// Binds script-visible names to C functions and builds the one table through which scripts reach
// them. Each row pairs a name with its function, and the registration function walks the rows from
// the top, so where two rows share a function the earlier one supplies the value. Row order
// therefore matters only between such pairs. The walk is bounded by script_library_entries and not
// by the closing null row, so that constant has to change with the rows: set too high, the loop
// would run into a row whose name is null.
static const luaL_Reg script_library[script_library_entries + 1] = {
    {"test", script_gvx_test},
    {"drawtext", script_gvx_drawtext},
    {"create", script_gvx_create},
    {"set_pause", script_gvx_set_pause},
    {"toggle_pause", script_gvx_toggle_pause},
    {"set_console", script_gvx_set_console},
    {"log", script_gvx_log},
    {"set_pressure", script_gvx_set_pressure},
    {"set_aheat", script_gvx_set_aheat},
    {"set_velocity", script_gvx_set_velocity},
    {"set_gravity", script_gvx_set_gravity},
    {"reset_gravity_field", script_gvx_reset_gravity_field},
    {"reset_velocity", script_gvx_reset_velocity},
    {"reset_spark", script_gvx_reset_spark},
    {"set_property", script_gvx_set_property},
    {"get_property", script_gvx_get_property},
    {"set_wallmap", script_gvx_set_wallmap},
    {"get_wallmap", script_gvx_get_wallmap},
    {"set_elecmap", script_gvx_set_elecmap},
    {"get_elecmap", script_gvx_get_elecmap},
    {"drawpixel", script_gvx_drawpixel},
    {"drawrect", script_gvx_drawrect},
    {"fillrect", script_gvx_fillrect},
    {"drawcircle", script_gvx_drawcircle},
    {"fillcircle", script_gvx_fillcircle},
    {"drawline", script_gvx_drawline},
    {"textwidth", script_gvx_textwidth},
    {"get_name", script_gvx_get_name},
    {"set_shortcuts", script_gvx_set_shortcuts},
    {"delete", script_gvx_delete},
    {"register_step", script_gvx_register_step},
    {"unregister_step", script_gvx_unregister_step},
    {"register_mouseclick", script_gvx_register_mouseclick},
    {"unregister_mouseclick", script_gvx_unregister_mouseclick},
    {"register_keypress", script_gvx_register_keypress},
    {"unregister_keypress", script_gvx_unregister_keypress},
    {"register_mouseevent", script_gvx_register_mouseclick},
    {"unregister_mouseevent", script_gvx_unregister_mouseclick},
    {"register_keyevent", script_gvx_register_keypress},
    {"unregister_keyevent", script_gvx_unregister_keypress},
    {"input", script_gvx_input},
    {"message_box", script_gvx_message_box},
    {"get_numOfParts", script_gvx_get_numOfParts},
    {"start_getPartIndex", script_gvx_start_getPartIndex},
    {"next_getPartIndex", script_gvx_next_getPartIndex},
    {"getPartIndex", script_gvx_getPartIndex},
    {"hud", script_gvx_hud},
    {"newtonian_gravity", script_gvx_newtonian_gravity},
    {"ambient_heat", script_gvx_ambient_heat},
    {"active_menu", script_gvx_active_menu},
    {"decorations_enable", script_gvx_decorations_enable},
    {"display_mode", script_gvx_display_mode},
    {"throw_error", script_gvx_throw_error},
    {"heat", script_gvx_heat},
    {"setfire", script_gvx_setfire},
    {"setdebug", script_gvx_setdebug},
    {"setfpscap", script_gvx_setfpscap},
    {"getscript", script_gvx_getscript},
    {"setwindowsize", script_gvx_setwindowsize},
    {"watertest", script_gvx_watertest},
    {"screenshot", script_gvx_screenshot},
    {"element", script_gvx_element},
    {"element_func", script_gvx_element_func},
    {"graphics_func", script_gvx_graphics_func},
    {"sound", script_gvx_sound},
    {"load", script_gvx_load},
    {"bubble", script_gvx_bubble},
    {"reset_pressure", script_gvx_reset_pressure},
    {"reset_temp", script_gvx_reset_temp},
    {"get_pressure", script_gvx_get_pressure},
    {"get_aheat", script_gvx_get_aheat},
    {"get_velocity", script_gvx_get_velocity},
    {"get_gravity", script_gvx_get_gravity},
    {"maxframes", script_gvx_maxframes},
    {"get_wall", script_gvx_get_wallmap},
    {"create_wall", script_gvx_set_wallmap},
    {"clear_sim", script_gvx_clear_sim},
    {"reset_elements", script_gvx_reset_elements},
    {"indestructible", script_gvx_indestructible},
    {"moving_solid", script_gvx_moving_solid},
    {"create_parts", script_gvx_create_parts},
    {"create_line", script_gvx_create_line},
    {"floodfill", script_gvx_floodfill},
    {"save_stamp", script_gvx_save_stamp},
    {"load_stamp", script_gvx_load_stamp},
    {"set_selected", script_gvx_set_selected},
    {"set_decocol", script_gvx_set_decocol},
    {"outside_airtemp", script_gvx_outside_airtemp},
    {NULL, NULL},
};

// Leaves the new table on top of the stack as its one net result. script_init relies on this: it
// goes on to set the version, parts and element fields on that same table, then pops it into the
// registry as script_gvx_ref.
void script_register_library(lua_State *L)
{
    lua_newtable(L);
    // The table is on top at the start of each pass, and each pass pushes one value and stores it,
    // so the -1 and -2 indices stay valid throughout.
    for (int k = 0; k < script_library_entries; k++) {
        // A second name holds the very function value of the first.
        int first = 0;
        // Needs no bound check, since row k matches itself and the search stops there at the
        // latest. For register_mouseevent, k is 36 and the search stops at 32, the row of
        // register_mouseclick.
        while (script_library[first].func != script_library[k].func)
            first++;
        // An earlier row is already in the table, so its value can be read back. Pushing the C
        // function again would create a separate closure in Lua 5.1, and the two names would then
        // compare unequal in a script.
        if (first < k)
            lua_getfield(L, -1, script_library[first].name);
        else
            lua_pushcfunction(L, script_library[k].func);
        // Pops the function and leaves the table on top for the next row.
        lua_setfield(L, -2, script_library[k].name);
    }
    // lua_setglobal pops what it stores, so a second reference is pushed for it and the first
    // stays for the caller. Both refer to one table, so fields added after this call also show up
    // under the global name.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "gvx");
}
