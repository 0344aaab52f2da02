// Script download from the save server.
//
// Registered in the library already; these entries do nothing yet.
#include "script/script_download.h"

int script_gvx_getscript(lua_State *L)
{
    return 0;
}
