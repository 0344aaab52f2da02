// Script download from the save server.
//
// The stored file's name is made from the author and the file name alone,
// and both are checked first, so a download never lands outside "Lua". A
// downloaded script runs only after the player saw its name, author, size
// and first lines and agreed.
#include "script/script_download.h"

#include <SDL.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/util.h"
#include "online/http_client.h"
#include "online/save_server.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "script/script_state.h"
#include "ui/dialogs.h"

enum {
    script_name_max = 100,     // bytes of an author or a file name
    script_preview_lines = 4,  // lines of the script the run question shows
    script_preview_width = 224, // the message width of the question box
};

int script_download_name_ok(const char *text, size_t length)
{
    if (length == 0 || length > script_name_max || strlen(text) != length || text[0] == '.')
        return 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '/' || c == '\\' || c < 32 || c == 127)
            return 0;
    }
    return 1;
}

// One line of shown text from bytes that came from outside: no control
// bytes or colour escapes, cut to the width of the box.
static void script_append_shown_line(char *out, size_t size, const char *from, size_t n)
{
    char line[256];
    if (n > sizeof(line) - 1)
        n = sizeof(line) - 1;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)from[i];
        line[i] = c < 32 || c > 126 ? ' ' : (char)c;
    }
    line[n] = 0;
    util_fit_text_to_width(line, script_preview_width);
    util_append_text(out, size, line);
    util_append_text(out, size, "\n");
}

void script_describe_download(char *out, size_t size, const char *author, const char *name,
                              const char *body, int length)
{
    out[0] = 0;
    char head[64];
    util_append_text(out, size, "Name: ");
    script_append_shown_line(out, size, name, strlen(name));
    util_append_text(out, size, "Author: ");
    script_append_shown_line(out, size, author, strlen(author));
    snprintf(head, sizeof(head), "Size: %d byte%s\n", length, length == 1 ? "" : "s");
    util_append_text(out, size, head);
    int at = 0;
    for (int line = 0; line < script_preview_lines && at < length; line++) {
        int end = at;
        while (end < length && body[end] != '\n')
            end++;
        script_append_shown_line(out, size, body + at, (size_t)(end - at));
        at = end + 1;
    }
    size_t n = strlen(out);
    if (n && out[n - 1] == '\n')
        out[n - 1] = 0;
}

// The body into path through a temporary file, so that a failed write
// leaves an older script of that name as it was; 1 when written.
static int script_store(const char *path, const char *body, int length)
{
    char temp[520]; // the path (at most 512 bytes) and ".part"
    snprintf(temp, sizeof(temp), "%s.part", path);
    FILE *f = fopen(temp, "wb");
    if (!f)
        return 0;
    int ok = fwrite(body, 1, (size_t)length, f) == (size_t)length;
    if (fclose(f) != 0)
        ok = 0;
    if (ok && rename(temp, path) != 0)
        ok = 0;
    if (!ok)
        remove(temp);
    return ok;
}

// Runs the stored file as dofile would, in a protected call; its errors are
// dropped. The path reaches the interpreter as a value, never as Lua text.
static void script_run_stored(lua_State *L, const char *path)
{
    int top = lua_gettop(L);
    script_loop_timer = SDL_GetTicks();
    if (luaL_loadfile(L, path) == 0)
        lua_pcall(L, 0, 0, 0);
    lua_settop(L, top);
}

// The fetched script stored and, when asked and agreed, run; the failure
// text or NULL.
static const char *script_install(lua_State *L, const char *author, const char *name,
                                  const char *body, int length, int run)
{
    char path[512];
    snprintf(path, sizeof(path), "Lua/%s_%s.lua", author, name);
    if (mkdir("Lua", 0755) != 0 && errno != EEXIST)
        return "Unable to write to file";
    struct stat st;
    if (stat(path, &st) == 0 &&
        !ui_show_confirm_dialog(video_buffer, "File already exists, overwrite?", path, "Overwrite"))
        return NULL;
    if (!script_store(path, body, length))
        return "Unable to write to file";
    if (!run)
        return NULL;
    static char question[1024];
    script_describe_download(question, sizeof(question), author, name, body, length);
    if (ui_show_confirm_dialog(video_buffer, "Run downloaded script?", question, "Run"))
        script_run_stored(L, path);
    return NULL;
}

static const char *script_fetch_and_install(lua_State *L, const char *author, const char *name,
                                            int run)
{
    char url[online_url_size];
    int fits = online_make_server_url(url, sizeof(url), "/GetScript.api?Author=");
    fits = fits && util_append_url_encoded(url, sizeof(url), author);
    fits = fits && util_append_text(url, sizeof(url), "&Filename=");
    fits = fits && util_append_url_encoded(url, sizeof(url), name);
    int status = http_status_internal_error, length = 0;
    char *body = NULL;
    if (fits) {
        // The player waits with the box on screen; Escape ends the wait.
        ui_show_busy_box(video_buffer, "Downloading script...");
        http_wait_hook old = http_set_wait_hook(online_wait_poll);
        body = http_get_with_auth(url, NULL, NULL, NULL, &status, &length);
        http_set_wait_hook(old);
    }
    const char *failure = NULL;
    if (status == http_status_cancelled)
        failure = NULL; // left like a declined question: quietly
    else if (!body || length <= 0)
        failure = "Server did not return data.";
    else if (status != 200)
        failure = http_get_status_text(status);
    else
        failure = script_install(L, author, name, body, length, run);
    free(body);
    return failure;
}

int script_gvx_getscript(lua_State *L)
{
    size_t author_length = 0, name_length = 0;
    const char *author_arg = luaL_optlstring(L, 1, "", &author_length);
    const char *name_arg = luaL_optlstring(L, 2, "", &name_length);
    int run = (int)luaL_optinteger(L, 3, 0);
    if (author_length == 0 || name_length == 0)
        return 0;
    if (!script_download_name_ok(author_arg, author_length) ||
        !script_download_name_ok(name_arg, name_length))
        return luaL_error(L, "Invalid author or file name");
    char author[script_name_max + 1], name[script_name_max + 1];
    memcpy(author, author_arg, author_length + 1);
    memcpy(name, name_arg, name_length + 1);
    if (!ui_show_confirm_dialog(video_buffer, "Do you want to install script?", name, "Install"))
        return 0;
    const char *failure = script_fetch_and_install(L, author, name, run);
    if (failure)
        return luaL_error(L, "%s", failure);
    return 0;
}
