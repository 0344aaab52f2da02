// The script host: the library's entries and fields, running text, the last
// error, and the endless-loop guard.
#include "script_fixture.h"

#include <SDL.h>
#include <string.h>

#include "script/script_hooks.h"
#include "script/script_library.h"
#include "script/script_state.h"

namespace {

using HostTest = ScriptTest;

// Second names are separate keys of the table, so the count includes them; adding an entry or an
// alias must change script_library_entries as well.
TEST_F(HostTest, LibraryHoldsEveryEntryWithItsSecondNames)
{
    run("n = 0 for k, v in pairs(gvx) do if type(v) == 'function' then n = n + 1 end end\n"
        "same = gvx.register_mouseevent == gvx.register_mouseclick and\n"
        "  gvx.unregister_mouseevent == gvx.unregister_mouseclick and\n"
        "  gvx.register_keyevent == gvx.register_keypress and\n"
        "  gvx.unregister_keyevent == gvx.unregister_keypress and\n"
        "  gvx.get_wall == gvx.get_wallmap and gvx.create_wall == gvx.set_wallmap\n"
        "distinct = gvx.register_step ~= gvx.unregister_step");
    EXPECT_EQ(global_number("n"), script_library_entries);
    // The fixture reads globals as strings or numbers, and lua_tostring gives null for a boolean,
    // so the results are turned into text first.
    run("same = tostring(same) distinct = tostring(distinct)");
    EXPECT_EQ(global_string("same"), "true");
    EXPECT_EQ(global_string("distinct"), "true");
}

TEST_F(HostTest, VersionAndStartFields)
{
    testing::internal::CaptureStdout();
    run("print(gvx.version.major, gvx.version.minor, gvx.version.build)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "83\t0\t192\n");
    // Adding the four fields would raise an error if one were nil, so this also shows that they
    // exist before the first step. The other three are absent until the step hooks run.
    run("mod = gvx.version.orwen5s_mod s = gvx.mousex + gvx.mousey + gvx.selectedl + gvx.selectedr\n"
        "absent = tostring(gvx.selecteda) .. tostring(gvx.brushx) .. tostring(gvx.brushy)");
    EXPECT_EQ(global_number("mod"), 19);
    EXPECT_EQ(global_number("s"), 0);
    EXPECT_EQ(global_string("absent"), "nilnilnil");
}

TEST_F(HostTest, ElementTablesUseLowerCaseNamesAndStopBefore180)
{
    // The brackets are needed because el.c-4 would be read as a subtraction. pwht, at 179, is
    // still listed, while expl is in neither table.
    run("dust = gvx.el.dust.id watr = gvx.eltransition.watr.value\n"
        "expl = tostring(gvx.el.expl) .. tostring(gvx.eltransition.expl)\n"
        "c4 = gvx.el['c-4'].id pwht = gvx.el.pwht.id");
    EXPECT_EQ(global_number("dust"), 1);
    EXPECT_EQ(global_number("watr"), 2);
    EXPECT_EQ(global_string("expl"), "nilnil");
    EXPECT_EQ(global_number("c4"), 11);
    EXPECT_EQ(global_number("pwht"), 179);
}

// The script puts a new table in the global, yet the values arrive in the old one, so the host
// must hold on to its own table and not look the name up each frame. selecteda becomes 0 although
// no argument carries it.
TEST_F(HostTest, FrameFieldsGoToTheTableMadeAtSetUp)
{
    run("old = gvx gvx = {}");
    script_run_step_hooks(12, 34, 5, 6, 7, 8);
    run("v = old.mousex .. ',' .. old.mousey .. ',' .. old.selectedl .. ',' .. old.selectedr ..\n"
        "  ',' .. old.brushx .. ',' .. old.brushy .. ',' .. old.selecteda\n"
        "fresh = tostring(gvx.mousex)");
    EXPECT_EQ(global_string("v"), "12,34,5,6,7,8,0");
    EXPECT_EQ(global_string("fresh"), "nil");
}

TEST_F(HostTest, FrameFieldsIgnoreAScriptsMetatable)
{
    // brushy does not exist before the first step, so an ordinary assignment would call __newindex
    // and fail. The value 6 arrives only if the fields are written raw.
    run("setmetatable(gvx, {__newindex = function() error('no') end})");
    script_run_step_hooks(1, 2, 3, 4, 5, 6);
    run("v = gvx.brushy");
    EXPECT_EQ(global_number("v"), 6);
}

// An error value with no usable text, such as an empty string or a table, yields the fallback
// message, while the number 42 is converted.
TEST_F(HostTest, LastErrorOfEachKindOfFailure)
{
    struct {
        const char *code;
        const char *message; // expected to be contained
    } cases[] = {
        {"error('', 0)", "failed to execute"},
        {"error({})", "failed to execute"},
        {"error(42, 0)", "42"},
        {"error('boom', 0)", "boom"},
        {"x = = 1", "unexpected symbol"},
        {"gvx.create(612, 0)", "Coordinates out of range (612,0)"},
    };
    for (const auto &c : cases) {
        EXPECT_NE(script_run_string(c.code), 0) << c.code;
        EXPECT_NE(strstr(script_last_error(), c.message), nullptr) << c.code << ": " << script_last_error();
    }
    // A run that succeeds puts the fallback text back, so the last error means something only
    // after a nonzero result.
    EXPECT_EQ(script_run_string("x = 1"), 0);
    EXPECT_STREQ(script_last_error(), "failed to execute");
}

TEST_F(HostTest, ChunkNameIsTheText)
{
    EXPECT_NE(script_run_string("error('here')"), 0);
    EXPECT_NE(strstr(script_last_error(), "[string \"error('here')\"]:1: here"), nullptr)
        << script_last_error();
}

// The guard raises an ordinary Lua error, so pcall catches it and the script goes on to build msg.
// The upper bound leaves 2500 ms of slack for a slow machine.
TEST_F(HostTest, ConfirmedLoopGuardEndsTheLoopInsideAProtectedCall)
{
    Uint32 start = SDL_GetTicks();
    run("ok, msg = pcall(function() while true do end end) msg = tostring(ok) .. ' ' .. msg");
    Uint32 took = SDL_GetTicks() - start;
    EXPECT_EQ(global_string("msg"), "false Error: Infinite loop");
    EXPECT_EQ(script_test_questions.asked, 1);
    EXPECT_GE(took, (Uint32)script_loop_limit_ms);
    EXPECT_LT(took, (Uint32)script_loop_limit_ms + 2500);
}

TEST_F(HostTest, DeclinedLoopGuardAsksAgainAfterAnotherLimit)
{
    // The first answer lets the loop go on and the second ends it, so at least two full limits
    // must pass.
    script_test_questions.answers = {0, 1};
    Uint32 start = SDL_GetTicks();
    EXPECT_NE(script_run_string("while true do end"), 0);
    Uint32 took = SDL_GetTicks() - start;
    EXPECT_STREQ(script_last_error(), "Error: Infinite loop");
    EXPECT_EQ(script_test_questions.asked, 2);
    EXPECT_GE(took, 2u * script_loop_limit_ms);
}

TEST_F(HostTest, LoopInsideACoroutineEndsThere)
{
    // The error ends only the coroutine: resume returns it as a message and the main script goes
    // on to set after.
    run("co = coroutine.create(function() while true do end end)\n"
        "ok, msg = coroutine.resume(co) after = 'still running'");
    EXPECT_EQ(global_string("msg"), "Error: Infinite loop");
    EXPECT_EQ(global_string("after"), "still running");
}

TEST_F(HostTest, ShortScriptsAndRestartedTimersAreNeverAsked)
{
    // These iterations must finish within the limit, so the count depends on the speed of the
    // machine.
    run("local n = 0 for k = 1, 20000000 do n = n + 1 end");
    EXPECT_EQ(script_test_questions.asked, 0);
    // A long run whose timer keeps being restarted (as the event pump does
    // inside a dialog) is not taken for an endless loop.
    lua_pushcfunction(script_state, [](lua_State *) -> int {
        // Moving the start time to now is all a restart takes, so each poll gives the script a
        // full new limit.
        script_loop_timer = SDL_GetTicks();
        return 0;
    });
    lua_setglobal(script_state, "poll");
    // os.time counts whole seconds, so the loop lasts between four and five. It proves something
    // only while the guard's limit is shorter than that.
    run("local t = os.time() + 5 while os.time() < t do poll() end");
    EXPECT_EQ(script_test_questions.asked, 0);
}

TEST_F(HostTest, ShutdownDetachesTheEngineHooks)
{
    run("gvx.element_func(function() return true end, 1)");
    EXPECT_NE(script_update_impl, nullptr);
    // After this the engine's update pointer is null, and both an element update and a script run
    // must return without an interpreter, the first with 0 and the second with 1.
    script_shutdown();
    EXPECT_EQ(script_update_impl, nullptr);
    EXPECT_EQ(script_call_element_update(1, 0, 10, 10, 0, 0), 0);
    EXPECT_EQ(script_run_string("x = 1"), 1);
    script_init(); // for TearDown
}

} // namespace
