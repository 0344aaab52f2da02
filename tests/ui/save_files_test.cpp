// The list of save and stamp files: which names are listed, the pattern,
// the links between nodes and a missing folder.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "../program_session.h"
#include "ui/save_files.h"

namespace {

// Each test works in its own scratch directory, fills it with empty files and compares the names
// ui_list_save_files_in_dir returns with an expected set, so the order of the list is not tested.
// The helper that collects the names also checks every node's path and back link, then frees the
// list.
struct SaveFiles : testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = program_make_dir("grovix_files_");
        ASSERT_FALSE(dir.empty());
        // The slash is needed because file names are appended directly, here and in the expected
        // paths.
        dir += "/";
    }
    void TearDown() override { program_remove_dir(dir); }
    void touch(const char *name)
    {
        FILE *f = fopen((dir + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    // Names are copied into strings because the nodes are freed before returning. A set hides
    // duplicates, but the callers' check of count against its size would reveal one.
    std::set<std::string> listed(const char *pattern, int *count)
    {
        std::set<std::string> names;
        file_entry *first = ui_list_save_files_in_dir(dir.c_str(), pattern, count);
        for (file_entry *e = first; e; e = e->next) {
            EXPECT_EQ(std::string(e->path), dir + e->name);
            EXPECT_EQ(e->thumb, nullptr);
            if (e->next) {
                EXPECT_EQ(e->next->prev, e);
            }
            names.insert(e->name);
        }
        if (first) {
            EXPECT_EQ(first->prev, nullptr);
        }
        ui_free_file_list(first);
        return names;
    }
};

TEST_F(SaveFiles, ListsSavesAndStampsByExtensionAndPattern)
{
    // The files left out show the rules: ".cgs" has nothing before the extension, "castle.CGS" has
    // the wrong case and "x.cgsx" does not end in the extension.
    for (const char *n : {".cgs", "a.cgs", "Tower.stm", "tower.cgs", "castle.CGS", "notes.txt",
                          "x.cgsx", "TOWER2.cgs"})
        touch(n);
    // A null or empty pattern lists everything. Matching is case-sensitive, so "ower" misses
    // TOWER2.cgs, and it covers the extension, as "stm" shows.
    struct {
        const char *pattern;
        std::set<std::string> names;
    } cases[] = {
        {NULL, {"a.cgs", "Tower.stm", "tower.cgs", "TOWER2.cgs"}},
        {"", {"a.cgs", "Tower.stm", "tower.cgs", "TOWER2.cgs"}},
        {"ower", {"Tower.stm", "tower.cgs"}},
        {"tower", {"tower.cgs"}},
        {"stm", {"Tower.stm"}},
        {"zzz", {}},
    };
    for (const auto &c : cases) {
        // Starting at -1 proves that the call sets the count, even to zero.
        int count = -1;
        std::set<std::string> got = listed(c.pattern, &count);
        EXPECT_EQ(got, c.names) << (c.pattern ? c.pattern : "(null)");
        EXPECT_EQ(count, (int)c.names.size());
    }
}

TEST_F(SaveFiles, MissingOrEmptyFolderGivesNoList)
{
    int count = -1;
    EXPECT_EQ(ui_list_save_files_in_dir(dir.c_str(), NULL, &count), nullptr);
    EXPECT_EQ(count, 0);
    testing::internal::CaptureStdout();
    count = -1;
    EXPECT_EQ(ui_list_save_files_in_dir((dir + "missing/").c_str(), NULL, &count), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to open directory\n");
    EXPECT_EQ(count, 0);
    // Freeing an empty list must be harmless, since listed() passes on whatever the call returned.
    ui_free_file_list(NULL);
}

} // namespace
