// Script hooks: registration rules, dispatch order and swallowing, errors,
// hooks that change the lists while they are dispatched, and the element
// update and graphics hooks as the particle pass and renderer call them.
#include "script_fixture.h"

#include <string.h>

#include "render/render_state.h"
#include "script/script_hooks.h"
#include "script/script_state.h"
#include "sim/element_table.h"
#include "sim/frame_update.h"
#include "sim/particles.h"

namespace {

using HooksTest = ScriptTest;

// Registration is checked in a fixed order here: a non-function is passed over silently, and a
// function already in a slot is refused even when no slot is free.
TEST_F(HooksTest, StepSlotsAreLimitedAndUnique)
{
    // Six registrations must succeed, which fills the slots, so the seventh function below meets
    // the limit.
    run("fs = {} for k = 1, 6 do fs[k] = function() end gvx.register_step(fs[k]) end");
    EXPECT_NE(error_of("gvx.register_step(function() end)").find("Step function limit reached"),
              std::string::npos);
    // The slots are still full here, yet the message names the twin and not the limit, so the
    // search for a twin has to win over the count.
    EXPECT_NE(error_of("gvx.register_step(fs[3])").find("Function already registered"), std::string::npos);
    // Removing fs[2] opens one slot and print takes it, so the slots are full again when nil is
    // offered. That nil raises no limit error, and unregistering an unknown function or a number
    // is silent too, unlike in the key and mouse lists.
    run("gvx.unregister_step(fs[2]) gvx.unregister_step(function() end) gvx.register_step(print, 1)"
        " gvx.register_step(nil) gvx.unregister_step(42)");
    // Slots count from 0 in C, so fs[2] had index 1. A reference of 0 means an empty slot.
    EXPECT_NE(script_step_refs[1], 0) << "the freed slot takes the next registration";
}

// Each pass registers a fresh f, tries it twice, and removes it again, so the next name starts
// from an empty list even where two names share one list.
TEST_F(HooksTest, KeyAndMouseListsRefuseTwinsAndUnknowns)
{
    const char *lists[][2] = {{"register_keypress", "unregister_keypress"},
                              {"register_keyevent", "unregister_keyevent"},
                              {"register_mouseclick", "unregister_mouseclick"},
                              {"register_mouseevent", "unregister_mouseevent"}};
    for (const auto &l : lists) {
        std::string reg = std::string("gvx.") + l[0], unreg = std::string("gvx.") + l[1];
        run(("f = function() end " + reg + "(f)").c_str());
        EXPECT_NE(error_of((reg + "(f)").c_str()).find("Function already registered"), std::string::npos) << l[0];
        EXPECT_NE(error_of((unreg + "(function() end)").c_str()).find("Function not registered"),
                  std::string::npos) << l[1];
        // A value that is not a function gets the same message as an unknown function.
        EXPECT_NE(error_of((unreg + "(1)").c_str()).find("Function not registered"), std::string::npos);
        run((unreg + "(f)").c_str());
        EXPECT_NE(error_of((unreg + "(f)").c_str()).find("Function not registered"), std::string::npos)
            << "empty list";
    }
    EXPECT_EQ(script_key_count, 0);
    // Removing the last key function must also give up the array, leaving a null pointer and not
    // an empty allocation.
    EXPECT_EQ(script_key_refs, nullptr);
    EXPECT_EQ(script_mouse_count, 0);
}

// Only a returned false stops the walk and makes the dispatcher answer 0. No result, or a value
// such as 7, lets the next function run.
TEST_F(HooksTest, KeyFunctionsRunInOrderUntilOneSaysFalse)
{
    // For the first key, f logs the character, its code 97, the modifier 0x40 as 64 and the event
    // 1. Then g runs, h returns false, and i is never reached, which gives "fa97,64,1;gh".
    run("log = '' function f(c, k, m, e) log = log .. 'f' .. c .. k .. ',' .. m .. ',' .. e .. ';' end\n"
        "function g() log = log .. 'g' return 7 end\n"
        "function h() log = log .. 'h' return false end\n"
        "function i() log = log .. 'i' end\n"
        "gvx.register_keypress(f, 1) gvx.register_keypress(g) gvx.register_keypress(h)"
        " gvx.register_keypress(i)");
    EXPECT_EQ(script_dispatch_key('a', 0x40, 1), 0);
    EXPECT_EQ(global_string("log"), "fa97,64,1;gh");
    // Removing the first and third functions must keep the others in order, so the log becomes
    // "gi", and with no false returned the answer is 1.
    run("log = '' gvx.unregister_keypress(f) gvx.unregister_keypress(h)");
    EXPECT_EQ(script_dispatch_key(0x161, 0, 2), 1);
    EXPECT_EQ(global_string("log"), "gi");
}

// The click and event names add to one list, so a single dispatch reaches all three functions. The
// one that raises an error is reported and neither stops the walk nor swallows the event.
TEST_F(HooksTest, MouseFunctionsGetFiveArgumentsAndErrorsAreReported)
{
    // Level 0 keeps Lua from putting a source position before the message, so the captured output
    // can be compared exactly.
    run("log = '' gvx.register_mouseclick(function(x, y, b, e, w) log = x..','..y..','..b..','..e..','..w end)\n"
        "gvx.register_mouseevent(function() error('bad click', 0) end)\n"
        "gvx.register_mouseevent(function() return true end)");
    testing::internal::CaptureStdout();
    EXPECT_EQ(script_dispatch_mouse(10, 20, 4, 3, -1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In mouse event: bad click\n");
    EXPECT_EQ(global_string("log"), "10,20,4,3,-1");
    // An empty error message is replaced by "failed to execute", so the report still says
    // something after its prefix.
    run("gvx.register_keypress(function() error('', 0) end)");
    testing::internal::CaptureStdout();
    EXPECT_EQ(script_dispatch_key(13, 0, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In key event: failed to execute\n");
}

// Hooks that register and remove hooks, themselves included, while the
// dispatcher walks the list that every change reallocates.
TEST_F(HooksTest, DispatchSurvivesListChangesFromItsOwnFunctions)
{
    // Four functions start in the list. a removes itself and adds twenty, b removes c before its
    // turn, and d removes b and itself. The log is therefore "abd", and the count is 4 - 4 + 20 =
    // 20.
    run("log = ''\n"
        "function a() log = log .. 'a' gvx.unregister_keypress(a) for k = 1, 20 do"
        "  gvx.register_keypress(function() log = log .. 'n' end) end end\n"
        "function b() log = log .. 'b' gvx.unregister_keypress(c) end\n"
        "function c() log = log .. 'c' end\n"
        "function d() log = log .. 'd' gvx.unregister_keypress(b) gvx.unregister_keypress(d) end\n"
        "gvx.register_keypress(a) gvx.register_keypress(b) gvx.register_keypress(c)"
        " gvx.register_keypress(d)");
    EXPECT_EQ(script_dispatch_key('x', 0, 1), 1);
    EXPECT_EQ(global_string("log"), "abd") << "the functions registered at the start, while still registered";
    EXPECT_EQ(script_key_count, 20);
    run("log = ''");
    // The added functions were left out of the dispatch that registered them and run for the first
    // time in this one, once each.
    EXPECT_EQ(script_dispatch_key('x', 0, 1), 1);
    EXPECT_EQ(global_string("log"), std::string(20, 'n'));

    // m takes itself out and registers again during its own call. It must not be met a second time
    // in the same walk, so three clicks log exactly three letters.
    run("log = '' function m() log = log .. 'm' gvx.unregister_mouseclick(m) gvx.register_mouseclick(m) end\n"
        "gvx.register_mouseclick(m)");
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(script_dispatch_mouse(1, 1, 1, 1, 0), 1);
    EXPECT_EQ(global_string("log"), "mmm");
}

// The slots hold a logger, a function that raises an error, an endless loop, and a logger that
// removes the second. Neither failure may keep the later slots from running.
TEST_F(HooksTest, StepFunctionsRunInSlotOrderAndAnEndlessOneIsDropped)
{
    run("log = '' gvx.register_step(function() log = log .. '1' end)\n"
        "function bad() error('oops', 0) end gvx.register_step(bad)\n"
        "function loop() log = log .. 'L' while true do end end gvx.register_step(loop)\n"
        "gvx.register_step(function() log = log .. '4' gvx.unregister_step(bad) end)");
    testing::internal::CaptureStdout();
    // This call takes real time: the loop runs until the guard's limit passes and the fixture's
    // default answer of 1 ends it.
    script_run_step_hooks(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "oops\nError: Infinite loop\n");
    EXPECT_EQ(global_string("log"), "1L4");
    // The fourth function unregisters bad, so this slot is empty whatever the error itself did to
    // it.
    EXPECT_EQ(script_step_refs[1], 0);
    EXPECT_EQ(script_step_refs[2], 0) << "an endless step function leaves its slot";
    run("log = ''");
    script_run_step_hooks(0, 0, 0, 0, 0, 0);
    // Slots 0 and 3 still run in order across the two empty ones between them.
    EXPECT_EQ(global_string("log"), "14");
}

TEST_F(HooksTest, ElementFunctionArgumentsAndModes)
{
    // Valid elements start at 1: 0 is refused just like 181 and a name no element has.
    EXPECT_NE(error_of("gvx.element_func(function() end, 0)").find("Invalid element"), std::string::npos);
    EXPECT_NE(error_of("gvx.element_func(function() end, 181)").find("Invalid element"), std::string::npos);
    EXPECT_NE(error_of("gvx.element_func(function() end, 'nope')").find("Invalid element"), std::string::npos);
    // nil is accepted here and leaves the element without a function, whereas graphics_func below
    // refuses it.
    run("gvx.element_func(nil, 1)");
    EXPECT_EQ(script_update_refs[1], 0);
    // The stored mode is one more than the script's third argument: leaving it out stores 1, and
    // passing 1 stores 2.
    run("gvx.element_func(function() end, 'watr')");
    EXPECT_EQ(script_update_modes[EL_WATR], 1);
    run("gvx.element_func(function() end, 2, 1)");
    EXPECT_EQ(script_update_modes[EL_WATR], 2);
    EXPECT_NE(error_of("gvx.graphics_func(nil, 1)").find("Not a function"), std::string::npos);
    EXPECT_NE(error_of("gvx.graphics_func(function() end, 181)").find("Invalid element"), std::string::npos);
    // The entry is marked ready first so that the last check can show that registering a graphics
    // function clears the mark.
    graphics_cache[EL_DUST].ready = 1;
    run("gvx.graphics_func(function() end, 'dust')");
    EXPECT_NE(script_graphics_refs[EL_DUST], 0);
    EXPECT_EQ(graphics_cache[EL_DUST].ready, 0);
}

// Only the boolean true counts as a result of 1; the number 1, false and nil all give 0. The hook
// reads the global result at call time, so each case changes it without registering again.
TEST_F(HooksTest, UpdateHookArgumentsResultAndErrors)
{
    run("args = '' gvx.element_func(function(i, x, y, e, u) args = i..','..x..','..y..','..e..','..u"
        " return result end, 'dust')");
    int i = sim_create_particle(create_normal, 100, 100, EL_DUST);
    // The index is used for the particle array, so a failed creation has to end the test here.
    ASSERT_GE(i, 0);
    struct {
        const char *set;
        int expected;
    } cases[] = {{"result = true", 1}, {"result = false", 0}, {"result = 1", 0}, {"result = nil", 0}};
    for (const auto &c : cases) {
        run(c.set);
        // The y of 101 differs from the particle's own 100, so the logged arguments prove that the
        // caller's values are passed on.
        EXPECT_EQ(script_call_element_update(EL_DUST, i, 100, 101, 3, 4), c.expected) << c.set;
    }
    EXPECT_EQ(global_string("args"), std::to_string(i) + ",100,101,3,4");
    EXPECT_EQ(script_call_element_update(EL_WATR, i, 100, 100, 0, 0), 0) << "no function";
    // Registering again replaces the element's earlier function. Its error is printed and counts
    // as 0, as if the hook had returned nothing.
    run("gvx.element_func(function() error('upd', 0) end, 'dust')");
    testing::internal::CaptureStdout();
    EXPECT_EQ(script_call_element_update(EL_DUST, i, 100, 100, 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "In particle update: upd\n");
}

TEST_F(HooksTest, ReplacingUpdateKeepsAParticleInPlace)
{
    // The hook is registered with mode 1 and returns true on each call, so the position must stay
    // exactly 100 after 30 frames; the comparison allows no drift.
    run("gvx.element_func(function() return true end, 'dust', 1)");
    int i = sim_create_particle(create_normal, 100, 100, EL_DUST);
    ASSERT_GE(i, 0);
    for (int f = 0; f < 30; f++)
        sim_update_frame();
    EXPECT_EQ(parts[i].type, EL_DUST);
    EXPECT_EQ(parts[i].x, 100.0f);
    EXPECT_EQ(parts[i].y, 100.0f);
}

// An update that removes its own particle, or removes it and creates
// another that takes the freed slot, ends that particle's update.
TEST_F(HooksTest, UpdateThatRemovesItsParticleEndsItsUpdate)
{
    // The hook returns nothing, which alone would give 0. The answer is 1 because the particle it
    // was called for is gone.
    run("gvx.element_func(function(i, x, y) gvx.delete(i) end, 'dust')");
    int i = sim_create_particle(create_normal, 100, 100, EL_DUST);
    EXPECT_EQ(script_call_element_update(EL_DUST, i, 100, 100, 0, 0), 1);
    EXPECT_EQ(parts[i].type, 0);

    // Water is created 50 above and lands in the slot just freed, so the slot is in use again when
    // the hook returns. The answer must still be 1, or the caller would carry on a dust update on
    // a water particle.
    run("gvx.element_func(function(i, x, y) gvx.delete(i) gvx.create(x, y - 50, 'watr') end, 'dust')");
    i = sim_create_particle(create_normal, 100, 100, EL_DUST);
    EXPECT_EQ(script_call_element_update(EL_DUST, i, 100, 100, 0, 0), 1);
    EXPECT_EQ(parts[i].type, EL_WATR);
    for (int f = 0; f < 5; f++)
        sim_update_frame();
    EXPECT_EQ(parts[i].type, EL_WATR);
}

// The first result is the cache answer and the next nine go to the outputs in order. A missing or
// nil result leaves its output as it was.
TEST_F(HooksTest, GraphicsHookFillsWhatItReturns)
{
    // seen is set before ret is called, so it is recorded even in the case that raises an error.
    run("gvx.graphics_func(function(i, r, g, b) seen = i..','..r..','..g..','..b return ret() end, 'dust')");
    int i = sim_create_particle(create_normal, 50, 50, EL_DUST);
    struct {
        const char *ret;
        int cache;
        int out[9];
    } cases[] = {
        {"function ret() return 1, 8, 9, 10, 11, 12, 13, 14, 15, 16 end", 1, {8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"function ret() return 0, nil, 200 end", 0, {1, 200, 3, 4, 5, 6, 7, 8, 9}},
        {"function ret() end", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"function ret() return true end", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"function ret() error('gfx', 0) end", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto &c : cases) {
        run(c.ret);
        // The values are distinct and reset for each case, so an output that was overwritten or
        // swapped shows up.
        int v[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        testing::internal::CaptureStdout();
        int cache = script_call_element_graphics(EL_DUST, i, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                                 &v[6], &v[7], &v[8]);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(cache, c.cache) << c.ret;
        for (int k = 0; k < 9; k++)
            EXPECT_EQ(v[k], c.out[k]) << c.ret << " output " << k;
        if (strstr(c.ret, "error")) {
            EXPECT_EQ(out, "In graphics function: gfx\n");
        }
    }
    // The colours handed to the hook are outputs 2 to 4, which hold 3, 4 and 5 here.
    EXPECT_EQ(global_string("seen"), std::to_string(i) + ",3,4,5");
}

} // namespace
