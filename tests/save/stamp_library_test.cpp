// The stamp library: the name rule and its collisions, the list file and its
// 240-entry limit, names that would leave "stamps/", moving to the front,
// deleting, thumbnails, and a list write that fails halfway.
#include "save_test_support.h"

#include <sys/stat.h>
#include <set>
#include <unistd.h>

#include "base/util.h"
#include "base/util_file.h"
#include "save/stamp_library.h"

// Drives the stamp library through real files in a scratch directory, with a clock that moves only
// when a test moves it, so that names can be predicted. A name is the time as eight hex digits
// plus a two-digit hex counter. The list in memory and the file stamps/stamps.def hold the same
// order, newest first, and the file is just these ten-character names joined together. Tests
// compare both, along with the .stm files beside them.
static time_t fixed_now = 0x4D7C6D00;
// Has the signature of time(), null argument included, so it can stand in for it as stamp_clock.
static time_t fixed_clock(time_t *out)
{
    if (out)
        *out = fixed_now;
    return fixed_now;
}

// Also fails when fclose does, since buffered bytes may reach the disk only then.
static int write_text(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(text.data(), 1, text.size(), f);
    return fclose(f) == 0;
}

// Fails without touching either path, so the temporary file is still there for the caller to
// remove.
static int failing_rename(const char *, const char *)
{
    return -1;
}

class StampLibrary : public SaveTest {
protected:
    // The directory must be changed before the list is loaded, because the library's paths are
    // relative to it; the load then finds no stamps and starts empty.
    void SetUp() override
    {
        SaveTest::SetUp();
        ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char tmpl[] = "/tmp/grovix_stamps_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        fixed_now = 0x4D7C6D00;
        stamp_clock = fixed_clock;
        // With -1 the next name gets counter 00, whatever earlier tests left behind.
        stamp_counter = -1;
        stamp_list_load();
    }
    // Frees the thumbnails of all slots, not just the first stamp_count, and clears the slots so
    // that a later load cannot free them again. The working directory is left before it is
    // deleted.
    void TearDown() override
    {
        for (int i = 0; i < stamp_list_size; i++) {
            free(stamp_list[i].thumbnail);
            memset(&stamp_list[i], 0, sizeof(stamp_list[i]));
        }
        stamp_count = 0;
        stamp_clock = time;
        util_rename_file = rename;
        EXPECT_EQ(chdir(home), 0);
        EXPECT_EQ(system(("rm -rf " + dir).c_str()), 0);
        SaveTest::TearDown();
    }
    // Returns the new name, or an empty string when no stamp was made. The library's name is
    // allocated and is freed here.
    std::string new_stamp(int x = 0, int y = 0, int w = 8, int h = 8)
    {
        char *name = stamp_write_new(x, y, w, h);
        std::string s = name ? name : "";
        free(name);
        return s;
    }
    static std::string read_text(const char *path)
    {
        int size = 0;
        char *data = util_read_file(path, &size);
        std::string s = data ? std::string(data, size) : "<none>";
        free(data);
        return s;
    }
    static int exists(const std::string &name)
    {
        return access(("stamps/" + name + ".stm").c_str(), F_OK) == 0;
    }
    char home[4096];
    std::string dir;
};

TEST_F(StampLibrary, NamesCountWithinASecond)
{
    EXPECT_EQ(new_stamp(), "4d7c6d0000");
    EXPECT_EQ(new_stamp(), "4d7c6d0001");
    // One second later the time part ends in 01 and the counter starts again at 00, giving
    // 4d7c6d01 followed by 00.
    fixed_now += 1;
    EXPECT_EQ(new_stamp(), "4d7c6d0100");
    EXPECT_EQ(stamp_count, 3);
    EXPECT_STREQ(stamp_list[0].name, "4d7c6d0100");
    EXPECT_STREQ(stamp_list[2].name, "4d7c6d0000");
    EXPECT_EQ(read_text("stamps/stamps.def"), "4d7c6d01004d7c6d00014d7c6d0000");
    EXPECT_TRUE(exists("4d7c6d0001"));
    ASSERT_NE(stamp_list[0].thumbnail, nullptr);
    EXPECT_EQ(stamp_list[0].thumb_w, 8);
}

TEST_F(StampLibrary, ANameInUseNeverOverwritesItsFile)
{
    mkdir("stamps", 0755);
    // This file is in no list, so only a look at the disk can show that the name is taken.
    ASSERT_TRUE(write_text("stamps/4d7c6d0100.stm", "older"));
    fixed_now += 1;
    EXPECT_EQ(new_stamp(), "4d7c6d0101");
    EXPECT_EQ(read_text("stamps/4d7c6d0100.stm"), "older");
    // Past the counter's 256 names in one second the names go on, unique.
    char name[16];
    std::set<std::string> seen;
    for (int k = 0; k < 300; k++) {
        stamp_make_name(name);
        EXPECT_EQ(strlen(name), 10u);
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), 300u);
}

TEST_F(StampLibrary, ListFileNamesOutsideTheRuleAreSkipped)
{
    mkdir("stamps", 0755);
    bytes_t save = save_test_build(0, 0, 8, 8);
    std::string body(save.begin(), save.end());
    write_text("stamps/4d7c6d0000.stm", body);
    write_text("stamps/4d7c6d0001.stm", body);
    // Read in steps of ten characters this is a good name, a path, a name in capitals, a good name
    // and a tail of six. A bad entry is passed over whole, so the names after it stay aligned.
    write_text("stamps/stamps.def", "4d7c6d0000../../etc/4D7C6D00FF4d7c6d0001passwd");
    stamp_list_load();
    ASSERT_EQ(stamp_count, 2);
    EXPECT_STREQ(stamp_list[0].name, "4d7c6d0000");
    EXPECT_STREQ(stamp_list[1].name, "4d7c6d0001");
    EXPECT_NE(stamp_list[1].thumbnail, nullptr);
    EXPECT_EQ(stamp_list[2].name[0], 0);
}

TEST_F(StampLibrary, TheOldestLeavesTheFullListButKeepsItsFile)
{
    mkdir("stamps", 0755);
    bytes_t save = save_test_build(0, 0, 8, 8);
    std::string body(save.begin(), save.end()), list;
    for (int k = 0; k < stamp_list_size; k++) {
        char name[16];
        // The counter runs from 00 to ef, which is 239, so the last name written is the oldest
        // entry of the full list.
        snprintf(name, sizeof(name), "00000001%02x", k);
        write_text(std::string("stamps/") + name + ".stm", body);
        list += name;
    }
    write_text("stamps/stamps.def", list);
    stamp_list_load();
    ASSERT_EQ(stamp_count, 240);
    EXPECT_EQ(new_stamp(), "4d7c6d0000");
    EXPECT_EQ(stamp_count, 240);
    // Each entry moves down one place: ee goes from index 238 to 239 and ef drops out. The file
    // keeps 240 names of ten characters, 2400 bytes.
    EXPECT_STREQ(stamp_list[239].name, "00000001ee");
    std::string now = read_text("stamps/stamps.def");
    EXPECT_EQ(now.size(), 2400u);
    EXPECT_EQ(now.substr(0, 20), "4d7c6d00000000000100");
    EXPECT_EQ(now.find("00000001ef"), std::string::npos);
    EXPECT_TRUE(exists("00000001ef"));
}

TEST_F(StampLibrary, ReadingMovesToTheFrontOnlyWhenAsked)
{
    for (int k = 0; k < 6; k++)
        new_stamp();
    std::string order = read_text("stamps/stamps.def");
    int size = 0;
    // Index 5 is the oldest of the six, 4d7c6d0000. With a last argument of 0 it is read but the
    // order stays; the caller frees the data.
    uint8_t *data = stamp_read(5, &size, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(size, 16);
    EXPECT_EQ(0, memcmp(data, "OGM", 3));
    free(data);
    EXPECT_EQ(read_text("stamps/stamps.def"), order);
    data = stamp_read(5, &size, 1);
    free(data);
    EXPECT_STREQ(stamp_list[0].name, "4d7c6d0000");
    EXPECT_STREQ(stamp_list[1].name, "4d7c6d0005");
    EXPECT_STREQ(stamp_list[5].name, "4d7c6d0001");
    // The moved name was the last ten of 60 characters, so the new file is the part from 50 on
    // followed by the first 50.
    EXPECT_EQ(read_text("stamps/stamps.def"), order.substr(50) + order.substr(0, 50));
    // Six stamps have indexes 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(stamp_read(6, &size, 1), nullptr);
    EXPECT_EQ(stamp_read(-1, &size, 1), nullptr);
}

TEST_F(StampLibrary, ThumbnailsShrinkByAWholeFactor)
{
    new_stamp(0, 0, 300, 100);
    ASSERT_NE(stamp_list[0].thumbnail, nullptr);
    // Both sides are divided by 3 and rounded up: 300 gives 100, and 100 gives 34 rather than 33.
    EXPECT_EQ(stamp_list[0].thumb_w, 100);
    EXPECT_EQ(stamp_list[0].thumb_h, 34);
}

TEST_F(StampLibrary, MissingFilesAndDeleting)
{
    std::string first = new_stamp(), second = new_stamp();
    remove(("stamps/" + first + ".stm").c_str());
    stamp_list_load();
    ASSERT_EQ(stamp_count, 2);
    // The entry stays in the list without a thumbnail, so code that draws the list has to expect
    // null.
    EXPECT_EQ(stamp_list[1].thumbnail, nullptr);
    int size;
    EXPECT_EQ(stamp_read(1, &size, 1), nullptr) << "a stamp without a file cannot be placed";
    // The higher index goes first, as deleting entry 0 would move the other one down. The list
    // file ends up empty, not removed.
    stamp_delete(1);
    stamp_delete(0);
    EXPECT_EQ(stamp_count, 0);
    EXPECT_EQ(read_text("stamps/stamps.def"), "");
    EXPECT_FALSE(exists(second));
}

TEST_F(StampLibrary, AFailedListWriteKeepsTheOldList)
{
    new_stamp();
    util_rename_file = failing_rename;
    // The stamp's own file is still written; it is the list file that cannot be replaced, so it
    // goes on naming just the first stamp.
    new_stamp();
    EXPECT_EQ(read_text("stamps/stamps.def"), "4d7c6d0000");
    EXPECT_EQ(access("stamps/stamps.def.tmp", F_OK), -1);
    stamp_delete(0);
    EXPECT_TRUE(exists("4d7c6d0001")) << "a list that could not be written removes no file";
}

TEST_F(StampLibrary, NothingToSaveMakesNoStamp)
{
    save_mode = 2;
    EXPECT_EQ(new_stamp(), "");
    EXPECT_EQ(stamp_count, 0);
}
