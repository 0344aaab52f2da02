// Preferences: the file the first start writes, reading every kind of key,
// bad files that must change nothing, the owner-only mode and the rename
// that keeps the old file when a write fails, and the legacy file.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/prefs.h"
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
#include "sim/sim_state.h"
#include "ui/element_menu.h"
#include "ui/frame_limiter.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"

namespace {

// The settings the preferences touch, at their start values.
void reset_settings(void)
{
    // Zeroing the whole struct signs the user out and empties the name, id, session key and
    // password digest together. Later checks such as `session.user_name[0]` being 0 rely on this.
    memset(&session, 0, sizeof(session));
    prefs_last_major = prefs_last_minor = prefs_last_build = 0;
    update_installed = 0;
    fav_pinned = 0;
    hud_style = 1;
    // The HUD expectations further down rest on what this restores: slot 0 of `hud_modnormal` at 1
    // and slot 1 at 0, slot 1 of `hud_debug` at 1, slot 10 of `hud_normal` at 1.
    hud_reset_layouts();
    play_time_stored = play_afk_session = play_afk_current = play_afk_stored = 0;
    play_fps_sum = play_fps_max = 0.0;
    play_frames = times_played = 0;
    frame_limiter.last_tick = 0;
    color_mode = 0;
    render_init_mode_lists();
    proxy_text[0] = 0;
    window_scale = 1;
    debug_mode = heatmode = autosave = 0;
    save_mode = 3;
    // Tool 1 on the left is a value that a refused or unread "sl" key leaves behind, while a key
    // of the wrong type gives 0, so the two outcomes can be told apart.
    selected_left = last_selected_tool = 1;
    selected_right = 0;
    aheat_enable = 0;
    decorations_shown = 1;
    kiosk_enable = realistic = 0;
    // The votes flag starts set, unlike the other unlock flags, so a file that lacks "show_votes"
    // still ends with it on.
    unlock_flags = unlock_show_votes;
    visible_sections = 16;
    old_menu = 0;
    find_mode = 0;
    active_menu = 0;
    drawgrav_enable = 0;
    bframe = edgeloop = 0;
    date_format = 7;
    show_ids = 1;
    decobox_hidden = 0;
    update_check = 192;
    fastquit = 0;
}

// Fixture that runs each test inside its own temporary directory, because the preferences files
// are opened by relative name. The settings are process-wide globals, so they are reset on the way
// in and on the way out to keep tests independent of their order.
struct Prefs : testing::Test {
    std::string dir;
    char old_dir[4096];
    // Copy of the element table. Reading preferences can change elements, for example enabling
    // EL_EXPL or setting the heat conduction of EL_FIRE, and those changes must not reach the next
    // test.
    element_props saved[element_count];

    void SetUp() override
    {
        // Taken before the first assertion: googletest runs TearDown even when SetUp fails
        // fatally, and TearDown copies this back over the table.
        memcpy(saved, element_table, sizeof(saved));
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        dir = program_make_dir("grovix_prefs_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        reset_settings();
    }
    void TearDown() override
    {
        // One test swaps in a rename that always fails. Restoring the real one here covers the
        // case where that test ends early.
        util_rename_file = rename;
        reset_settings();
        memcpy(element_table, saved, sizeof(saved));
        // The process has to step out of the temporary directory before it is deleted, or the next
        // getcwd would fail.
        EXPECT_EQ(chdir(old_dir), 0);
        program_remove_dir(dir);
    }

    std::string read(const char *name) { return program_read_file(dir + "/" + name); }
    void write(const char *name, const std::string &text) { program_write_file(dir + "/" + name, text); }

    // The written file parsed; the caller deletes it.
    cJSON *written(void)
    {
        // cJSON copies the strings it parses, so the tree outlives the temporary text. Null comes
        // back when the text does not parse, which includes a missing file that reads as empty.
        return cJSON_Parse(read(prefs_file).c_str());
    }
};

// Looks up a number in a nested object, or in the root when `object` is null. A missing object, a
// missing key and a value that is not a number all give -12345, since the cJSON lookups accept
// null; a comparison with an expected value then fails instead of crashing.
double number_at(const cJSON *root, const char *object, const char *key)
{
    const cJSON *o = object ? cJSON_GetObjectItem(root, object) : root;
    const cJSON *item = cJSON_GetObjectItem(o, key);
    return cJSON_IsNumber(item) ? item->valuedouble : -12345.0;
}

TEST_F(Prefs, FirstStartWritesTheDefaultsOwnerOnly)
{
    prefs_read(); // no file: nothing changes
    // The count is raised by hand, as neither the read nor the write is expected to do it; the
    // file must then hold 1.
    times_played++;
    EXPECT_EQ(window_scale, 1);
    EXPECT_EQ(session.signed_in, 0);
    prefs_write(0);

    struct stat st;
    ASSERT_EQ(stat(prefs_file, &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving just the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(access("grovix.pref.tmp", F_OK), 0) << "the temporary is renamed away";

    cJSON *root = written();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(cJSON_GetObjectItem(root, "user"), nullptr);
    EXPECT_EQ(number_at(root, NULL, "show_votes"), 1);
    EXPECT_EQ(cJSON_GetObjectItem(root, "tallow_unlocked"), nullptr);
    EXPECT_EQ(number_at(root, "records", "Times Played"), 1);
    // No frames have been counted here, so the average must come out as a plain 0. A 0/0 would be
    // printed by cJSON as null, and number_at would return -12345.
    EXPECT_EQ(number_at(root, "records", "Average FPS"), 0);
    EXPECT_EQ(number_at(root, "version", "build"), 192);
    // cJSON_IsFalse gives false for null, so this also fails when the "update" key is absent.
    EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItem(cJSON_GetObjectItem(root, "version"), "update")));
    EXPECT_EQ(number_at(root, NULL, "dateformat"), 7);
    EXPECT_EQ(number_at(root, NULL, "save_as"), 3);
    EXPECT_EQ(number_at(root, NULL, "update_check"), 192);
    const cJSON *render = cJSON_GetObjectItem(cJSON_GetObjectItem(root, "graphics"), "render");
    ASSERT_EQ(cJSON_GetArraySize(render), 1);
    EXPECT_EQ(cJSON_GetArrayItem(render, 0)->valueint, 0xFFF381);
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(cJSON_GetObjectItem(root, "HUD"), "moddebug")),
              hud_slots);
    cJSON_Delete(root);
}

// Sets values that differ from the start values, writes them, resets and reads them back. Sizes
// are chosen to catch narrowing: 5000000000 ms does not fit in 32 bits, and `edgeloop` holds -3 as
// the byte 253.
TEST_F(Prefs, AWrittenFileReadsBackTheSameSettings)
{
    session.signed_in = 1;
    session.moderator = 1;
    strcpy(session.user_name, "someone");
    strcpy(session.user_id, "42");
    strcpy(session.session_key, "key-of-the-session");
    window_scale = 2;
    heatmode = 2;
    autosave = 30;
    date_format = 10;
    color_mode = colour_mode_heat;
    const int32_t display[] = {2, 32};
    render_set_mode_list(&display_mode_list, display, 2);
    hud_modnormal[5] = 1;
    hud_debug[49] = 7;
    fav_pinned = 2;
    recent_tools[18] = 44;
    recent_tools[17] = 231;
    // Leaves out the votes flag on purpose. Each of the two flags set here has a second effect
    // after reading: tallow raises `visible_sections` from 16 to 17, and expl enables EL_EXPL.
    unlock_flags = unlock_tallow | unlock_expl;
    find_mode = 8;
    edgeloop = (uint8_t)-3;
    play_time_stored = 5000000000LL; // above 2^31 ms
    play_afk_stored = 3000000000LL;
    play_frames = 100;
    // The file keeps an average and a frame count instead of the sum, so the sum has to be
    // rebuilt: 6000 over 100 frames is 60, and 60 times 100 gives 6000 again.
    play_fps_sum = 6000.0;
    times_played = 9;
    prefs_write(0);

    // Without this the checks below would pass on values still in memory. A `window_scale` of 2,
    // for instance, is now 1 until the file is read.
    reset_settings();
    prefs_read();
    EXPECT_EQ(session.signed_in, 1);
    EXPECT_EQ(session.admin, 0);
    EXPECT_EQ(session.moderator, 1);
    EXPECT_STREQ(session.user_name, "someone");
    EXPECT_STREQ(session.user_id, "42");
    EXPECT_STREQ(session.session_key, "key-of-the-session");
    EXPECT_EQ(prefs_last_major, 83);
    EXPECT_EQ(prefs_last_build, 192);
    EXPECT_EQ(update_installed, 0);
    EXPECT_EQ(window_scale, 2);
    EXPECT_EQ(heatmode, 2);
    EXPECT_EQ(autosave, 30);
    EXPECT_EQ(date_format, 10);
    EXPECT_EQ(color_mode, colour_mode_heat);
    // The mode word is the list's entries combined: 2 | 32 = 34 = 0x22.
    EXPECT_EQ(display_mode, 0x22);
    EXPECT_EQ(hud_modnormal[5], 1);
    EXPECT_EQ(hud_debug[49], 7);
    EXPECT_EQ(fav_pinned, 2);
    EXPECT_EQ(recent_tools[18], 44);
    EXPECT_EQ(recent_tools[17], 231);
    EXPECT_EQ(visible_sections, 17);
    EXPECT_EQ(unlock_flags, unlock_tallow | unlock_expl | unlock_show_votes)
        << "show_votes is only written while set";
    EXPECT_EQ(element_table[EL_EXPL].enabled, 1);
    EXPECT_EQ(find_mode, 8);
    EXPECT_EQ(edgeloop, (uint8_t)-3);
    EXPECT_EQ(play_time_stored, 5000000000LL);
    EXPECT_EQ(play_afk_stored, 3000000000LL);
    EXPECT_EQ(play_frames, 100);
    EXPECT_DOUBLE_EQ(play_fps_sum, 6000.0);
    EXPECT_EQ(times_played, 9);
}

TEST_F(Prefs, KeysFromHandWrittenFiles)
{
    write(prefs_file, "{\"graphics\": {\"display\": [2, 32]}, \"tallow_unlocked\": 0,"
                      " \"HUD\": {\"normal\": [5, 5, 5, 5, 5, 5, 5, 5, 5, 5]},"
                      " \"records\": {\"Total Time Played\": 3600.5, \"Average FPS\": 30,"
                      " \"Number of frames\": 4}, \"SL\": 44, \"realistic\": 1,"
                      " \"version\": {\"build\": 200, \"update\": true}}");
    prefs_read();
    EXPECT_EQ(display_mode, 0x22);
    EXPECT_EQ(display_mode_list[0], 2);
    EXPECT_EQ(display_mode_list[1], 32);
    EXPECT_EQ(display_mode_list[2], 0);
    EXPECT_EQ(visible_sections, 17) << "presence counts, whatever the value";
    for (int s = 0; s < 10; s++)
        EXPECT_EQ(hud_normal[s], 5) << s;
    EXPECT_EQ(hud_normal[10], 1) << "slots beyond the array keep their values";
    // The file holds seconds and the program milliseconds: 3600.5 s becomes 3600500.
    EXPECT_EQ(play_time_stored, 3600500);
    // An average of 30 over 4 frames is turned back into a sum of 120.
    EXPECT_DOUBLE_EQ(play_fps_sum, 120.0);
    EXPECT_EQ(selected_left, 44) << "keys match without regard to case";
    // One key sets both: the last used tool follows the left selection.
    EXPECT_EQ(last_selected_tool, 44);
    EXPECT_EQ(element_table[EL_FIRE].hconduct, 1);
    EXPECT_EQ(prefs_last_build, 200);
    EXPECT_EQ(update_installed, 1);
}

TEST_F(Prefs, BadValuesKeepTheirDefaults)
{
    // A wrong type reads as 0, which some settings accept.
    struct {
        // The text to read, then the two results that differ between rows. "dateformat" and "sl"
        // accept the 0 that a wrong type yields; everything else checked below ends at its start
        // value in every row.
        const char *json;
        int date, left;
    } cases[] = {
        {"{\"scale\": 1e300, \"dateformat\": 99, \"active_menu\": 40, \"sl\": 9999,"
         " \"sr\": -1, \"graphics\": {\"colour\": 3},"
         " \"HUD\": {\"modnormal\": [-1, 100000000000]}, \"autosave\": -5, \"heatmode\": 7,"
         " \"save_as\": 12, \"bframe\": 300, \"records\": {\"num elements in menu\": 500,"
         " \"Total Time Played\": -10, \"Total AFK Time\": 1e300, \"Times Played\": -3}}",
         7, 1},
        {"{\"scale\": \"2\", \"dateformat\": [1], \"sl\": {}, \"graphics\": {\"colour\": \"red\","
         " \"display\": 5}, \"HUD\": {\"modnormal\": {\"a\": 1}, \"debug\": [\"x\", null]},"
         " \"records\": 7, \"user\": \"me\", \"version\": []}",
         0, 0},
        {"{\"scale\": 2, \"dateformat\": 3, \"HUD\": {\"modnormal\": [0, 0", 7, 1}, // cut short
        {"{\"scale\": 2,, }", 7, 1},
        {"", 7, 1},
        {"[1, 2, 3]", 7, 1},
    };
    for (auto &c : cases) {
        // Needed on every round, so that a value accepted from one row cannot pass for the result
        // of the next.
        reset_settings();
        write(prefs_file, c.json);
        prefs_read();
        // A scale of 1e300 is out of range, and the string "2" reads as 0, which is refused too.
        // In the rows cut short or malformed the 2 is valid by itself, but nothing is applied
        // because the text as a whole does not parse.
        EXPECT_EQ(window_scale, 1) << c.json;
        EXPECT_EQ(date_format, c.date) << c.json;
        EXPECT_EQ(active_menu, 0) << c.json;
        EXPECT_EQ(selected_left, c.left) << c.json;
        EXPECT_EQ(selected_right, 0) << c.json;
        EXPECT_EQ(color_mode, 0) << c.json;
        EXPECT_EQ(display_mode, 0) << c.json;
        // The row cut short carries a 0 for this slot, so a 1 here also shows that no part of a
        // broken file is used.
        EXPECT_EQ(hud_modnormal[0], 1) << c.json;
        EXPECT_EQ(hud_modnormal[1], 0) << c.json;
        // The null given for this slot in the second row is not taken as 0; the slot keeps its 1.
        EXPECT_EQ(hud_debug[1], 1) << c.json;
        EXPECT_EQ(autosave, 0) << c.json;
        EXPECT_EQ(heatmode, 0) << c.json;
        EXPECT_EQ(save_mode, 3) << c.json;
        EXPECT_EQ(bframe, 0) << c.json;
        EXPECT_EQ(fav_pinned, 0) << c.json;
        EXPECT_EQ(play_time_stored, 0) << c.json;
        EXPECT_EQ(play_afk_stored, 0) << c.json;
        EXPECT_EQ(times_played, 0) << c.json;
        EXPECT_EQ(session.signed_in, 0) << c.json;
    }
}

// The save server's hosts are settings: a host name is taken, anything
// that could change more of the URL than the host is not.
TEST_F(Prefs, ServerHostsAreTakenOnlyAsHostNames)
{
    struct {
        const char *value, *expect;
    } cases[] = {
        {"saves.example.org", "saves.example.org"},
        {"127.0.0.1:8080", "127.0.0.1:8080"},
        {"evil.example/path", "save.grovix.example"},
        {"a b", "save.grovix.example"},
        {"", "save.grovix.example"},
        {"host\r\nX-Injected: 1", "save.grovix.example"},
    };
    for (auto &c : cases) {
        // reset_settings does not touch the hosts, so the start value is put in by hand. It is
        // also what a refused value must leave standing.
        snprintf(online_server_host, sizeof online_server_host, "save.grovix.example");
        // The value goes into the text unescaped. cJSON lets raw control characters through inside
        // a string, so the CR and LF reach the host check, which has to refuse them itself.
        std::string json = std::string("{\"server_host\": \"") + c.value +
                           "\", \"static_host\": \"img.example.org\"}";
        write(prefs_file, json.c_str());
        prefs_read();
        EXPECT_STREQ(online_server_host, c.expect) << c.value;
        EXPECT_STREQ(online_static_host, "img.example.org");
    }
    prefs_write(0);
    // Memory now differs from the file just written, so the expected name can only come from the
    // read.
    snprintf(online_server_host, sizeof online_server_host, "other.example");
    prefs_read();
    EXPECT_STREQ(online_server_host, "save.grovix.example") << "written and read back";
    // Neither reset_settings nor TearDown restores this host, so the test puts it back for those
    // that follow.
    snprintf(online_static_host, sizeof online_static_host, "static.grovix.example");
}

TEST_F(Prefs, AFailedWriteLeavesTheOldFile)
{
    write(prefs_file, "{\"scale\": 2}");
    // Fails the way rename does, with -1, after the temporary has been written. This is the last
    // step of a write, when the old file is still whole.
    util_rename_file = [](const char *, const char *) { return -1; };
    // Differs from the 2 in the file, so a write that got through would show in the text.
    window_scale = 1;
    prefs_write(0);
    EXPECT_EQ(read(prefs_file), "{\"scale\": 2}");
    EXPECT_NE(access("grovix.pref.tmp", F_OK), 0) << "the temporary is removed";

    // No write access at all: nothing is written, nothing fails.
    util_rename_file = rename;
    // A directory under the temporary's name makes opening it for writing fail whatever the user's
    // rights; permission bits would not stop root.
    ASSERT_EQ(mkdir("grovix.pref.tmp", 0700), 0);
    prefs_write(0);
    EXPECT_EQ(read(prefs_file), "{\"scale\": 2}");
    rmdir("grovix.pref.tmp");
}

TEST_F(Prefs, ATemporaryLeftByACrashDoesNotWidenTheMode)
{
    write("grovix.pref.tmp", "stale");
    // A separate chmod, because the umask can trim the mode a file is created with. The mode given
    // to open counts only for a new file, so a leftover temporary would otherwise carry 0666
    // through the rename.
    chmod("grovix.pref.tmp", 0666);
    prefs_write(0);
    struct stat st;
    ASSERT_EQ(stat(prefs_file, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Builds a string as the legacy files store it: a two-byte length, low byte first, then the
// characters without a terminator. "abc" gives 03 00 61 62 63; 300 characters would start with 2C
// 01.
std::string legacy_string(const std::string &s)
{
    std::string out;
    out += (char)(s.size() & 0xFF);
    out += (char)(s.size() >> 8);
    return out + s;
}

TEST_F(Prefs, LegacyFiles)
{
    // "GDe" variant h: user name, id, session key, scale, unused, admin,
    // moderator, proxy, then major, minor, update flag, build.
    std::string gde = "GDeh" + legacy_string("oldname") + legacy_string("7") +
                      legacy_string("sess") + std::string("\x02\x00\x01\x00", 4) +
                      legacy_string("proxy.example:8080") + std::string("\x52\x01\x01\xB0", 4);
    // The number blocks above are built with an explicit length of 4, since a zero byte would end
    // a plain literal. Read in order, the first gives scale 2, unused 0, admin 1, moderator 0.
    write(legacy_prefs_file, gde);
    prefs_read();
    EXPECT_STREQ(session.user_name, "oldname");
    EXPECT_STREQ(session.user_id, "7");
    EXPECT_STREQ(session.session_key, "sess");
    EXPECT_EQ(session.signed_in, 1);
    EXPECT_EQ(session.admin, 1);
    EXPECT_EQ(window_scale, 2);
    EXPECT_STREQ(proxy_text, "proxy.example:8080");
    EXPECT_EQ(prefs_last_major, 0x52);
    EXPECT_EQ(prefs_last_minor, 1);
    EXPECT_EQ(update_installed, 1);
    EXPECT_EQ(prefs_last_build, 0xB0);
    EXPECT_EQ(access(legacy_prefs_file, F_OK), 0) << "a GDe file is kept";

    // A JSON file that parses wins over the legacy file.
    reset_settings();
    // The legacy file from the step above is still in place, so the empty user name shows it was
    // not consulted, even though "{}" sets nothing.
    write(prefs_file, "{}");
    prefs_read();
    EXPECT_EQ(session.user_name[0], 0);
    // As long as this file parses, the legacy file is not read, so it has to go before the next
    // variants.
    remove(prefs_file);

    // Variant f holds a password digest and no session key: not signed in.
    reset_settings();
    write(legacy_prefs_file, "GDef" + legacy_string("n") + legacy_string("digest") + "\x01");
    prefs_read();
    EXPECT_STREQ(session.password_digest, "digest");
    EXPECT_EQ(session.signed_in, 0);

    // A name longer than its field stops the reading, keeping the defaults.
    reset_settings();
    // The scale byte 2 follows the overlong name. `window_scale` staying at 1 shows that reading
    // stopped at the name and did not carry on with the next field.
    write(legacy_prefs_file, "GDeg" + legacy_string(std::string(64, 'x')) + "\x02\x00");
    prefs_read();
    EXPECT_EQ(session.user_name[0], 0);
    EXPECT_EQ(window_scale, 1);

    // Puts the update flag back to 0, so the 1 expected below has to come from the RiRa file.
    reset_settings();
    write(legacy_prefs_file, "RiRa and some bytes\x05\x06\x01");
    prefs_read();
    EXPECT_EQ(update_installed, 1);
    EXPECT_NE(access(legacy_prefs_file, F_OK), 0) << "a RiRa file is removed";

    write(legacy_prefs_file, "XYZW");
    prefs_read();
    EXPECT_NE(access(legacy_prefs_file, F_OK), 0) << "an unknown kind is removed";
}

TEST_F(Prefs, LegacyStringLengths)
{
    struct {
        std::string bytes;
        // `max` counts characters without the terminator: "abc" fits in 3 and "abcd" does not. A
        // result of 0 is success and 1 is failure, and on failure the destination must be an empty
        // string.
        int max, result;
        const char *text;
    } cases[] = {
        {legacy_string("abc"), 3, 0, "abc"},
        {legacy_string(""), 3, 0, ""},
        {legacy_string("abcd"), 3, 1, ""},
        {std::string("\x05\x00" "ab", 4), 10, 1, ""}, // short read
        {std::string("\x01", 1), 10, 1, ""},
    };
    for (auto &c : cases) {
        write("s.bin", c.bytes);
        FILE *f = fopen("s.bin", "rb");
        ASSERT_NE(f, nullptr);
        char dest[16];
        // The filler contains no zero byte, so the text comparison also proves that the function
        // writes the terminator itself, on failure as well. With `max` at 10 at the most, 16 bytes
        // leave room for it.
        memset(dest, 'q', sizeof(dest));
        EXPECT_EQ(prefs_read_legacy_string(f, dest, c.max), c.result) << c.bytes;
        EXPECT_STREQ(dest, c.text) << c.bytes;
        fclose(f);
    }
}

} // namespace

namespace {

// The program keeps its settings between runs in an owner-only file.
TEST(PrefsProgram, SettingsAndStartsPersistAcrossRuns)
{
    // Runs the real program as a separate process, so it works on files in a directory passed to
    // it and needs neither the fixture nor the globals.
    ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
    xvfb_display x;
    ASSERT_EQ(x.start("1024x768x24"), 1);
    std::string dir = program_make_dir("grovix_prefs_run_");
    ASSERT_FALSE(dir.empty());
    // Starts from 4 counted starts and date format 3, which is not the default 7, so a program
    // that ignored the file and wrote defaults would be noticed.
    program_write_file(dir + "/grovix.pref", "{\"dateformat\": 3, \"records\": {\"Times Played\": 4}}");
    // The second run reads what the first one wrote: the count goes 4, 5, 6.
    for (int run = 1; run <= 2; run++) {
        pid_t pid = program_spawn(dir, {}, {});
        ASSERT_GT(pid, 0);
        ASSERT_FALSE(program_find_window(x).empty()) << program_read_file(dir + "/stderr.txt");
        // Gives the program some running time after its window appears, so that the total time
        // played is above zero.
        xvfb_display::sleep_ms(500);
        // SIGTERM has to lead to an orderly shutdown: the exit status must be 0 and the
        // preferences written, not the process killed by the signal.
        kill(pid, SIGTERM);
        ASSERT_EQ(program_wait_exit(&pid, 20), 0);
        std::string text = program_read_file(dir + "/grovix.pref");
        cJSON *root = cJSON_Parse(text.c_str());
        ASSERT_NE(root, nullptr) << text;
        EXPECT_EQ(number_at(root, "records", "Times Played"), 4 + run);
        EXPECT_EQ(number_at(root, NULL, "dateformat"), 3);
        EXPECT_GT(number_at(root, "records", "Total Time Played"), 0.0);
        cJSON_Delete(root);
        struct stat st;
        ASSERT_EQ(stat((dir + "/grovix.pref").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_NE(access((dir + "/tabs").c_str(), F_OK), 0) << "no tab directory after a normal exit";
    }
    x.stop();
    program_remove_dir(dir);
}

} // namespace
