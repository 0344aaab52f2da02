// The executable path, read through links of any length.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "../program_session.h"
#include "online/update.h"

namespace {

TEST(UpdateTest, LinksOfEveryLengthAreReadWhole)
{
    std::string dir = program_make_dir("grovix_update_");
    ASSERT_FALSE(dir.empty());
    // Around the first buffer of 64 bytes and its doublings.
    for (size_t length : {1u, 62u, 63u, 64u, 65u, 127u, 128u, 300u, 3000u}) {
        std::string target(length, 'x');
        // Slashes at 10, 21, 32 and so on keep each path component at ten characters or fewer,
        // even in the 3000 byte target.
        for (size_t k = 10; k < length; k += 11)
            target[k] = '/';
        std::string link = dir + "/link";
        // symlink fails when the name already exists, so the previous round's link has to go
        // first; in the first round nothing is there and the result is ignored.
        remove(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        char *read = update_read_link(link.c_str());
        ASSERT_NE(read, nullptr) << length;
        EXPECT_EQ(std::string(read), target) << length;
        free(read);
    }
    EXPECT_EQ(update_read_link((dir + "/missing").c_str()), nullptr);
    EXPECT_EQ(update_read_link(dir.c_str()), nullptr) << "not a link";
    program_remove_dir(dir);
}

TEST(UpdateTest, ExecutablePathIsThisProgram)
{
    char *path = update_get_executable_path();
    ASSERT_NE(path, nullptr);
    // Resolving the kernel's link to the running binary gives an independent expected value; with
    // NULL, realpath allocates the string it returns.
    char *real = realpath("/proc/self/exe", NULL);
    ASSERT_NE(real, nullptr);
    EXPECT_STREQ(path, real);
    free(real);
    free(path);
}

} // namespace
