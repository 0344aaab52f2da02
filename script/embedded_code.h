// Script text carried in the simulation, run once after confirmation in a
// sandbox.
#ifndef GROVIX_SCRIPT_EMBEDDED_CODE_H
#define GROVIX_SCRIPT_EMBEDDED_CODE_H

#include <stddef.h>

#include <lua.hpp>

// Once per frame, after the step functions: offers carried code not yet
// offered, and runs it when the player agrees.
void script_run_embedded_code(void);

// Reads "luacode.txt" into the simulation (the LUA option item).
void script_embed_code_file(void);

// Asks whether to run carried code, showing its beginning; 1 runs it. The
// confirmation dialog by default.
typedef int (*script_embedded_confirm_t)(const char *title, const char *message, const char *button);
extern script_embedded_confirm_t script_embedded_confirm;

// Takes the standard functions the sandbox offers; by script_init, before
// any script runs.
void script_sandbox_capture(lua_State *L);
// Runs Lua source (never a precompiled chunk) in a fresh sandbox; 0 when it
// compiled and ran to its end. Errors are not reported.
int script_run_sandboxed(const char *code, size_t size, const char *name);

#endif
