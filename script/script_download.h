// Script download from the save server.
#ifndef GROVIX_SCRIPT_SCRIPT_DOWNLOAD_H
#define GROVIX_SCRIPT_SCRIPT_DOWNLOAD_H

#include <lua.hpp>

int script_gvx_getscript(lua_State *L);

#endif
