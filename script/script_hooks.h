// Script hooks: step, key and mouse functions, and the per-element update
// and graphics functions, with their registration functions in `gvx`.
//
// Functions are held as interpreter registry references (0 = none). The key
// and mouse lists are exactly as long as their counts and are reallocated on
// every change; the dispatchers re-read them after each call, so a hook may
// register or remove hooks while they are being dispatched.
#ifndef GROVIX_SCRIPT_SCRIPT_HOOKS_H
#define GROVIX_SCRIPT_SCRIPT_HOOKS_H

#include <lua.hpp>

enum { script_step_slots = 6 };

extern int script_step_refs[script_step_slots];
extern int *script_key_refs;
extern int script_key_count;
extern int *script_mouse_refs;
extern int script_mouse_count;

// Once per frame: writes the per-frame `gvx` fields, then calls the step functions.
void script_run_step_hooks(int mousex, int mousey, int selectedl, int selectedr, int brushx,
                           int brushy);
// 1 lets the program handle the key (event 1 pressed, 2 released), 0 swallows it.
int script_dispatch_key(int key, int modifiers, int event);
// 1 or 0 as the key dispatcher; event 1 down, 3 held, 2 released, 0 wheel.
int script_dispatch_mouse(int x, int y, int button, int event, int wheel);
// The interpreter's side of script_call_element_update / _graphics.
int script_element_update(int t, int i, int x, int y, int empty_neighbours, int unlike_neighbours);
int script_element_graphics(int t, int i, int *pixel_mode, int *cola, int *colr, int *colg,
                            int *colb, int *firea, int *firer, int *fireg, int *fireb);
// Drops every registration without touching the interpreter (at its close).
void script_hooks_forget(void);

int script_gvx_register_step(lua_State *L);
int script_gvx_unregister_step(lua_State *L);
int script_gvx_register_keypress(lua_State *L);
int script_gvx_unregister_keypress(lua_State *L);
int script_gvx_register_mouseclick(lua_State *L);
int script_gvx_unregister_mouseclick(lua_State *L);
int script_gvx_element_func(lua_State *L);
int script_gvx_graphics_func(lua_State *L);

#endif
