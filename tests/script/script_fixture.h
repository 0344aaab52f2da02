// Test helper: a fresh simulation and interpreter per test, Lua globals read
// back as C values, and the loop guard's question answered from a script.
#ifndef GROVIX_TESTS_SCRIPT_SCRIPT_FIXTURE_H
#define GROVIX_TESTS_SCRIPT_SCRIPT_FIXTURE_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

#include "script/script_host.h"
#include "sim/movement_rules.h"
#include "sim/sim_state.h"

struct loop_questions {
    std::vector<int> answers; // given in turn; the last one repeats
    int asked = 0;
};

inline loop_questions script_test_questions;

inline int script_test_confirm(void)
{
    loop_questions &q = script_test_questions;
    int answer = q.answers.empty() ? 1 : q.answers[q.asked < (int)q.answers.size() ? q.asked : q.answers.size() - 1];
    q.asked++;
    return answer;
}

class ScriptTest : public testing::Test {
protected:
    void SetUp() override
    {
        srand(1);
        sim_build_move_table();
        sim_reset();
        script_init();
        script_test_questions = loop_questions();
        script_loop_confirm = script_test_confirm;
    }
    void TearDown() override { script_shutdown(); }

    // Runs Lua text; an unexpected failure shows its message.
    void run(const char *code)
    {
        ASSERT_EQ(script_run_string(code), 0) << script_last_error();
    }
    // The message of a text that must fail.
    std::string error_of(const char *code)
    {
        if (script_run_string(code) == 0)
            return "<no error>";
        return script_last_error();
    }
    std::string global_string(const char *name)
    {
        lua_getglobal(script_state, name);
        const char *s = lua_tostring(script_state, -1);
        std::string out = s ? s : "<nil>";
        lua_pop(script_state, 1);
        return out;
    }
    double global_number(const char *name)
    {
        lua_getglobal(script_state, name);
        double v = lua_tonumber(script_state, -1);
        lua_pop(script_state, 1);
        return v;
    }
};

#endif
