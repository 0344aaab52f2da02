// Text, list, file and pattern helpers.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/util.h"

namespace {

TEST(UtilText, AppendStopsAtTheCapacity)
{
    char buf[8] = "ab";
    // The result is 1 when the whole text fitted and 0 when it was cut.
    EXPECT_EQ(util_append_text(buf, sizeof(buf), "cd"), 1);
    EXPECT_STREQ(buf, "abcd");
    // A capacity of 8 leaves room for 7 characters and the terminator, so "abcd" takes only "efg".
    // The part that fits is kept despite the 0.
    EXPECT_EQ(util_append_text(buf, sizeof(buf), "efghij"), 0);
    EXPECT_STREQ(buf, "abcdefg");
    EXPECT_EQ(util_append_text(buf, sizeof(buf), "x"), 0);
    EXPECT_STREQ(buf, "abcdefg");

    // The stated capacity of 4 is smaller than the real array, so a write past it lands on a Z
    // that the loop checks.
    char guarded[16];
    memset(guarded, 'Z', sizeof(guarded));
    guarded[0] = 0;
    util_append_text(guarded, 4, "0123456789");
    EXPECT_STREQ(guarded, "012");
    for (int i = 4; i < 16; i++)
        EXPECT_EQ(guarded[i], 'Z');
}

TEST(UtilText, UrlEncoding)
{
    char buf[64] = "";
    EXPECT_EQ(util_append_url_encoded(buf, sizeof(buf), "a b&c"), 1);
    EXPECT_STREQ(buf, "a%20b%26c");
    buf[0] = 0;
    // The byte E9 is negative where char is signed, so its escape must come from the unsigned
    // value. Of the ASCII characters here only letters and digits stay as they are.
    util_append_url_encoded(buf, sizeof(buf), "\xE9Zz09-_.~");
    EXPECT_STREQ(buf, "%E9Zz09%2D%5F%2E%7E");

    // Every byte escaped triples the length; a cut never splits an escape.
    char small[8] = "q";
    // Two escapes after the q make 7 characters and the terminator fills the eighth byte; the
    // third is dropped whole.
    EXPECT_EQ(util_append_url_encoded(small, sizeof(small), "   "), 0);
    EXPECT_STREQ(small, "q%20%20");
    char exact[10] = "";
    // Nine characters and the terminator fill the ten bytes exactly, which still counts as
    // success.
    EXPECT_EQ(util_append_url_encoded(exact, sizeof(exact), "&&&"), 1);
    EXPECT_STREQ(exact, "%26%26%26");
}

// Both appenders refuse a missing buffer, no capacity and a buffer with no
// terminator inside its capacity; the last one is cut to a terminated text.
TEST(UtilText, AppendersRefuseBuffersWithoutRoom)
{
    int (*const appenders[])(char *, size_t, const char *) = {util_append_text, util_append_url_encoded};
    for (auto append : appenders) {
        SCOPED_TRACE(append == util_append_text ? "text" : "url");
        EXPECT_EQ(append(NULL, 8, "a"), 0);
        char none[4] = "xy";
        EXPECT_EQ(append(none, 0, "a"), 0);
        EXPECT_STREQ(none, "xy");
        char full[8];
        memset(full, 'Z', sizeof(full));
        // None of the first 5 bytes is zero, so the terminator goes into the last of them, index
        // 4. Comparing all 8 bytes as a std::string looks past that zero and shows the rest
        // untouched.
        EXPECT_EQ(append(full, 5, "a"), 0);
        EXPECT_EQ(std::string(full, 8), std::string("ZZZZ\0ZZZ", 8));
    }
}

TEST(UtilText, DupAndReadFile)
{
    EXPECT_EQ(util_dup_string(NULL), nullptr);
    char *copy = util_dup_string("grain");
    EXPECT_STREQ(copy, "grain");
    free(copy);

    char path[] = "/tmp/grovix_util_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The zero in the middle would end a C string early, so only the reported size tells how much
    // was read.
    const char bytes[5] = {'a', 0, 'b', '\n', (char)0xFF};
    ASSERT_EQ(write(fd, bytes, sizeof(bytes)), (ssize_t)sizeof(bytes));
    close(fd);
    int size = -1;
    char *data = util_read_file(path, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(memcmp(data, bytes, 5), 0);
    free(data);

    fd = open(path, O_WRONLY | O_TRUNC);
    close(fd);
    // An empty file and a failed read both hold no bytes; only the pointer tells them apart, and
    // the empty buffer still has to be freed.
    data = util_read_file(path, &size);
    ASSERT_NE(data, nullptr) << "an empty file reads as an empty buffer";
    EXPECT_EQ(size, 0);
    free(data);
    unlink(path);
    EXPECT_EQ(util_read_file("/nonexistent/grovix", &size), nullptr);
}

TEST(UtilText, RegexMatching)
{
    // Zero means a match. In basic syntax the braces and the bar are literal too; in extended
    // syntax the bar would split the pattern in two.
    EXPECT_EQ(util_match_regex("{c:123|Text}", "^{c:[0-9]*|.*}$"), 0);
    EXPECT_NE(util_match_regex("abc", "^x"), 0);
    EXPECT_EQ(util_match_regex("a+b", "a+b"), 0) << "basic syntax: + is literal";
    EXPECT_EQ(util_match_regex("abc", "a\\{"), 1) << "a pattern that does not compile";
}

TEST(UtilText, TextLists)
{
    // A null head is the empty list, so freeing and searching it must work. Each push puts its
    // entry in front, which is why the head changes and is passed by address.
    text_list *list = NULL;
    util_free_text_list(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(util_find_in_text_list(list, "a"), 0);
    ASSERT_EQ(util_push_text_list(&list, "sand"), 1);
    // NULL is a valid entry: it is found by a NULL search and must not upset the comparison with
    // "sand" stored behind it.
    ASSERT_EQ(util_push_text_list(&list, NULL), 1);
    ASSERT_EQ(util_push_text_list(&list, "water"), 1);
    EXPECT_STREQ(list->text, "water");
    EXPECT_EQ(util_find_in_text_list(list, "sand"), 1);
    EXPECT_EQ(util_find_in_text_list(list, "san"), 0);
    EXPECT_EQ(util_find_in_text_list(list, NULL), 1);
    util_free_text_list(&list);
    EXPECT_EQ(list, nullptr);
}

} // namespace
