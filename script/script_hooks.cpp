// Script hooks: registration, the frame loop's step, key and mouse
// dispatch, and the particle pass's and renderer's element hooks.
//
// Every call into a hook is protected; its error goes to standard output
// with the hook's prefix and never further. A dispatcher calls the
// functions registered when it began, so a hook that keeps registering new
// ones cannot keep the dispatch going.
#include "script/script_hooks.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "render/render_state.h"
#include "script/console/console_parse.h"
#include "script/script_host.h"
#include "script/script_state.h"
#include "sim/sim_state.h"
#include "ui/ui_state.h"

int script_step_refs[script_step_slots];
int *script_key_refs = NULL;
int script_key_count = 0;
int *script_mouse_refs = NULL;
int script_mouse_count = 0;

static const char script_infinite_loop[] = "Error: Infinite loop";

// A registration list: the array and its count, both reallocated together.
struct script_hook_list {
    int **refs;
    int *count;
};

static const script_hook_list script_key_list = {&script_key_refs, &script_key_count};
static const script_hook_list script_mouse_list = {&script_mouse_refs, &script_mouse_count};

// 1 when the registry value `ref` is the function at stack index idx.
static int script_ref_equals(lua_State *L, int ref, int idx)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    int same = lua_equal(L, idx, -1);
    lua_pop(L, 1);
    return same;
}

static void script_raw_set_int(lua_State *L, const char *name, int v)
{
    lua_pushstring(L, name);
    lua_pushinteger(L, v);
    lua_rawset(L, -3);
}

void script_run_step_hooks(int mousex, int mousey, int selectedl, int selectedr, int brushx,
                           int brushy)
{
    lua_State *L = script_state;
    if (!L || !lua_checkstack(L, 8))
        return;
    int top = lua_gettop(L);
    // Raw writes: a metatable a script put on gvx must not run here unprotected.
    lua_rawgeti(L, LUA_REGISTRYINDEX, script_gvx_ref);
    if (lua_istable(L, -1)) {
        script_raw_set_int(L, "mousex", mousex);
        script_raw_set_int(L, "mousey", mousey);
        script_raw_set_int(L, "selectedl", selectedl);
        script_raw_set_int(L, "selectedr", selectedr);
        script_raw_set_int(L, "selecteda", selected_alt);
        script_raw_set_int(L, "brushx", brushx);
        script_raw_set_int(L, "brushy", brushy);
    }
    lua_settop(L, top);
    for (int s = 0; s < script_step_slots; s++) {
        int ref = script_step_refs[s];
        if (!ref)
            continue;
        script_loop_timer = SDL_GetTicks();
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushvalue(L, -1);
        int outer = script_call_begin();
        int failed = lua_pcall(L, 0, 0, 0);
        int stopped = script_call_end(outer);
        if (failed) {
            const char *msg = script_error_text(L);
            printf("%s\n", msg);
            if (stopped || !strcmp(msg, script_infinite_loop)) {
                lua_pushcfunction(L, script_gvx_unregister_step);
                lua_pushvalue(L, -3);
                lua_pcall(L, 1, 0, 0);
            }
        }
        lua_settop(L, top);
    }
}

// 1 when the function at stack index idx is still in the list.
static int script_list_holds(lua_State *L, const script_hook_list *list, int idx)
{
    for (int k = 0; k < *list->count; k++)
        if (script_ref_equals(L, (*list->refs)[k], idx))
            return 1;
    return 0;
}

// Calls the list's functions with the `nargs` values below the top until
// one returns false; 0 then, else 1. The functions registered when the
// dispatch begins are taken onto the stack first and called in that order,
// each only while it is still registered: the calls may change the list.
static int script_dispatch(lua_State *L, const script_hook_list *list, int nargs, const char *prefix)
{
    int n = *list->count;
    if (!lua_checkstack(L, n + nargs + 4))
        return 1;
    int args = lua_gettop(L) - nargs + 1;
    int first = lua_gettop(L) + 1;
    for (int k = 0; k < n; k++)
        lua_rawgeti(L, LUA_REGISTRYINDEX, (*list->refs)[k]);
    int result = 1;
    for (int k = 0; k < n && result; k++) {
        if (!script_list_holds(L, list, first + k))
            continue;
        lua_pushvalue(L, first + k);
        for (int a = 0; a < nargs; a++)
            lua_pushvalue(L, args + a);
        int outer = script_call_begin();
        int failed = lua_pcall(L, nargs, 1, 0);
        script_call_end(outer);
        if (failed)
            printf(prefix, script_error_text(L));
        else if (lua_isboolean(L, -1))
            result = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    return result;
}

int script_dispatch_key(int key, int modifiers, int event)
{
    lua_State *L = script_state;
    if (!L || script_key_count == 0 || !lua_checkstack(L, 8))
        return 1;
    int top = lua_gettop(L);
    char c = (char)(key & 0xFF);
    lua_pushlstring(L, &c, 1);
    lua_pushinteger(L, key);
    lua_pushinteger(L, modifiers);
    lua_pushinteger(L, event);
    int result = script_dispatch(L, &script_key_list, 4, "In key event: %s\n");
    lua_settop(L, top);
    return result;
}

int script_dispatch_mouse(int x, int y, int button, int event, int wheel)
{
    lua_State *L = script_state;
    if (!L || script_mouse_count == 0 || !lua_checkstack(L, 8))
        return 1;
    int top = lua_gettop(L);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    lua_pushinteger(L, button);
    lua_pushinteger(L, event);
    lua_pushinteger(L, wheel);
    int result = script_dispatch(L, &script_mouse_list, 5, "In mouse event: %s\n");
    lua_settop(L, top);
    return result;
}

// Removes element t's function from refs (its mode too for the update).
static void script_drop_element_function(lua_State *L, int32_t *refs, int t)
{
    int ref = refs[t];
    refs[t] = 0;
    if (refs == script_update_refs)
        script_update_modes[t] = 0;
    if (ref)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

int script_element_update(int t, int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    lua_State *L = script_state;
    if (!L || t < 1 || t > 180 || !script_update_refs[t] || !lua_checkstack(L, 8))
        return 0;
    int live = i >= 0 && i < max_parts;
    int type_before = live ? parts[i].type : 0;
    int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, script_update_refs[t]);
    lua_pushinteger(L, i);
    lua_pushinteger(L, x);
    lua_pushinteger(L, y);
    lua_pushinteger(L, empty_neighbours);
    lua_pushinteger(L, unlike_neighbours);
    int result = 0;
    int outer = script_call_begin();
    int failed = lua_pcall(L, 5, 1, 0);
    int stopped = script_call_end(outer);
    if (failed)
        printf("In particle update: %s\n", script_error_text(L));
    else
        result = lua_isboolean(L, -1) && lua_toboolean(L, -1);
    lua_settop(L, top);
    // Stopped by the player: the function goes, or the guard would ask
    // again on the next particle.
    if (stopped)
        script_drop_element_function(L, script_update_refs, t);
    // A function that removed its particle (or whose slot now holds another
    // one) leaves nothing for the pass to go on with.
    if (live && parts[i].type != type_before)
        return 1;
    return result;
}

int script_element_graphics(int t, int i, int *pixel_mode, int *cola, int *colr, int *colg,
                            int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    lua_State *L = script_state;
    if (!L || t < 1 || t > 180 || !script_graphics_refs[t] || !lua_checkstack(L, 16))
        return 0;
    int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, script_graphics_refs[t]);
    lua_pushinteger(L, i);
    lua_pushinteger(L, *colr);
    lua_pushinteger(L, *colg);
    lua_pushinteger(L, *colb);
    int outer = script_call_begin();
    int failed = lua_pcall(L, 4, 10, 0);
    int stopped = script_call_end(outer);
    if (failed) {
        printf("In graphics function: %s\n", script_error_text(L));
        lua_settop(L, top);
        if (stopped) {
            script_drop_element_function(L, script_graphics_refs, t);
            graphics_cache[t].ready = 0;
        }
        return 0;
    }
    int base = top + 1;
    int cache = lua_isboolean(L, base) ? lua_toboolean(L, base) : (int)lua_tointeger(L, base);
    int *outputs[9] = {pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb};
    for (int k = 0; k < 9; k++)
        if (lua_isnumber(L, base + 1 + k))
            *outputs[k] = (int)lua_tointeger(L, base + 1 + k);
    lua_settop(L, top);
    return cache;
}

void script_hooks_forget(void)
{
    memset(script_step_refs, 0, sizeof(script_step_refs));
    free(script_key_refs);
    script_key_refs = NULL;
    script_key_count = 0;
    free(script_mouse_refs);
    script_mouse_refs = NULL;
    script_mouse_count = 0;
}

int script_gvx_register_step(lua_State *L)
{
    if (!lua_isfunction(L, 1))
        return 0;
    for (int s = 0; s < script_step_slots; s++)
        if (script_step_refs[s] && script_ref_equals(L, script_step_refs[s], 1))
            return luaL_error(L, "Function already registered");
    for (int s = 0; s < script_step_slots; s++) {
        if (!script_step_refs[s]) {
            lua_pushvalue(L, 1);
            script_step_refs[s] = luaL_ref(L, LUA_REGISTRYINDEX);
            return 0;
        }
    }
    return luaL_error(L, "Step function limit reached");
}

int script_gvx_unregister_step(lua_State *L)
{
    if (!lua_isfunction(L, 1))
        return 0;
    for (int s = 0; s < script_step_slots; s++) {
        int ref = script_step_refs[s];
        if (ref && script_ref_equals(L, ref, 1)) {
            script_step_refs[s] = 0;
            luaL_unref(L, LUA_REGISTRYINDEX, ref);
        }
    }
    return 0;
}

static int script_register_in(lua_State *L, const script_hook_list *list)
{
    if (!lua_isfunction(L, 1))
        return 0;
    int n = *list->count;
    for (int k = 0; k < n; k++)
        if (script_ref_equals(L, (*list->refs)[k], 1))
            return luaL_error(L, "Function already registered");
    int *grown = (int *)realloc(*list->refs, sizeof(int) * (size_t)(n + 1));
    if (!grown)
        return luaL_error(L, "not enough memory");
    *list->refs = grown;
    lua_pushvalue(L, 1);
    grown[n] = luaL_ref(L, LUA_REGISTRYINDEX);
    *list->count = n + 1;
    return 0;
}

static int script_unregister_in(lua_State *L, const script_hook_list *list)
{
    int n = *list->count;
    int found = -1;
    if (lua_isfunction(L, 1))
        for (int k = 0; k < n && found < 0; k++)
            if (script_ref_equals(L, (*list->refs)[k], 1))
                found = k;
    if (found < 0)
        return luaL_error(L, "Function not registered");
    int *old = *list->refs;
    int ref = old[found];
    int *rebuilt = n > 1 ? (int *)malloc(sizeof(int) * (size_t)(n - 1)) : NULL;
    if (rebuilt) {
        memcpy(rebuilt, old, sizeof(int) * (size_t)found);
        memcpy(rebuilt + found, old + found + 1, sizeof(int) * (size_t)(n - 1 - found));
        free(old);
        *list->refs = rebuilt;
    } else if (n > 1) {
        // No memory for a new array: close the gap in the old one.
        memmove(old + found, old + found + 1, sizeof(int) * (size_t)(n - 1 - found));
    } else {
        free(old);
        *list->refs = NULL;
    }
    *list->count = n - 1;
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return 0;
}

int script_gvx_register_keypress(lua_State *L)
{
    return script_register_in(L, &script_key_list);
}

int script_gvx_unregister_keypress(lua_State *L)
{
    return script_unregister_in(L, &script_key_list);
}

int script_gvx_register_mouseclick(lua_State *L)
{
    return script_register_in(L, &script_mouse_list);
}

int script_gvx_unregister_mouseclick(lua_State *L)
{
    return script_unregister_in(L, &script_mouse_list);
}

// The element argument of the two element hooks: a number, or a name the
// console's parser knows (-1 when it does not).
static int script_hook_element(lua_State *L, int idx)
{
    if (lua_type(L, idx) == LUA_TSTRING) {
        int t;
        return console_parse_element(lua_tostring(L, idx), &t, NULL) ? t : -1;
    }
    return (int)luaL_optinteger(L, idx, 0);
}

int script_gvx_element_func(lua_State *L)
{
    if (!lua_isfunction(L, 1))
        return 0;
    int t = script_hook_element(L, 2);
    if (t < 1 || t > 180)
        return luaL_error(L, "Invalid element");
    int replace = (int)luaL_optinteger(L, 3, 0);
    lua_pushvalue(L, 1);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int old = script_update_refs[t];
    script_update_refs[t] = ref;
    script_update_modes[t] = replace ? 2 : 1;
    if (old)
        luaL_unref(L, LUA_REGISTRYINDEX, old);
    return 0;
}

int script_gvx_graphics_func(lua_State *L)
{
    if (!lua_isfunction(L, 1))
        return luaL_error(L, "Not a function");
    int t = script_hook_element(L, 2);
    if (t < 1 || t > 180)
        return luaL_error(L, "Invalid element");
    lua_pushvalue(L, 1);
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int old = script_graphics_refs[t];
    script_graphics_refs[t] = ref;
    graphics_cache[t].ready = 0;
    if (old)
        luaL_unref(L, LUA_REGISTRYINDEX, old);
    return 0;
}
