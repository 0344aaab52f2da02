// The thumbnail cache: copies in and out, the least recently used victim,
// and ages kept distinct in order of use.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "online/thumbnail_cache.h"

namespace {

class ThumbnailCacheTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (int i = 0; i < thumbnail_cache_size; i++)
            if (thumbnail_ids[i])
                online_drop_thumbnail(thumbnail_ids[i]);
    }
    static void store(const std::string &key)
    {
        online_store_thumbnail(key.c_str(), (const uint8_t *)key.data(), (int)key.size());
    }
    // The bytes cached for key ("" when none); finding makes it the most recent.
    static std::string find(const std::string &key)
    {
        uint8_t *data = NULL;
        int size = -1;
        if (!online_find_thumbnail(key.c_str(), &data, &size))
            return "";
        std::string s((const char *)data, (size_t)size);
        free(data);
        return s;
    }
    // Occupied keys from the most to the least recently used; also checks
    // that the ages are exactly 0 .. n - 1.
    static std::vector<std::string> by_age()
    {
        std::vector<std::pair<int, std::string>> entries;
        for (int i = 0; i < thumbnail_cache_size; i++)
            if (thumbnail_ids[i])
                entries.push_back({thumbnail_ages[i], thumbnail_ids[i]});
        std::sort(entries.begin(), entries.end());
        std::vector<std::string> keys;
        for (size_t i = 0; i < entries.size(); i++) {
            EXPECT_EQ(entries[i].first, (int)i);
            keys.push_back(entries[i].second);
        }
        return keys;
    }
};

TEST_F(ThumbnailCacheTest, FullCacheForgetsTheLeastRecentlyUsed)
{
    for (int i = 0; i < 256; i++)
        store("k" + std::to_string(i));
    store("k256");
    EXPECT_EQ(find("k0"), "");
    EXPECT_EQ(find("k1"), "k1");
    EXPECT_EQ(by_age().size(), 256u);

    // k1 was just found, so k2 is now the oldest.
    store("k257");
    EXPECT_EQ(find("k2"), "");
    EXPECT_EQ(find("k1"), "k1");
    EXPECT_EQ(find("k3"), "k3");
    EXPECT_EQ(by_age().size(), 256u);
}

TEST_F(ThumbnailCacheTest, StoringAKeyAgainReplacesItsBytesInOneSlot)
{
    store("a");
    store("b");
    online_store_thumbnail("a", (const uint8_t *)"new bytes", 9);
    EXPECT_EQ(find("a"), "new bytes");
    EXPECT_EQ(by_age(), (std::vector<std::string>{"a", "b"}));
    // A failed download is kept as four zero bytes.
    const uint8_t zeros[4] = {0, 0, 0, 0};
    online_store_thumbnail("failed", zeros, 4);
    EXPECT_EQ(find("failed"), std::string(4, '\0'));
}

TEST_F(ThumbnailCacheTest, DropKeepsTheOrderOfTheOthers)
{
    for (const char *k : {"a", "b", "c", "d"})
        store(k);
    online_drop_thumbnail("unknown");
    EXPECT_EQ(by_age(), (std::vector<std::string>{"d", "c", "b", "a"}));
    online_drop_thumbnail("c");
    EXPECT_EQ(by_age(), (std::vector<std::string>{"d", "b", "a"}));
    store("c");
    EXPECT_EQ(by_age(), (std::vector<std::string>{"c", "d", "b", "a"}));
    uint8_t *data = (uint8_t *)1;
    int size = 77;
    EXPECT_EQ(online_find_thumbnail("c_2020", &data, &size), 0);
    EXPECT_EQ(data, (uint8_t *)1); // outputs untouched
    EXPECT_EQ(size, 77);
}

} // namespace
