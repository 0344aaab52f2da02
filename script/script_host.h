// The script host: the program's one Lua interpreter, the `gvx` library,
// running text, the last error and the endless-loop guard.
//
// Created once by script_init before the window opens and closed by
// script_shutdown at exit; main thread only.
#ifndef GROVIX_SCRIPT_SCRIPT_HOST_H
#define GROVIX_SCRIPT_SCRIPT_HOST_H

#include <lua.hpp>

enum {
    script_loop_limit_ms = 3000,
    script_loop_hook_count = 4000000, // virtual-machine instructions between checks
};

extern lua_State *script_state;
// Registry reference of the `gvx` table made at set-up; the per-frame fields
// go there even when a script rebinds the global name.
extern int script_gvx_ref;

void script_init(void);
// 0 when the text compiled and ran to its end; otherwise see script_last_error.
int script_run_string(const char *text);
// The message of the last failed run, or "failed to execute".
const char *script_last_error(void);
void script_loop_guard_hook(lua_State *L, lua_Debug *ar);
void script_shutdown(void);

// 1 once the player stopped the running script, until the host call that
// started it returns: hosts tell the guard's stop by it, whatever became of
// the error's text on its way out.
extern int script_loop_stopped;
// Brackets every host call into the interpreter: begin gives the state to
// hand back to end; end gives 1 when the loop guard stopped this call.
int script_call_begin(void);
int script_call_end(int outer);

// Pushes a guarded form of the standard function _G[name] or
// _G[table][name] (pcall, coroutine.resume): once the player stopped the
// script, a failure it reports is raised again, so a loop around it cannot
// catch the stop and go on.
void script_push_guarded(lua_State *L, const char *table, const char *name);

// Asks the player whether a script that has run too long should be stopped;
// 1 stops it. The confirmation dialog by default.
typedef int (*script_loop_confirm_t)(void);
extern script_loop_confirm_t script_loop_confirm;

// The text of a failed protected call at the top of L, "failed to execute"
// when it has none or an empty one. Leaves the stack as it is.
const char *script_error_text(lua_State *L);

#endif
