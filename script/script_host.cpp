// The script host: one Lua 5.1 interpreter for the program's lifetime.
//
// The loop guard runs as the interpreter's count hook. It raises its error
// in the state it was called for, so a loop inside a coroutine ends there and
// the protected call around it reports "Error: Infinite loop".
#include "script/script_host.h"

#include <SDL.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "render/frame_buffer.h"
#include "script/embedded_code.h"
#include "script/script_elements.h"
#include "script/script_hooks.h"
#include "script/script_library.h"
#include "script/script_particles.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "ui/dialogs.h"

lua_State *script_state = NULL;
int script_gvx_ref = LUA_NOREF;
int script_loop_stopped;

static const char script_error_key[] = "grovix.last_error";
static const char script_infinite_loop[] = "Error: Infinite loop";

static int script_ask_stop(void)
{
    return ui_show_confirm_dialog(video_buffer, "Infinite Loop",
                                  "The Lua code might have an infinite loop. Press OK to stop it", "OK");
}

script_loop_confirm_t script_loop_confirm = script_ask_stop;

const char *script_error_text(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    return text && text[0] ? text : "failed to execute";
}

int script_call_begin(void)
{
    int outer = script_loop_stopped;
    script_loop_stopped = 0;
    return outer;
}

int script_call_end(int outer)
{
    int stopped = script_loop_stopped;
    script_loop_stopped = outer;
    return stopped;
}

// A protected call (upvalue 1: the standard pcall, xpcall or
// coroutine.resume) whose failure is passed on once the player stopped the
// script, so a loop cannot catch the stop and go on.
static int script_guarded_call(lua_State *L)
{
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    if (script_loop_stopped && lua_gettop(L) >= 2 && lua_isboolean(L, 1) && !lua_toboolean(L, 1)) {
        lua_pushvalue(L, 2);
        return lua_error(L);
    }
    return lua_gettop(L);
}

void script_push_guarded(lua_State *L, const char *table, const char *name)
{
    lua_getglobal(L, table ? table : name);
    if (table)
        lua_getfield(L, -1, name), lua_remove(L, -2);
    lua_pushcclosure(L, script_guarded_call, 1);
}

static void script_set_number(lua_State *L, const char *name, lua_Integer v)
{
    lua_pushinteger(L, v);
    lua_setfield(L, -2, name);
}

static void script_add_version(lua_State *L)
{
    lua_newtable(L);
    script_set_number(L, "major", 83);
    script_set_number(L, "minor", 0);
    script_set_number(L, "build", 192);
    script_set_number(L, "orwen5s_mod", 19);
    lua_setfield(L, -2, "version");
}

// An empty table whose metatable has the two given functions.
static void script_push_proxy_table(lua_State *L, lua_CFunction index, lua_CFunction newindex)
{
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, index);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, newindex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
}

static void script_add_parts(lua_State *L)
{
    script_push_proxy_table(L, script_parts_index, script_parts_newindex);
    lua_setfield(L, -2, "parts");
    script_push_proxy_table(L, script_part_proxy_index, script_part_proxy_newindex);
    script_part_proxy_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// One table per element 1..179 under its lower-case set-up name, holding
// its id under `key` and reading and writing through the two functions.
static void script_add_element_tables(lua_State *L, const char *field, const char *key,
                                      lua_CFunction index, lua_CFunction newindex)
{
    lua_newtable(L);
    for (int t = 1; t < EL_EXPL; t++) {
        const char *name = element_table[t].name;
        if (!name || !name[0])
            continue;
        char lower[32];
        size_t n = 0;
        for (; name[n] && n + 1 < sizeof(lower); n++)
            lower[n] = (char)tolower((unsigned char)name[n]);
        lower[n] = 0;
        script_push_proxy_table(L, index, newindex);
        lua_pushstring(L, key);
        lua_pushinteger(L, t);
        lua_rawset(L, -3);
        lua_setfield(L, -2, lower);
    }
    lua_setfield(L, -2, field);
}

void script_init(void)
{
    lua_State *L = luaL_newstate();
    if (!L) {
        fprintf(stderr, "Unable to create the script interpreter\n");
        return;
    }
    script_state = L;
    luaL_openlibs(L);
    script_sandbox_capture(L);
    script_register_library(L);
    script_set_number(L, "mousex", 0);
    script_set_number(L, "mousey", 0);
    script_set_number(L, "selectedl", 0);
    script_set_number(L, "selectedr", 0);
    script_add_version(L);
    script_add_parts(L);
    script_add_element_tables(L, "el", "id", script_element_index, script_element_newindex);
    script_add_element_tables(L, "eltransition", "value", script_transition_index,
                              script_transition_newindex);
    script_gvx_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, 0);
    memset(script_update_refs, 0, sizeof(script_update_refs));
    memset(script_update_modes, 0, sizeof(script_update_modes));
    memset(script_graphics_refs, 0, sizeof(script_graphics_refs));
    script_update_impl = script_element_update;
    script_graphics_impl = script_element_graphics;
    lua_sethook(L, script_loop_guard_hook, LUA_MASKCOUNT, script_loop_hook_count);
}

int script_run_string(const char *text)
{
    lua_State *L = script_state;
    if (!L || !text)
        return 1;
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, script_error_key);
    script_loop_timer = SDL_GetTicks();
    int top = lua_gettop(L);
    int r = luaL_loadstring(L, text);
    if (r == 0) {
        int outer = script_call_begin();
        r = lua_pcall(L, 0, 0, 0);
        script_call_end(outer);
    }
    if (r != 0) {
        // Kept as a string, so the text handed out lives in the registry.
        if (lua_type(L, -1) == LUA_TNUMBER)
            lua_tostring(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, script_error_key);
    }
    lua_settop(L, top);
    return r;
}

const char *script_last_error(void)
{
    lua_State *L = script_state;
    if (!L)
        return "failed to execute";
    lua_getfield(L, LUA_REGISTRYINDEX, script_error_key);
    // The registry keeps the string alive after the pop.
    const char *text = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : NULL;
    lua_pop(L, 1);
    return text && text[0] ? text : "failed to execute";
}

void script_loop_guard_hook(lua_State *L, lua_Debug *ar)
{
    if (ar->event != LUA_HOOKCOUNT)
        return;
    if ((uint32_t)(SDL_GetTicks() - script_loop_timer) <= script_loop_limit_ms)
        return;
    if (script_loop_confirm && script_loop_confirm()) {
        script_loop_stopped = 1;
        lua_pushstring(L, script_infinite_loop);
        lua_error(L);
        return;
    }
    script_loop_timer = SDL_GetTicks();
}

void script_shutdown(void)
{
    if (!script_state)
        return;
    script_update_impl = NULL;
    script_graphics_impl = NULL;
    memset(script_update_refs, 0, sizeof(script_update_refs));
    memset(script_update_modes, 0, sizeof(script_update_modes));
    memset(script_graphics_refs, 0, sizeof(script_graphics_refs));
    script_hooks_forget();
    lua_close(script_state);
    script_state = NULL;
    script_gvx_ref = LUA_NOREF;
}
