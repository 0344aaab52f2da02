// Lua's math.random draws from the program's one random sequence.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "base/util_random.h"

namespace {

TEST(LuaRandom, SeedsAndDrawsTheSameSequence)
{
    lua_State *l = luaL_newstate();
    luaL_openlibs(l);
    ASSERT_EQ(luaL_dostring(l, "math.randomseed(4242)"), 0);
    util_random_state reference = util_random_seeded(4242);
    EXPECT_EQ(util_rand(), util_rand_next(&reference));
    // math.random(n) scales one rand() draw; the next inline draw follows it.
    ASSERT_EQ(luaL_dostring(l, "return math.random(1000000)"), 0);
    util_rand_next(&reference);
    EXPECT_EQ(util_rand(), util_rand_next(&reference));
    lua_close(l);
}

} // namespace
