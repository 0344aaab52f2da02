// The preferences file: building and applying the JSON tree, and reading
// the legacy binary file that older versions wrote.
#include "app/prefs.h"

#include <cjson/cJSON.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/startup.h"
#include "base/util_file.h"
#include "online/save_server.h"
#include "online/session.h"
#include "render/frame_passes.h"
#include "render/hud/hud.h"
#include "render/hud/play_stats.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "render/window.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/sim_state.h"
#include "ui/element_menu.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"

// Saves the settings, session and play records as a JSON tree and puts them back into the
// program's globals. prefs_write collects them through build_tree and replaces the file;
// prefs_read parses it and hands the tree to the apply functions, or turns to the legacy binary
// file when there is no JSON that parses. Settings with a checked range keep their present value
// when the file's value is missing or out of range, so defaults must be in place before reading.
// The writing and reading halves share key names and limits and have to be changed together.
const char prefs_file[] = "grovix.pref";
const char legacy_prefs_file[] = "grovix.def";

int unlock_flags = unlock_show_votes;
int show_ids = 1;
int decobox_hidden;
int update_check = 192;
uint8_t prefs_last_major, prefs_last_minor, prefs_last_build;
uint8_t update_installed;

enum {
    version_major = 83,
    version_minor = 0,
    version_build = 192,
    user_text_max = session_field_size - 1, // 63
    proxy_max = proxy_text_size - 1,        // 255
    prefs_max_bytes = 1 << 24,              // a larger file is not ours
    mode_list_max = 64,
    hud_value_max = 99,
    autosave_max = 1000000,                 // seconds; keeps the interval in 32-bit ms
    fire_hconduct_realistic = 1,
    // The one bit of find_mode that is saved, under the key "alt_find".
    find_alt_look = 0x8,
};

static const char warning_text[] =
    "Don't modify this file unless you know what you're doing. P.S: editing the admin/mod fields in "
    "your user info doesn't give you magical powers";

// The order must match the layouts in hud_stored, as both are indexed by the same k.
static const char *const hud_keys[4] = {"normal", "debug", "modnormal", "moddebug"};

static int *hud_stored(int k)
{
    int *layouts[4] = {hud_normal, hud_debug, hud_modnormal, hud_moddebug};
    return layouts[k];
}

// --- Writing ---------------------------------------------------------------

static void add_number(cJSON *obj, const char *key, double v)
{
    cJSON_AddItemToObject(obj, key, cJSON_CreateNumber(v));
}

static cJSON *create_bool(int v)
{
    return v ? cJSON_CreateTrue() : cJSON_CreateFalse();
}

static int list_length(const int32_t *list)
{
    int n = 0;
    // A zero ends the list and NULL counts as empty: {5, 7, 0} gives 2.
    while (list && list[n])
        n++;
    return n;
}

static double clamp_ms(int64_t ms)
{
    // Keeps the written time within the range read_seconds accepts; a time beyond it would be
    // ignored at the next start.
    if (ms < 0)
        return 0.0;
    return (double)(ms > stats_max_ms ? stats_max_ms : ms);
}

static cJSON *build_user(void)
{
    cJSON *user = cJSON_CreateObject();
    cJSON_AddItemToObject(user, "name", cJSON_CreateString(session.user_name));
    cJSON_AddItemToObject(user, "id", cJSON_CreateString(session.user_id));
    cJSON_AddItemToObject(user, "session_id", cJSON_CreateString(session.session_key));
    cJSON_AddItemToObject(user, "admin", create_bool(session.admin));
    // An admin is written with "mod" false, matching apply_user, which sets at most one of the
    // two.
    cJSON_AddItemToObject(user, "mod", create_bool(!session.admin && session.moderator));
    return user;
}

static cJSON *build_records(void)
{
    cJSON *rec = cJSON_CreateObject();
    // At least one entry of recent_tools stays unpinned, the same limit apply_records sets on
    // reading.
    int pinned = fav_pinned < 0 ? 0 : fav_pinned;
    if (pinned > recent_tool_count - 1)
        pinned = recent_tool_count - 1;
    add_number(rec, "num elements in menu", pinned);
    // Pinned tools sit at the end of recent_tools and are numbered backwards: "element 0" is the
    // last entry, "element 1" the one before it.
    for (int i = 0; i < pinned; i++) {
        char key[32];
        snprintf(key, sizeof(key), "element %i", i);
        add_number(rec, key, recent_tools[recent_tool_count - 1 - i]);
    }
    add_number(rec, "Alternate HUD ON", hud_style);
    add_number(rec, "Total Time Played", clamp_ms(stats_total_time()) * 0.001);
    // The sum itself is not stored; apply_records rebuilds it from the average and the frame
    // count. Without frames the average is 0, which avoids dividing by zero.
    add_number(rec, "Average FPS", play_frames ? play_fps_sum / play_frames : 0.0);
    add_number(rec, "Number of frames", play_frames);
    add_number(rec, "Max FPS", play_fps_max);
    add_number(rec, "Total AFK Time", clamp_ms(stats_total_afk_time()) * 0.001);
    add_number(rec, "Times Played", times_played);
    return rec;
}

static cJSON *build_tree(int update)
{
    cJSON *root = cJSON_CreateObject();
    cJSON_AddItemToObject(root, "Grovix Preferences", cJSON_CreateString(warning_text));
    // A missing "user" object is how the file says signed out, because apply_user clears the
    // session first.
    if (session.signed_in)
        cJSON_AddItemToObject(root, "user", build_user());

    cJSON *version = cJSON_CreateObject();
    add_number(version, "major", version_major);
    add_number(version, "minor", version_minor);
    add_number(version, "build", version_build);
    cJSON_AddItemToObject(version, "update", create_bool(update));
    cJSON_AddItemToObject(root, "version", version);
    cJSON_AddItemToObject(root, "records", build_records());

    cJSON *graphics = cJSON_CreateObject();
    add_number(graphics, "colour", color_mode);
    // cJSON copies the numbers into the tree, so deleting the tree leaves the mode lists alone.
    cJSON_AddItemToObject(graphics, "display",
                          cJSON_CreateIntArray(display_mode_list, list_length(display_mode_list)));
    cJSON_AddItemToObject(graphics, "render",
                          cJSON_CreateIntArray(render_mode_list, list_length(render_mode_list)));
    cJSON_AddItemToObject(root, "graphics", graphics);

    cJSON *hud = cJSON_CreateObject();
    for (int k = 0; k < 4; k++)
        cJSON_AddItemToObject(hud, hud_keys[k], cJSON_CreateIntArray(hud_stored(k), hud_slots));
    cJSON_AddItemToObject(root, "HUD", hud);

    cJSON_AddItemToObject(root, "proxy", cJSON_CreateString(proxy_text));
    cJSON_AddItemToObject(root, "server_host", cJSON_CreateString(online_server_host));
    cJSON_AddItemToObject(root, "static_host", cJSON_CreateString(online_static_host));
    add_number(root, "scale", window_scale);
    add_number(root, "Debug mode", debug_mode);
    add_number(root, "heatmode", heatmode);
    add_number(root, "autosave", autosave);
    add_number(root, "aheat_enable", aheat_enable);
    add_number(root, "decorations_enable", decorations_shown);
    add_number(root, "ngrav_enable", gravityEnable);
    add_number(root, "kiosk_enable", kiosk_enable);
    add_number(root, "realistic", realistic);
    // The unlock keys are written only when set, since the reader looks at their presence and not
    // at their value.
    if (unlock_flags & unlock_tallow)
        add_number(root, "tallow_unlocked", 1);
    if (unlock_flags & unlock_show_votes)
        add_number(root, "show_votes", 1);
    if (unlock_flags & unlock_expl)
        add_number(root, "EXPL_unlocked", 1);
    if (old_menu)
        add_number(root, "old_menu", 1);
    add_number(root, "save_as", save_mode);
    add_number(root, "drawgrav_enable", drawgrav_enable);
    // Written as a signed byte, so 255 becomes -1, which lies in the range read_byte accepts.
    add_number(root, "bframe", (int8_t)bframe);
    add_number(root, "edgeloop", (int8_t)edgeloop);
    if (find_mode & find_alt_look)
        add_number(root, "alt_find", 1);
    add_number(root, "dateformat", date_format);
    add_number(root, "show_ids", show_ids);
    add_number(root, "decobox_hidden", decobox_hidden);
    add_number(root, "update_check", update_check);
    add_number(root, "fastquit", fastquit);
    return root;
}

void prefs_write(int update)
{
    cJSON *root = build_tree(update);
    // The printed text is separate from the tree, so the tree can go before the text is written.
    char *text = root ? cJSON_Print(root) : NULL;
    cJSON_Delete(root);
    // When the tree or the text could not be made, the existing file is left as it was.
    if (!text)
        return;
    // Owner only: the file holds the session key.
    util_write_file_replacing(prefs_file, text, strlen(text), 0600);
    free(text);
}

// --- Reading the JSON file ---------------------------------------------------

// Numbers read as ints: a non-number gives 0; huge values saturate.
static int item_int(const cJSON *item)
{
    return cJSON_IsNumber(item) ? item->valueint : 0;
}

static double item_double(const cJSON *item)
{
    return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

// Present: *dst = the value when it lies in lo..hi (else *dst keeps its
// value), and 1. Absent: 0.
static int read_int_in(const cJSON *obj, const char *key, int lo, int hi, int *dst)
{
    // cJSON_GetObjectItem ignores upper and lower case, so two keys of one object must differ in
    // more than that.
    const cJSON *item = cJSON_GetObjectItem(obj, key);
    if (!item)
        return 0;
    // A string or a boolean counts as 0 and is stored if the range holds 0: text under "heatmode"
    // (0..2) sets 0, while under "scale" (1..2) it changes nothing.
    int v = item_int(item);
    if (v >= lo && v <= hi)
        *dst = v;
    // The result reports that the key is there, not that its value was accepted.
    return 1;
}

static int read_flag(const cJSON *obj, const char *key, int *dst)
{
    // The range is that of int, so any number is stored and not just 0 or 1.
    return read_int_in(obj, key, -0x7FFFFFFF - 1, 0x7FFFFFFF, dst);
}

static void read_byte(const cJSON *obj, const char *key, uint8_t *dst)
{
    // Starts from the present value as a signed byte, so a missing or refused key gives the same
    // byte back: 255 goes to -1 and returns as 255.
    int v = (int8_t)*dst;
    read_int_in(obj, key, -128, 127, &v);
    *dst = (uint8_t)v;
}

static void read_string(const cJSON *obj, const char *key, char *dst, int max)
{
    const cJSON *item = cJSON_GetObjectItem(obj, key);
    // Unlike the number readers, this empties dst when the key is absent or not a string. dst must
    // hold max + 1 bytes.
    dst[0] = 0;
    if (cJSON_IsString(item) && item->valuestring) {
        strncpy(dst, item->valuestring, (size_t)max);
        // strncpy writes no terminator when the text fills all max bytes.
        dst[max] = 0;
    }
}

// Seconds in the file to milliseconds; *dst keeps its value when the key is
// absent or the time is negative or beyond stats_max_ms.
static void read_seconds(const cJSON *obj, const char *key, int64_t *dst)
{
    const cJSON *item = cJSON_GetObjectItem(obj, key);
    if (!item)
        return;
    double ms = item_double(item) * 1000.0;
    // The range is tested before the conversion, as a double too large for int64_t has no defined
    // result. 12.5 seconds are stored as 12500.
    if (ms >= 0.0 && ms <= (double)stats_max_ms)
        *dst = (int64_t)ms;
}

static void read_rate(const cJSON *obj, const char *key, double *dst)
{
    const cJSON *item = cJSON_GetObjectItem(obj, key);
    if (!item)
        return;
    double v = item_double(item);
    if (v >= 0.0 && v <= 1e6)
        *dst = v;
}

// Tools a button can hold: elements, walls and tools, Life rules.
static int is_tool_id(int id)
{
    return menu_item_is_element(id) || menu_item_is_wall(id) || menu_item_is_life_rule(id);
}

static void apply_user(const cJSON *root)
{
    const cJSON *user = cJSON_GetObjectItem(root, "user");
    // Cleared before the check below, so a file without a user signs out and no field of an
    // earlier session survives.
    memset(&session, 0, sizeof(session));
    if (!cJSON_IsObject(user))
        return;
    // The presence of the object signs in; a missing name or key just leaves that field empty.
    session.signed_in = 1;
    read_string(user, "name", session.user_name, user_text_max);
    read_string(user, "id", session.user_id, user_text_max);
    read_string(user, "session_id", session.session_key, user_text_max);
    // Only a JSON true counts, so the number 1 gives no role. "mod" is looked at only when "admin"
    // is not true.
    if (cJSON_IsTrue(cJSON_GetObjectItem(user, "admin")))
        session.admin = 1;
    else if (cJSON_IsTrue(cJSON_GetObjectItem(user, "mod")))
        session.moderator = 1;
}

static void apply_version(const cJSON *root)
{
    const cJSON *version = cJSON_GetObjectItem(root, "version");
    // Zeroed first, so without a version object the last version reads as 0.0.0 with no update.
    prefs_last_major = prefs_last_minor = prefs_last_build = 0;
    update_installed = 0;
    if (!version)
        return;
    const cJSON *item;
    if ((item = cJSON_GetObjectItem(version, "major")))
        prefs_last_major = (uint8_t)item_int(item);
    if ((item = cJSON_GetObjectItem(version, "minor")))
        prefs_last_minor = (uint8_t)item_int(item);
    if ((item = cJSON_GetObjectItem(version, "build")))
        prefs_last_build = (uint8_t)item_int(item);
    update_installed = cJSON_IsTrue(cJSON_GetObjectItem(version, "update")) ? 1 : 0;
}

static void apply_records(const cJSON *root)
{
    const cJSON *rec = cJSON_GetObjectItem(root, "records");
    if (!rec)
        return;
    // Must be read before the loop, which it bounds; the limit keeps every index below inside
    // recent_tools.
    read_int_in(rec, "num elements in menu", 0, recent_tool_count - 1, &fav_pinned);
    for (int i = 0; i < fav_pinned; i++) {
        char key[32];
        snprintf(key, sizeof(key), "element %i", i);
        // Starts from the present entry, so a missing key keeps the slot, and so does a number
        // that is no tool.
        int id = recent_tools[recent_tool_count - 1 - i];
        read_int_in(rec, key, -0x7FFFFFFF - 1, 0x7FFFFFFF, &id);
        if (is_tool_id(id))
            recent_tools[recent_tool_count - 1 - i] = id;
    }
    read_flag(rec, "Alternate HUD ON", &hud_style);
    read_seconds(rec, "Total Time Played", &play_time_stored);
    // Taken before play_frames is overwritten, because the old sum belongs to the old count. It
    // stands in when the file has no usable average.
    double average = play_frames ? play_fps_sum / play_frames : 0.0;
    read_rate(rec, "Average FPS", &average);
    read_int_in(rec, "Number of frames", 0, 0x7FFFFFFF, &play_frames);
    // Restores the sum from its two stored parts: 2000 frames at an average of 60 give 120000.
    play_fps_sum = play_frames * average;
    read_rate(rec, "Max FPS", &play_fps_max);
    read_seconds(rec, "Total AFK Time", &play_afk_stored);
    // One below the limit: start-up counts this run.
    read_int_in(rec, "Times Played", 0, 0x7FFFFFFE, &times_played);
}

static int colour_mode_valid(int v)
{
    return v == colour_mode_element || v == colour_mode_heat || v == colour_mode_life ||
           v == colour_mode_heat_gradient || v == colour_mode_basic;
}

static void apply_mode_list(const cJSON *graphics, const char *key, int32_t **list)
{
    // A missing key or a value that is no array keeps the present list, while an empty array is
    // passed on with a count of 0.
    const cJSON *array = cJSON_GetObjectItem(graphics, key);
    if (!cJSON_IsArray(array))
        return;
    int32_t values[mode_list_max];
    int n = 0;
    // Entries past mode_list_max are dropped, which keeps the local array from overflowing.
    for (const cJSON *e = array->child; e && n < mode_list_max; e = e->next)
        values[n++] = item_int(e);
    render_set_mode_list(list, values, n);
}

static void apply_graphics(const cJSON *root)
{
    const cJSON *graphics = cJSON_GetObjectItem(root, "graphics");
    if (!graphics)
        return;
    const cJSON *colour = cJSON_GetObjectItem(graphics, "colour");
    if (colour && colour_mode_valid(item_int(colour)))
        color_mode = item_int(colour);
    apply_mode_list(graphics, "display", &display_mode_list);
    apply_mode_list(graphics, "render", &render_mode_list);
    // Called last, once the colour mode and both lists are in place.
    render_update_modes();
}

static void apply_hud(const cJSON *root)
{
    const cJSON *hud = cJSON_GetObjectItem(root, "HUD");
    if (!hud)
        return;
    for (int k = 0; k < 4; k++) {
        const cJSON *array = cJSON_GetObjectItem(hud, hud_keys[k]);
        if (!cJSON_IsArray(array))
            continue;
        int *layout = hud_stored(k);
        int slot = 0;
        // The slot advances even past a refused entry, so later values keep their places: [3, "x",
        // 7] sets slots 0 and 2 and leaves slot 1. A shorter array leaves the remaining slots
        // alone.
        for (const cJSON *e = array->child; e && slot < hud_slots; e = e->next, slot++) {
            int v = item_int(e);
            if (cJSON_IsNumber(e) && v >= 0 && v <= hud_value_max)
                layout[slot] = v;
        }
    }
}

// A server host from the file: letters, digits, '.', '-' and a ':' before a
// port, so that it can only name a host in the request's URL; anything
// else keeps the host as it is.
static void read_host(const cJSON *root, const char *key, char *dst)
{
    const cJSON *item = cJSON_GetObjectItem(root, key);
    if (!cJSON_IsString(item) || !item->valuestring)
        return;
    const char *v = item->valuestring;
    size_t n = strlen(v);
    // The length must leave room for the terminator, so dst needs online_host_size bytes.
    if (n == 0 || n >= online_host_size)
        return;
    // One bad character, such as '/' or '@', refuses the whole host, and nothing has been copied
    // by then. The cast is needed because isalnum is undefined for negative char values.
    for (size_t k = 0; k < n; k++)
        if (!isalnum((unsigned char)v[k]) && v[k] != '.' && v[k] != '-' && v[k] != ':')
            return;
    memcpy(dst, v, n + 1);
}

static void apply_settings(const cJSON *root)
{
    // The presence test is needed because read_string would empty proxy_text when the key is
    // missing.
    if (cJSON_GetObjectItem(root, "proxy"))
        read_string(root, "proxy", proxy_text, proxy_max);
    read_host(root, "server_host", online_server_host);
    read_host(root, "static_host", online_static_host);
    read_int_in(root, "scale", 1, 2, &window_scale);
    read_flag(root, "Debug mode", &debug_mode);
    read_int_in(root, "heatmode", 0, 2, &heatmode);
    read_int_in(root, "save_as", 0, 5, &save_mode);
    read_int_in(root, "autosave", 0, autosave_max, &autosave);
    // The number goes through a local, so one that names no tool never reaches the selection.
    int tool = selected_left;
    if (read_int_in(root, "sl", -0x7FFFFFFF - 1, 0x7FFFFFFF, &tool) && is_tool_id(tool))
        selected_left = last_selected_tool = tool;
    tool = selected_right;
    if (read_int_in(root, "sr", -0x7FFFFFFF - 1, 0x7FFFFFFF, &tool) && is_tool_id(tool))
        selected_right = tool;
    read_flag(root, "aheat_enable", &aheat_enable);
    read_flag(root, "decorations_enable", &decorations_shown);

    // A nonzero value starts gravity; a zero or a missing key does nothing here and does not stop
    // it.
    int v = 0;
    if (read_flag(root, "ngrav_enable", &v) && v)
        grav_start();
    // The window is not open yet: it opens in kiosk mode when the flag is set.
    read_flag(root, "kiosk_enable", &kiosk_enable);
    // A zero is stored but leaves the fire element's heat conduction as the table has it.
    if (read_flag(root, "realistic", &realistic) && realistic) {
        element_table[EL_FIRE].hconduct = fire_hconduct_realistic;
        elem_sync_compact();
    }

    // The section is counted only while the bit is still clear, so reading the preferences again
    // does not add a second one.
    if (cJSON_GetObjectItem(root, "tallow_unlocked")) {
        if (!(unlock_flags & unlock_tallow))
            visible_sections++;
        unlock_flags |= unlock_tallow;
    }
    if (cJSON_GetObjectItem(root, "show_votes"))
        unlock_flags |= unlock_show_votes;
    // The unlock has to reach the element table as well as the flag, since both the menu entry and
    // the enabled state are held there.
    if (cJSON_GetObjectItem(root, "EXPL_unlocked")) {
        unlock_flags |= unlock_expl;
        element_table[EL_EXPL].menu = 1;
        element_table[EL_EXPL].enabled = 1;
    }
    if (cJSON_GetObjectItem(root, "old_menu"))
        old_menu = 1;
    if (cJSON_GetObjectItem(root, "alt_find"))
        find_mode |= find_alt_look;
    // After the unlocks, which change the sections shown.
    read_int_in(root, "active_menu", 0, visible_sections - 1, &active_menu);

    read_flag(root, "drawgrav_enable", &drawgrav_enable);
    // These two are bytes, so they need read_byte; the int readers would write past them.
    read_byte(root, "bframe", &bframe);
    read_byte(root, "edgeloop", &edgeloop);
    read_int_in(root, "dateformat", 0, 11, &date_format);
    read_flag(root, "show_ids", &show_ids);
    read_flag(root, "decobox_hidden", &decobox_hidden);
    read_flag(root, "update_check", &update_check);
    read_flag(root, "fastquit", &fastquit);
}

// The whole file NUL-terminated, NULL when it cannot be read.
static char *read_text_file(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return NULL;
    char *text = NULL;
    // Stays -1 when the seek fails, which the size test below then refuses.
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // Files over 16777216 bytes are refused before any memory is taken for them.
    if (size >= 0 && size <= prefs_max_bytes && fseek(f, 0, SEEK_SET) == 0) {
        // One byte more for the terminator cJSON_Parse relies on. An empty file gives an empty
        // string, which does not parse, so it is treated like a missing one. The caller frees the
        // result.
        text = (char *)malloc((size_t)size + 1);
        // A short read gives up the whole text, so half a file is not parsed.
        if (text && fread(text, 1, (size_t)size, f) != (size_t)size) {
            free(text);
            text = NULL;
        }
        if (text)
            text[size] = 0;
    }
    fclose(f);
    return text;
}

// 0 when the JSON file is missing or does not parse.
static int read_json_prefs(void)
{
    char *text = read_text_file(prefs_file);
    if (!text)
        return 0;
    cJSON *root = cJSON_Parse(text);
    // The tree holds its own copies of the strings, so the text is no longer needed.
    free(text);
    if (!root)
        return 0;
    // Valid JSON that is no object, such as [], applies nothing but still returns 1, so the legacy
    // file is not read.
    if (cJSON_IsObject(root)) {
        apply_user(root);
        apply_version(root);
        apply_records(root);
        apply_graphics(root);
        apply_hud(root);
        apply_settings(root);
    }
    cJSON_Delete(root);
    return 1;
}

// --- The legacy file ---------------------------------------------------------

int prefs_read_legacy_string(FILE *file, char *dest, int max)
{
    uint8_t len[2];
    // Emptied first, so every failure leaves an empty string. dest must hold max + 1 bytes.
    dest[0] = 0;
    if (fread(len, 1, 2, file) != 2)
        return 1;
    // The length is two bytes, low byte first: 5, 0 means 5 and 2, 1 means 258.
    int n = len[0] | len[1] << 8;
    // The length is tested before the read, so an oversized one writes nothing into dest. The file
    // then stands just behind the length, so callers stop instead of reading on.
    if (n > max || fread(dest, 1, (size_t)n, file) != (size_t)n) {
        dest[0] = 0;
        return 1;
    }
    dest[n] = 0;
    return 0;
}

static int read_byte_from(FILE *f, uint8_t *out)
{
    int c = fgetc(f);
    // The test is made on the int, where EOF differs from the byte 255.
    if (c == EOF)
        return 0;
    *out = (uint8_t)c;
    return 1;
}

// The "GDe" kind after its magic; stops at the first failed read.
static void read_legacy_gde(FILE *f, char variant)
{
    char key[session_field_size] = "";
    if (prefs_read_legacy_string(f, session.user_name, user_text_max))
        return;
    // Kind 'f' holds a password digest where the other kinds hold a user id and a session key.
    if (variant == 'f') {
        if (prefs_read_legacy_string(f, session.password_digest, user_text_max))
            return;
    } else {
        if (prefs_read_legacy_string(f, session.user_id, user_text_max) ||
            prefs_read_legacy_string(f, key, user_text_max))
            return;
        // key started zeroed, so copying its full size also clears the rest of the field behind
        // the text.
        memcpy(session.session_key, key, sizeof(key));
    }
    // The session key decides: a user name without one does not count as signed in.
    session.signed_in = session.session_key[0] != 0;
    uint8_t b[4];
    if (!read_byte_from(f, &b[0]))
        return;
    window_scale = b[0] == 2 ? 2 : 1;
    // Three bytes are read in file order; the first is not used, the second and third hold the
    // roles.
    if (!read_byte_from(f, &b[0]) || !read_byte_from(f, &b[1]) || !read_byte_from(f, &b[2]))
        return;
    session.admin = b[1] != 0;
    session.moderator = b[2] != 0;
    if (prefs_read_legacy_string(f, proxy_text, proxy_max))
        return;
    // Kind 'h' has a fourth byte, the build, which comes after the update flag; for the other
    // kinds the build is 0.
    int n = variant == 'h' ? 4 : 3;
    for (int k = 0; k < n; k++)
        if (!read_byte_from(f, &b[k]))
            return;
    // Assigned only after all the bytes were read, so a file cut off here does not leave a
    // half-filled version.
    prefs_last_major = b[0];
    prefs_last_minor = b[1];
    update_installed = b[2];
    prefs_last_build = n == 4 ? b[3] : 0;
}

static void read_legacy_prefs(void)
{
    FILE *f = fopen(legacy_prefs_file, "rb");
    if (!f)
        return;
    char magic[4];
    int have = fread(magic, 1, 4, f) == 4;
    // Three letters name the format and the fourth its kind. This file is kept, while the path
    // below deletes what it has read.
    if (have && memcmp(magic, "GDe", 3) == 0) {
        read_legacy_gde(f, magic[3]);
        fclose(f);
        return;
    }
    if (have && memcmp(magic, "RiRa", 4) == 0) {
        uint8_t tail[3];
        // Only the last byte of the file is used, as the update flag.
        if (fseek(f, -3, SEEK_END) == 0 && fread(tail, 1, 3, f) == 3)
            update_installed = tail[2];
        prefs_last_build = 0;
    }
    fclose(f);
    // Reached for "RiRa" files and also for files with an unknown or incomplete magic. The file is
    // closed first, because an open file cannot be removed on every platform.
    remove(legacy_prefs_file);
}

void prefs_read(void)
{
    // prefs_write produces only the JSON file, so after the first successful save the legacy one
    // is no longer consulted as long as that file parses.
    if (!read_json_prefs())
        read_legacy_prefs();
}
