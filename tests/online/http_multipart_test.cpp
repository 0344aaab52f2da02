// Multipart form posts: the boundary grown from the data, and the exact
// request the test server receives.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "http_test_server.h"
#include "online/http_client.h"
#include "save/save_state.h"

namespace {

// The 62 characters in rising ASCII order. The expected boundaries rest on this order: among
// equally rare characters the first one here wins, so '0' goes before '1'.
const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Runs http_make_boundary over the values and returns its text, with its return code in made. The
// vectors hold pointers into the caller's strings, so values must stay unchanged until the call is
// done.
std::string boundary_of(const std::vector<std::string> &values, int *made)
{
    std::vector<const char *> data;
    std::vector<int> lengths;
    for (const std::string &v : values) {
        data.push_back(v.data());
        lengths.push_back((int)v.size());
    }
    char out[32];
    *made = http_make_boundary(out, data.data(), lengths.data(), (int)values.size());
    // The conversion to std::string copies the text before out goes out of scope.
    return out;
}

TEST(HttpMultipartTest, BoundaryIsTheLeastUsedCharactersUntilUnused)
{
    // Traced for the alphabet plus "0": '0' counts 2 and the others 1, so '1' is picked first. "1"
    // occurs, followed only by '2', so the first unused follower is '0', and "10" is nowhere in
    // the data. In the last case, a count that stopped at the zero byte would miss the '0' and
    // give "0".
    struct {
        std::vector<std::string> values;
        const char *boundary;
    } cases[] = {
        {{"!!", "-- ..."}, "0"},
        {{"0"}, "1"},
        {{"0", "0"}, "1"},                     // occurrences never span two values
        {{alphabet}, "00"},                    // every count 1: '0'; nothing follows "0" but '1'
        {{alphabet + "0"}, "10"},              // '0' twice, so '1'; a trailing match has no follower
        {{std::string("a\0b", 3) + "0"}, "1"}, // binary bytes are data like any other
    };
    for (const auto &c : cases) {
        int made = 0;
        EXPECT_EQ(boundary_of(c.values, &made), c.boundary);
        EXPECT_EQ(made, 1);
    }
}

TEST(HttpMultipartTest, BoundaryNeverOccursInRichData)
{
    std::string rich;
    // 7 and 62 share no factor, so each full run of 62 steps visits every character once, and i /
    // 62 shifts the next run.
    for (int i = 0; i < 2000; i++)
        rich += alphabet[(i * 7 + i / 62) % 62];
    rich += alphabet + alphabet;
    int made = 0;
    std::string b = boundary_of({rich, alphabet}, &made);
    EXPECT_EQ(made, 1);
    // Every single character occurs in rich, so a boundary of one character cannot do.
    EXPECT_GE(b.size(), 2u);
    EXPECT_EQ(rich.find(b), std::string::npos);
    EXPECT_EQ(alphabet.find(b), std::string::npos);
    // The same data must give the same boundary again.
    EXPECT_EQ(boundary_of({rich, alphabet}, &made), b);
}

class HttpMultipartPostTest : public testing::Test {
protected:
    void SetUp() override
    {
        http_init(NULL);
        save_mode = 3;
        // The first get() starts the server; port 0 means that it did not start or did not report
        // its port.
        ASSERT_NE(http_test_server::get().port, 0);
    }
    std::string echo_url() { return http_test_server::get().url("/echo"); }
    std::string host() { return http_test_server::get().host(); }
};

TEST_F(HttpMultipartPostTest, FieldsAndFilesAreSentAsTheForm)
{
    // The zero byte shows that the given length counts, and the line break that values go out
    // unescaped.
    const std::string data("\0\1A\r\n", 5);
    // The part after the colon becomes the file name of the field, and NULL ends the list.
    const char *names[] = {"Name", "Data:save.bin", NULL};
    const char *values[] = {"My save", data.data()};
    const int lengths[] = {7, 5};
    int status = 0, length = 0;
    char *reply = http_post_multipart(echo_url().c_str(), names, values, lengths, "1234", NULL,
                                      "key", &status, &length);
    ASSERT_TRUE(reply);
    std::string body = "--0\r\nContent-transfer-encoding: binary\r\n"
                       "content-disposition: form-data; name=\"Name\"\r\n\r\nMy save\r\n"
                       "--0\r\nContent-transfer-encoding: binary\r\n"
                       "content-disposition: form-data; name=\"Data\"; filename=\"save.bin\"\r\n\r\n" +
                       data + "\r\n--0--\r\n";
    std::string expected = "POST /echo HTTP/1.1\r\nHost: " + host() +
                           "\r\nConnection: close\r\nX-Auth-User-Id: 1234\r\n"
                           "X-Auth-Session-Key: key\r\n"
                           "Content-type: multipart/form-data, boundary=0\r\n"
                           "Content-Length: " + std::to_string(body.size()) +
                           "\r\nX-Grovix-Version: G83B0\r\n\r\n" + body;
    EXPECT_EQ(status, 200);
    // The echoed body holds a zero byte, so the comparison needs the returned length.
    EXPECT_EQ(std::string(reply, (size_t)length), expected);
    free(reply);
}

TEST_F(HttpMultipartPostTest, WithoutLengthsValuesEndAtTheirZero)
{
    const char *names[] = {"ID", NULL};
    const char *values[] = {"12"};
    int status = 0, length = 0;
    char *reply = http_post_multipart(echo_url().c_str(), names, values, NULL, NULL, NULL, NULL,
                                      &status, &length);
    ASSERT_TRUE(reply);
    std::string text(reply, (size_t)length);
    EXPECT_NE(text.find("Content-type: multipart/form-data, boundary=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("name=\"ID\"\r\n\r\n12\r\n--0--\r\n"), std::string::npos);
    // With all three authentication arguments NULL, no authentication header may appear.
    EXPECT_EQ(text.find("X-Auth"), std::string::npos);
    free(reply);
}

TEST_F(HttpMultipartPostTest, NoFieldsIsAGetWithTheAuthenticationOnly)
{
    int status = 0, length = 0;
    char *reply = http_post_multipart(echo_url().c_str(), NULL, NULL, NULL, "alice",
                                      "2ab96390c7dbe3439de74d0c9b0b1767", NULL, &status, &length);
    ASSERT_TRUE(reply);
    // The digest passed in is not sent as it is; only the hash header is.
    EXPECT_EQ(std::string(reply, (size_t)length),
              "GET /echo HTTP/1.1\r\nHost: " + host() +
                  "\r\nX-Auth-Hash: 95679a38fb118cbeb42f64fe7bffc523\r\nX-Auth-User: alice\r\n"
                  "Connection: close\r\nX-Grovix-Version: G83B0\r\n\r\n");
    free(reply);
}

TEST_F(HttpMultipartPostTest, FailuresGiveTheClientStatus)
{
    const char *names[] = {"ID", NULL};
    const char *values[] = {"1"};
    // The 7 shows that a failed call itself sets the length to 0.
    int status = 0, length = 7;
    EXPECT_EQ(http_post_multipart("https://secure.example/x", names, values, NULL, NULL, NULL,
                                  NULL, &status, &length),
              nullptr);
    EXPECT_EQ(status, 601);
    EXPECT_EQ(length, 0);
    // A user name that would split the request is never sent.
    EXPECT_EQ(http_post_multipart(echo_url().c_str(), names, values, NULL, "x\r\nY: z", NULL,
                                  "key", &status, &length),
              nullptr);
    EXPECT_EQ(status, 600);
}

} // namespace
