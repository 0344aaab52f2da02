// Script text carried in the simulation: the words of INDI frames buffers
// along the top of the grid, a header at (4, 4) and 256 characters in each
// text particle after it.
//
// Carried code comes from whoever made the save, so it runs only after the
// player has seen it and said so, and then in an environment that reaches
// nothing outside the simulation: no files, processes, modules, bytecode or
// debug library, and protected calls that cannot swallow the loop guard's
// stop.
#include "script/embedded_code.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "online/session.h"
#include "render/frame_buffer.h"
#include "script/script_host.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"

enum {
    carrier_words = 257,
    carrier_chars = 256,    // characters per text particle
    carrier_x = 4,
    carrier_y = 4,
    carrier_last_x = grid_width - grid_margin - 1,
    carrier_last_y = grid_height - grid_margin - 1,
    header_length = 0,      // characters + 1
    header_offered = 1,
    header_delete_file = 6,
    header_user = 150,      // 64 words of the signed-in user's name
    header_user_words = 64,
    preview_lines = 5,
    preview_columns = 40,
};

static const char code_file[] = "luacode.txt";
static const char carried_file[] = "newluacode.txt";
static const char sandbox_key[] = "grovix.sandbox";

static int script_ask_to_run(const char *title, const char *message, const char *button)
{
    return ui_show_confirm_dialog(video_buffer, title, message, button);
}

script_embedded_confirm_t script_embedded_confirm = script_ask_to_run;

// The next carrier position after (x, y); 0 past the last row.
static int carrier_next(int *x, int *y)
{
    if (++*x > carrier_last_x) {
        *x = carrier_x;
        ++*y;
    }
    return *y <= carrier_last_y;
}

// A new INDI carrier particle with an empty buffer at (x, y), or -1 when
// the pixel cannot take one.
static int carrier_create(int x, int y)
{
    sim_delete_at(x, y, 0);
    sim_delete_at(x, y, 0);
    int i = sim_create_particle(create_normal, x, y, EL_INDI);
    if (i < 0)
        return -1;
    int32_t *frames = sim_alloc_frames(carrier_words);
    if (!frames) {
        sim_kill_particle(i);
        return -1;
    }
    sim_free_frames(parts[i].frames);
    parts[i].frames = frames;
    parts[i].ctype = carrier_chars;
    return i;
}

void script_embed_code_file(void)
{
    FILE *f = fopen(code_file, "rb");
    if (!f) {
        ui_show_error_dialog(video_buffer, 0, "file luacode.txt does not exist");
        return;
    }
    int header = carrier_create(carrier_x, carrier_y);
    if (header < 0) {
        fclose(f);
        return;
    }
    int32_t *h = parts[header].frames;
    h[2] = 83;
    h[3] = 0;
    h[4] = 192;
    h[5] = 120;
    for (int k = 0; k < header_user_words && session.user_name[k]; k++)
        h[header_user + k] = (signed char)session.user_name[k];

    int x = carrier_x + 1, y = carrier_y;
    int count = 1, used = 0;
    int text = carrier_create(x, y);
    int c;
    while (text >= 0 && (c = fgetc(f)) != EOF) {
        parts[text].frames[used++] = (unsigned char)c;
        count++;
        if (used == carrier_chars) {
            used = 0;
            text = carrier_next(&x, &y) ? carrier_create(x, y) : -1;
        }
    }
    // The carrier may have ended early; the header counts what was stored.
    if (parts[header].type == EL_INDI && parts[header].frames == h)
        h[header_length] = count;
    fclose(f);
}

// The carrier particle at (x, y) with its buffer, or -1.
static int carrier_at(int x, int y)
{
    int32_t w = particle_map[y][x];
    int i = map_index(w);
    if (map_elem(w) != EL_INDI || i >= max_parts || parts[i].type != EL_INDI || !parts[i].frames)
        return -1;
    return i;
}

// Writes the carried text to the file; the number of characters written.
// The first lines are kept in preview for the question.
static int carrier_write_text(FILE *f, int length, char *preview, size_t preview_size)
{
    int x = carrier_x + 1, y = carrier_y;
    int written = 0;
    size_t kept = 0;
    while (written < length) {
        int i = carrier_at(x, y);
        if (i < 0)
            break;
        const int32_t *words = parts[i].frames;
        int n = sim_frames_length(words);
        if (n > carrier_chars)
            n = carrier_chars;
        for (int k = 0; k < n && written < length; k++, written++) {
            char c = (char)(uint8_t)words[k];
            fputc((unsigned char)c, f);
            if (kept + 1 < preview_size)
                preview[kept++] = c;
        }
        if (!carrier_next(&x, &y))
            break;
    }
    preview[kept] = 0;
    return written;
}

// The question's text: the code's first lines, each cut short, with
// anything unprintable (colour escapes too) shown as '?'.
static void build_question(char *out, size_t size, const char *code, int length)
{
    int n = snprintf(out, size, "Run the lua code in newluacode.txt?\n%d characters, beginning:\n", length);
    size_t at = n > 0 && (size_t)n < size ? (size_t)n : 0;
    int lines = 0, column = 0;
    for (const char *p = code; *p && lines < preview_lines && at + 4 < size; p++) {
        if (*p == '\n') {
            out[at++] = '\n';
            lines++;
            column = 0;
            continue;
        }
        if (*p == '\r')
            continue;
        if (column == preview_columns) {
            out[at++] = '.';
            out[at++] = '.';
            out[at++] = '.';
        }
        if (column++ >= preview_columns)
            continue;
        unsigned char c = (unsigned char)*p;
        out[at++] = c >= 32 && c < 127 ? (char)c : '?';
    }
    out[at] = 0;
}

// Functions the sandbox's names stand for, taken at set-up so that nothing
// a script puts into the globals later reaches carried code.
static const char *const sandbox_base[] = {"ipairs", "next", "pairs", "tonumber", "tostring",
                                           "type", "unpack", NULL};
static const char *const sandbox_coroutine[] = {"create", "running", "status", "wrap", NULL};
static const char *const sandbox_string[] = {"byte", "char", "find", "format", "gmatch", "gsub", "len",
                                             "lower", "match", "rep", "reverse", "sub", "upper", NULL};
static const char *const sandbox_table[] = {"insert", "maxn", "remove", "sort", NULL};
static const char *const sandbox_math[] = {
    "abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "cosh", "deg", "exp", "floor",
    "fmod", "frexp", "huge", "ldexp", "log", "log10", "max", "min", "modf", "pi", "pow",
    "rad", "random", "randomseed", "sin", "sinh", "sqrt", "tan", "tanh", NULL};
// os.exit stays out: carried code must not end the program.
static const char *const sandbox_os[] = {"clock", "difftime", "time", "date", NULL};

// Library entries carried code does not get: they fetch code, reach the
// network, or read and write files by path.
static const char *const sandbox_hidden_gvx[] = {"getscript", "load", "load_stamp", "save_stamp",
                                                 "screenshot", "sound", NULL};

// Copies the named fields of the table at src into the table at dst.
static void copy_fields(lua_State *L, int src, int dst, const char *const *names)
{
    for (; *names; names++) {
        lua_getfield(L, src, *names);
        lua_setfield(L, dst, *names);
    }
}

// A table of the named fields of the global library `lib`.
static void push_library(lua_State *L, const char *lib, const char *const *names)
{
    lua_newtable(L);
    int dst = lua_gettop(L);
    lua_getglobal(L, lib);
    if (lua_istable(L, -1))
        copy_fields(L, dst + 1, dst, names);
    lua_pop(L, 1);
}

void script_sandbox_capture(lua_State *L)
{
    lua_newtable(L);
    copy_fields(L, LUA_GLOBALSINDEX, lua_gettop(L), sandbox_base);
    script_push_guarded(L, NULL, "pcall");
    lua_setfield(L, -2, "pcall");
    push_library(L, "coroutine", sandbox_coroutine);
    script_push_guarded(L, "coroutine", "resume");
    lua_setfield(L, -2, "resume");
    lua_setfield(L, -2, "coroutine");
    push_library(L, "string", sandbox_string);
    lua_setfield(L, -2, "string");
    push_library(L, "table", sandbox_table);
    lua_setfield(L, -2, "table");
    push_library(L, "math", sandbox_math);
    lua_setfield(L, -2, "math");
    push_library(L, "os", sandbox_os);
    lua_setfield(L, -2, "os");
    lua_setfield(L, LUA_REGISTRYINDEX, sandbox_key);
}

// __index of the sandbox's gvx: the set-up library's entry at the time of
// use, except the hidden ones.
static int sandbox_gvx_index(lua_State *L)
{
    const char *name = lua_tostring(L, 2);
    if (name)
        for (const char *const *h = sandbox_hidden_gvx; *h; h++)
            if (!strcmp(name, *h))
                return 0;
    lua_rawgeti(L, LUA_REGISTRYINDEX, script_gvx_ref);
    if (!lua_istable(L, -1))
        return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

// A fresh environment: copies of the captured tables, so one carried
// script cannot change what the next one finds, and the gvx view.
static int push_sandbox(lua_State *L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, sandbox_key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    int src = lua_gettop(L);
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, src)) {
        if (lua_istable(L, -1)) {
            int inner = lua_gettop(L);
            lua_newtable(L);
            lua_pushnil(L);
            while (lua_next(L, inner)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -4);
            }
            lua_replace(L, inner);
        }
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, sandbox_gvx_index);
    lua_setfield(L, -2, "__index");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "gvx");
    lua_remove(L, src);
    return 1;
}

int script_run_sandboxed(const char *code, size_t size, const char *name)
{
    lua_State *L = script_state;
    if (!L || !code || !lua_checkstack(L, 16))
        return 1;
    // Lua source only: a precompiled chunk starts with the escape byte.
    if (size > 0 && code[0] == 27)
        return 1;
    int top = lua_gettop(L);
    if (luaL_loadbuffer(L, code, size, name) != 0 || !push_sandbox(L)) {
        lua_settop(L, top);
        return 1;
    }
    lua_setfenv(L, -2);
    script_loop_timer = SDL_GetTicks();
    int outer = script_call_begin();
    int failed = lua_pcall(L, 0, 0, 0);
    script_call_end(outer);
    lua_settop(L, top);
    return failed != 0;
}

void script_run_embedded_code(void)
{
    int header = carrier_at(carrier_x, carrier_y);
    if (header < 0)
        return;
    int32_t *h = parts[header].frames;
    if (sim_frames_length(h) <= header_delete_file || h[header_offered] != 0)
        return;
    FILE *f = fopen(carried_file, "wb");
    if (!f) {
        sim_kill_particle(header);
        return;
    }
    int length = h[header_length] > 0 ? h[header_length] - 1 : 0;
    char preview[preview_lines * (preview_columns + 2) * 4];
    int written = carrier_write_text(f, length, preview, sizeof(preview));
    fclose(f);
    h[header_offered] = 1;
    int remove_after = h[header_delete_file] == 1;

    char question[1024];
    build_question(question, sizeof(question), preview, written);
    if (!script_embedded_confirm || !script_embedded_confirm("Lua code", question, "Run"))
        return;
    int size = 0;
    char *code = util_read_file(carried_file, &size);
    if (code) {
        script_run_sandboxed(code, (size_t)size, "=newluacode.txt");
        free(code);
    }
    if (remove_after)
        remove(carried_file);
}
