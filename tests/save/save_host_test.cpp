// Default services of the save codec: messages to stderr, no user, blanking.
#include "save/save_host.h"

#include <gtest/gtest.h>

// Calls the default services directly and checks the stderr text, the empty user name and the
// blanked sign text.
TEST(SaveHost, DefaultsWorkWithoutAWindow)
{
    testing::internal::CaptureStderr();
    save_show_error("Found BALL at X:1 Y:2, cannot save");
    save_show_info("Mod", "Made in orwen5's mod version 3");
    EXPECT_EQ("Error: Found BALL at X:1 Y:2, cannot save\nMod: Made in orwen5's mod version 3\n",
              testing::internal::GetCapturedStderr());
    EXPECT_STREQ("", save_user_name());
    // The literal is split because "\x08c" would be read as one hex escape. Both bytes of the
    // accented letter become spaces.
    char text[] = "a\tb\x08" "c\xC3\xA9~";
    save_fit_sign_text(text, 144);
    EXPECT_STREQ("a b c  ~", text);
    EXPECT_TRUE(save_firework_colours == NULL);
}
