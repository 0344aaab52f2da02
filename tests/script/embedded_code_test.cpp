// Code carried in the simulation: embedding "luacode.txt" into INDI
// carriers, writing it back out, the question before it runs, the sandbox
// it runs in, and the loop guard's stop reaching through protected calls.
// Each test works in a scratch directory.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "script/console/console_line.h"
#include "script/embedded_code.h"
#include "script/script_hooks.h"
#include "script/script_state.h"
#include "script_fixture.h"
#include "sim/element_table.h"
#include "sim/particles.h"

namespace {

// Checks the whole path of code carried by particles: a text file is spread over INDI particles,
// collected again into newluacode.txt, offered to the player and, if accepted, run in the sandbox.
// The question goes to answer_question, which records it in the global question and returns the
// answer a test has set there. Results are read from that record, from the file written back and
// from console_message, which gvx.log fills. The last tests run endless loops and count how often
// the loop guard asks.
struct asked_question {
    int asked = 0;
    int answer = 1;
    std::string message;
};
asked_question question;

// Stands in for the dialog through script_embedded_confirm. It returns 1 to run the code and 0 to
// decline, and checks the fixed title and button each time it is called.
int answer_question(const char *title, const char *message, const char *button)
{
    question.asked++;
    question.message = message;
    EXPECT_STREQ(title, "Lua code");
    EXPECT_STREQ(button, "Run");
    return question.answer;
}

class EmbeddedTest : public ScriptTest {
protected:
    std::string dir;
    char old_dir[4096] = "";

    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so the script state exists for
        // as long as the scratch directory is in use.
        ScriptTest::SetUp();
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        dir = program_make_dir("grovix_carried_");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The record is global and outlives a test, so the count and the answer start afresh.
        question = asked_question();
        script_embedded_confirm = answer_question;
        console_message[0] = 0;
    }
    void TearDown() override
    {
        if (chdir(old_dir) != 0)
            ADD_FAILURE() << "chdir back";
        program_remove_dir(dir);
        ScriptTest::TearDown();
    }

    // Gives the index of the INDI particle at a cell, or -1 when the cell is empty or holds
    // another element.
    int carrier(int x, int y)
    {
        int32_t w = particle_map[y][x];
        return map_elem(w) == EL_INDI ? map_index(w) : -1;
    }
    std::string carried_text(int i)
    {
        std::string s;
        // A full particle holds 256 characters with no zero among them, so the count has to end
        // the loop as well as the zero.
        for (int k = 0; k < 256 && parts[i].frames[k]; k++)
            s += (char)parts[i].frames[k];
        return s;
    }
    void embed(const std::string &code)
    {
        ASSERT_EQ(program_write_file("luacode.txt", code), 1);
        script_embed_code_file();
    }
};

// The alphabet repeats every 26 letters and 256 is not a multiple of 26, so neighbouring particles
// start with different letters (a, then w). A part that is lost or out of order therefore changes
// the joined text.
std::string letters(int n)
{
    std::string s;
    for (int k = 0; k < n; k++)
        s += (char)('a' + k % 26);
    return s;
}

TEST_F(EmbeddedTest, EmbeddingFillsTheHeaderAndTextParticles)
{
    struct size_case {
        int chars;
        std::vector<int> per_particle;
    };
    // 600 splits into 256, 256 and 88. An exact multiple such as 512 still gets a further, empty
    // particle, and empty code gets one too.
    const size_case cases[] = {{600, {256, 256, 88}}, {512, {256, 256, 0}}, {0, {0}}};
    for (const size_case &c : cases) {
        sim_reset();
        std::string text = letters(c.chars);
        embed(text);
        // The header sits at 4,4 and the text particles follow from x 5 on the same row.
        int h = carrier(4, 4);
        ASSERT_GE(h, 0) << c.chars;
        EXPECT_EQ(parts[h].ctype, 256);
        ASSERT_EQ(sim_frames_length(parts[h].frames), 257);
        // The stored count is one more than the number of characters: 601 for 600, and 1 for empty
        // code.
        EXPECT_EQ(parts[h].frames[0], c.chars + 1);
        EXPECT_EQ(parts[h].frames[1], 0);
        EXPECT_EQ(parts[h].frames[2], 83);
        EXPECT_EQ(parts[h].frames[4], 192);
        EXPECT_EQ(parts[h].frames[5], 120);
        std::string back;
        for (size_t k = 0; k < c.per_particle.size(); k++) {
            int i = carrier(5 + (int)k, 4);
            ASSERT_GE(i, 0) << c.chars << " particle " << k;
            EXPECT_EQ(sim_frames_length(parts[i].frames), 257);
            std::string part = carried_text(i);
            EXPECT_EQ((int)part.size(), c.per_particle[k]);
            back += part;
        }
        // The cell after the last text particle must hold no carrier, so the chain has exactly the
        // expected length.
        EXPECT_EQ(carrier(5 + (int)c.per_particle.size(), 4), -1);
        EXPECT_EQ(back, text);
    }
}

TEST_F(EmbeddedTest, TextWrapsToTheNextRowAndSurvivesTheRoundTrip)
{
    // 603 text particles fill row 4 from x 5 to 607; the next starts row 5.
    std::string text = letters(603 * 256 + 10);
    embed(text);
    ASSERT_GE(carrier(607, 4), 0);
    // A new row starts at x 4, below the header, and not at 5: the first 603 particles take 154368
    // characters and this one the remaining 10.
    ASSERT_GE(carrier(4, 5), 0);
    EXPECT_EQ(carried_text(carrier(4, 5)).size(), 10u);
    // Declining is enough to test the round trip, because newluacode.txt is written even when the
    // code does not run.
    question.answer = 0;
    script_run_embedded_code();
    EXPECT_EQ(program_read_file("newluacode.txt"), text);
}

TEST_F(EmbeddedTest, TheQuestionShowsTheCodeAndIsAskedOnce)
{
    embed("gvx.log('ran')\n-- second line\n");
    question.answer = 0;
    script_run_embedded_code();
    EXPECT_EQ(question.asked, 1);
    EXPECT_NE(question.message.find("Run the lua code in newluacode.txt?"), std::string::npos);
    // The two lines are 14 characters each, and their newlines bring the count to 30.
    EXPECT_NE(question.message.find("30 characters"), std::string::npos) << question.message;
    EXPECT_NE(question.message.find("gvx.log('ran')\n-- second line"), std::string::npos) << question.message;
    EXPECT_STREQ(console_message, "") << "declined code does not run";
    EXPECT_EQ(program_read_file("newluacode.txt"), "gvx.log('ran')\n-- second line\n");
    script_run_embedded_code();
    EXPECT_EQ(question.asked, 1) << "offered once";

    // A fresh carrier (as a loaded save gives) is offered again and, run, works.
    embed("gvx.log('ran') gvx.create(100, 100, 'dust')");
    question.answer = 1;
    script_run_embedded_code();
    EXPECT_EQ(question.asked, 2);
    EXPECT_STREQ(console_message, "ran");
    EXPECT_EQ(map_elem(particle_map[100][100]), EL_DUST);
}

TEST_F(EmbeddedTest, UnprintableCodeIsShownSafely)
{
    // Holds a control character and a line of more than 200 characters, the two things the message
    // has to alter before it is shown.
    embed(std::string("gvx.log('\x08r') ") + std::string(200, 'x'));
    question.answer = 0;
    script_run_embedded_code();
    EXPECT_EQ(question.message.find('\x08'), std::string::npos);
    EXPECT_NE(question.message.find("..."), std::string::npos) << "a long line is cut";
}

TEST_F(EmbeddedTest, AnotherElementInTheChainCutsTheText)
{
    embed(letters(600));
    int i = carrier(6, 4);
    // The carrier goes first, because a particle cannot be created in an occupied cell.
    sim_kill_particle(i);
    ASSERT_GE(sim_create_particle(create_normal, 6, 4, EL_DUST), 0);
    question.answer = 0;
    script_run_embedded_code();
    // Reading stops at the dust in 6,4, so the 88 characters still carried at 7,4 are not picked
    // up.
    EXPECT_EQ(program_read_file("newluacode.txt"), letters(256));
}

TEST_F(EmbeddedTest, ABrokenHeaderIsIgnored)
{
    int h = sim_create_particle(create_normal, 4, 4, EL_INDI);
    ASSERT_GE(h, 0);
    script_run_embedded_code(); // no buffer
    parts[h].frames = sim_alloc_frames(3); // shorter than a header
    script_run_embedded_code();
    EXPECT_EQ(question.asked, 0);
    // Frees the short buffer before its pointer is replaced, as nothing else would release it.
    sim_free_frames(parts[h].frames);
    parts[h].frames = sim_alloc_frames(257);
    parts[h].frames[0] = -5; // no characters, whatever the count says
    script_run_embedded_code();
    // The two earlier calls did not use up this particle's single offer. A header of full length
    // is offered even when its count is negative, with an empty text.
    EXPECT_EQ(question.asked, 1);
    EXPECT_EQ(program_read_file("newluacode.txt"), "");
}

TEST_F(EmbeddedTest, TheSandboxReachesNothingOutsideTheSimulation)
{
    // A table constructor stores no key for a nil value, so pairs() lists just the names the
    // sandbox can reach, and an empty list is the expected result. For meta, pcall of a missing
    // getmetatable gives false, which "or nil" turns into nil.
    embed("local reach = {io = io, require = require, loadstring = loadstring, load = load,\n"
          "  loadfile = loadfile, dofile = dofile, debug = debug, package = package, _G = _G,\n"
          "  getmetatable = getmetatable, setmetatable = setmetatable, setfenv = setfenv,\n"
          "  getfenv = getfenv, rawset = rawset, collectgarbage = collectgarbage, module = module,\n"
          "  newproxy = newproxy, exit = os.exit, execute = os.execute, remove = os.remove,\n"
          "  getenv = os.getenv, dump = string.dump, getscript = gvx.getscript,\n"
          "  load_stamp = gvx.load_stamp, save_stamp = gvx.save_stamp, screenshot = gvx.screenshot,\n"
          "  sound = gvx.sound, gvxload = gvx.load, meta = pcall(getmetatable, gvx) or nil}\n"
          "local found = ''\n"
          "for k in pairs(reach) do found = found .. k .. ',' end\n"
          "local a = gvx.create(50, 50, 'dust')\n"
          "gvx.log('found:' .. found .. ' mouse:' .. gvx.mousex .. ' made:' .. tostring(a >= 0) ..\n"
          "  ' ' .. string.upper('s') .. math.floor(2.5) .. tostring(coroutine.wrap ~= nil))\n");
    script_run_embedded_code();
    // The rest of the line shows what must still work inside: creating a particle, and the string,
    // math and coroutine libraries. upper gives S, floor(2.5) gives 2 and the wrap check gives
    // true.
    EXPECT_STREQ(console_message, "found: mouse:0 made:true S2true");
}

TEST_F(EmbeddedTest, BytecodeIsNeverRun)
{
    // The bytecode is made in the ordinary script state, since string.dump is not available in the
    // sandbox.
    run("code = string.dump(function() gvx.log('bytecode ran') end)");
    lua_getglobal(script_state, "code");
    size_t n = 0;
    const char *bytes = lua_tolstring(script_state, -1, &n);
    // The string belongs to Lua and may be collected once it is popped, so it is copied first. The
    // length is passed along because bytecode can contain zero bytes.
    std::string copy(bytes, n);
    lua_pop(script_state, 1);
    EXPECT_NE(script_run_sandboxed(copy.data(), copy.size(), "=bytes"), 0);
    EXPECT_STREQ(console_message, "");
    const char src[] = "gvx.log('source ran')";
    // Source text runs through the same call, so the refusal above is due to the form of the code.
    EXPECT_EQ(script_run_sandboxed(src, strlen(src), "=src"), 0);
    EXPECT_STREQ(console_message, "source ran");
}

TEST_F(EmbeddedTest, ProtectedCallsCannotKeepAStoppedLoopRunning)
{
    // In each of these the inner loop's error is caught by pcall or by a coroutine, and the outer
    // loop would then start it again. A stop has to get through both.
    const char *loops[] = {
        "while true do pcall(function() while true do end end) end",
        "while true do pcall(coroutine.wrap(function() while true do end end)) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "while true do pcall(pcall, function() while true do end end) end",
    };
    for (const char *loop : loops) {
        console_message[0] = 0;
        script_test_questions = loop_questions();
        // The log call after the loop would show if the script carried on once its loop had been
        // stopped.
        std::string code = std::string(loop) + " gvx.log('went on')";
        Uint32 start = SDL_GetTicks();
        EXPECT_NE(script_run_sandboxed(code.data(), code.size(), "=loop"), 0) << loop;
        EXPECT_STREQ(console_message, "") << loop;
        EXPECT_EQ(script_test_questions.asked, 1) << loop;
        // The time allowed is one guard limit plus 2.5 seconds, too little for a loop that is
        // caught and restarted again and again.
        EXPECT_LT(SDL_GetTicks() - start, (Uint32)script_loop_limit_ms + 2500) << loop;
    }
}

// The player's stop removes the element's scripted function, so the next
// particles and frames run without it and without another question; it is
// told by the guard's flag even when coroutine.wrap rewrote the message.
TEST_F(EmbeddedTest, AStoppedElementFunctionIsRemoved)
{
    const char *updates[] = {
        "gvx.element_func(function() while true do end end, 'dust')",
        "gvx.element_func(function() coroutine.wrap(function() while true do end end)() end, 'dust')",
        "gvx.graphics_func(function() while true do end end, 'dust')",
    };
    for (const char *setup : updates) {
        script_test_questions = loop_questions();
        run(setup);
        int i = sim_create_particle(create_normal, 100, 100, EL_DUST);
        ASSERT_GE(i, 0);
        // Tells from the registered reference which kind of function the setup made, and so which
        // call has to reach it.
        int graphics = script_graphics_refs[EL_DUST] != 0;
        testing::internal::CaptureStdout();
        // The first call is stopped and removes the function. The other two must find nothing to
        // run, which keeps the count of questions at 1.
        for (int k = 0; k < 3; k++) {
            // Sets the timer back by twice the limit, so the guard finds the time already used up
            // and the test does not wait for it.
            script_loop_timer = SDL_GetTicks() - 2 * script_loop_limit_ms;
            int v[9] = {0};
            if (graphics)
                script_call_element_graphics(EL_DUST, i, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6],
                                             &v[7], &v[8]);
            else
                script_call_element_update(EL_DUST, i, 100, 100, 0, 0);
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(script_test_questions.asked, 1) << setup;
        EXPECT_NE(out.find("Infinite loop"), std::string::npos) << out;
        EXPECT_EQ(script_update_refs[EL_DUST], 0) << setup;
        EXPECT_EQ(script_update_modes[EL_DUST], 0) << setup;
        EXPECT_EQ(script_graphics_refs[EL_DUST], 0) << setup;
        // Frees 100,100 for the particle of the next setup.
        sim_kill_particle(i);
    }
}

TEST_F(EmbeddedTest, AStepFunctionStoppedInsideAWrappedCoroutineIsRemoved)
{
    // The loop runs in a coroutine of its own, so its error passes through coroutine.wrap before
    // it reaches the code that runs the hooks.
    run("gvx.register_step(function() coroutine.wrap(function() while true do end end)() end)");
    testing::internal::CaptureStdout();
    script_run_step_hooks(0, 0, 1, 0, 2, 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Infinite loop"), std::string::npos);
    // The stopped function was the one registered here, so its removal leaves all slots at 0.
    for (int s = 0; s < script_step_slots; s++)
        EXPECT_EQ(script_step_refs[s], 0);
}

} // namespace
