// Script download from the save server: gvx.getscript.
#ifndef GROVIX_SCRIPT_SCRIPT_DOWNLOAD_H
#define GROVIX_SCRIPT_SCRIPT_DOWNLOAD_H

#include <stddef.h>

#include <lua.hpp>

// getscript(author, file name, run): fetches "Lua/<author>_<file name>.lua"
// from the save server after the player agreed, and runs it when run is
// nonzero and the player agreed again. The download shows a busy box;
// Escape during it ends the call quietly, as declining does.
int script_gvx_getscript(lua_State *L);
// 1 when a non-empty author or file name of length bytes can be part of a
// file name in "Lua": at most 100 bytes, no zero, control byte, slash or
// backslash, and no leading dot.
int script_download_name_ok(const char *text, size_t length);
// What the run question shows: name, author, size and the first lines of
// the body, each line free of control bytes and cut to the box's width.
void script_describe_download(char *out, size_t size, const char *author, const char *name,
                              const char *body, int length);

#endif
