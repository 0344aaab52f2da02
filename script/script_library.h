// The `gvx` library: every function of the scripting families, registered
// in one list.
#ifndef GROVIX_SCRIPT_SCRIPT_LIBRARY_H
#define GROVIX_SCRIPT_SCRIPT_LIBRARY_H

#include <lua.hpp>

enum { script_library_entries = 88 };

// Creates the global table `gvx` with every entry and leaves it on the stack.
void script_register_library(lua_State *L);

#endif
