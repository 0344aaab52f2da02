// The HTTP client against the test server on 127.0.0.1: request bytes,
// reply framing, caps on what a reply can make the client hold, keep-alive,
// failures and their client codes, and polls that never wait.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "http_test_server.h"
#include "online/http_client.h"
#include "save/save_state.h"

namespace {

// Microseconds on the monotonic clock, so a change of the wall clock cannot bend a measured time.
// 2 s and 500000 ns give 2000500.0; differences between two calls are what count, not the value
// itself.
double now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// What poll_to_end learned about one finished request. The body is a copy, so the outcome stays
// valid after the client's buffer is freed.
struct outcome {
    int status = 0;
    // Tells a NULL body from an empty one, since body is "" in both cases.
    bool has_body = false;
    std::string body;
    double longest_poll_us = 0;
    int polls = 0;
    int slow_polls = 0; // over a millisecond
};

// Every poll returns within a millisecond. A shared machine may preempt one
// now and then, so one slow poll in a thousand is let pass; a poll that
// waited for the server would take its whole delay (two seconds or more).
void expect_never_waits(const outcome &o, const char *what)
{
    // The division is on integers: fewer than 1000 polls allow one slow poll, and a two-second
    // reply polled some 10000 times allows 11.
    EXPECT_LE(o.slow_polls, 1 + o.polls / 1000) << what;
    // The count alone would let a single two-second wait pass as the one permitted slow poll; this
    // 50 ms cap on the longest poll catches it.
    EXPECT_LT(o.longest_poll_us, 50000.0) << what;
}

// Polls req to the end, timing every poll, then finishes it.
outcome poll_to_end(http_request *req)
{
    outcome o;
    for (;;) {
        // The two clock readings enclose just the poll, so the sleep at the end of the loop is not
        // charged to the client.
        double t0 = now_us();
        int done = http_poll_request(req);
        double spent = now_us() - t0;
        if (spent > o.longest_poll_us)
            o.longest_poll_us = spent;
        o.polls++;
        if (spent > 1000.0)
            o.slow_polls++;
        if (done)
            break;
        // Gives the processor away between polls and bounds their rate to about 5000 a second, the
        // rate on which the allowance for slow polls rests.
        usleep(200);
    }
    // Starts at -1 so that the check for 0 below proves the client wrote a length even when it
    // returned no body.
    int length = -1;
    // The request is already done here, so finishing just collects the result. The caller owns the
    // returned buffer and must free it; it is copied by length, so a zero byte inside the body
    // survives.
    char *body = http_finish_request(req, &o.status, &length);
    o.has_body = body != NULL;
    if (body)
        o.body.assign(body, (size_t)length);
    else
        EXPECT_EQ(length, 0);
    free(body);
    return o;
}

// A one-shot request without keep-alive: NULL as body sends a GET, a text sends a POST. The record
// is not touched again after poll_to_end has finished it.
outcome fetch(const std::string &url, const char *body = NULL)
{
    return poll_to_end(http_start_simple_request(url.c_str(), body, 0));
}

// Counts the open descriptors below 1024: fcntl fails on a number that is not open. Tests compare
// a count from before a request with one from after it, so nothing else may open or close a
// descriptor in between.
int open_descriptors(void)
{
    int n = 0;
    for (int fd = 0; fd < 1024; fd++)
        if (fcntl(fd, F_GETFD) != -1)
            n++;
    return n;
}

// The wait hook of the tests: asks to cancel once cancel_after_us passed.
double hook_started_us, hook_cancel_after_us;
int hook_calls;
// The hook takes no arguments, so its start time, delay and call count live in globals that a test
// must set before it installs the hook. A nonzero result asks for the cancel: with a delay of
// 300000, the first call 300 ms or more after the start gives 1.
int hook_cancel_late(void)
{
    hook_calls++;
    return now_us() - hook_started_us >= hook_cancel_after_us;
}

// Brings the client and the globals it reads to a known state before each test, and gives access
// to the test server.
class HttpClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // NULL means no proxy. Repeating this for each test also brings the client back up should
        // an earlier test have left it shut down.
        http_init(NULL);
        // The mode shows in the X-Grovix-Version header (3 gives G83B0), and the byte-for-byte
        // test leaves another value behind.
        save_mode = 3;
        // A fatal failure in SetUp keeps the test body from running, so a missing server gives
        // this message and not a string of failed requests.
        ASSERT_NE(server().port, 0) << "the test server did not start";
    }
    http_test_server &server() { return http_test_server::get(); }
    // Later requests of path get body, one byte every trickle seconds.
    void answer_trickled(const std::string &path, const std::string &body, double trickle)
    {
        // The answer is set up by a request through the same client. The body goes into the query
        // unencoded, so it must hold no blank, line break or '&'; the callers pass runs of 'x'.
        outcome o = fetch(server().url("/__set__" + path + "?status=200&body=" + body +
                                       "&trickle=" + std::to_string(trickle)));
        ASSERT_EQ(o.status, 200);
    }
};

TEST_F(HttpClientTest, UrlsWithoutAHostFailAtOnce)
{
    // Other schemes, an empty or absent host, and blanks or line breaks, which would otherwise end
    // the request line early and let the URL add header lines of its own.
    const char *urls[] = {"https://example.org/x", "ftp://host/file", "http:///path", "",
                          "/only/a/path", "http://host/a b", "http://host/x\r\nX-Evil: 1"};
    for (const char *url : urls) {
        http_request *req = http_start_simple_request(url, NULL, 0);
        // Checked before the first poll: such a URL is refused by the start itself, with no name
        // lookup and no socket.
        EXPECT_EQ(req->state, http_state_done) << url;
        int status = 0;
        free(http_finish_request(req, &status, NULL));
        EXPECT_EQ(status, 601) << url;
    }
}

TEST_F(HttpClientTest, UrlSplitsIntoHostAndPath)
{
    // Port 1 refuses at once, so finishing costs nothing.
    struct {
        // The scheme may be left out, a missing path becomes "/", the port stays part of the host
        // text, and the query stays part of the path.
        const char *url, *host, *path;
    } cases[] = {
        {"127.0.0.1:1/x", "127.0.0.1:1", "/x"},
        {"http://127.0.0.1:1", "127.0.0.1:1", "/"},
        {"http://127.0.0.1:1/a/b?c=d", "127.0.0.1:1", "/a/b?c=d"},
    };
    for (const auto &c : cases) {
        http_request *req = http_start_simple_request(c.url, NULL, 0);
        EXPECT_STREQ(req->host, c.host);
        EXPECT_STREQ(req->path, c.path);
        // Starting does not connect; the record waits in its first state until it is polled or
        // finished. The strings are therefore checked here, before the finish.
        EXPECT_EQ(req->state, http_state_resolve);
        int status = 0;
        // Finishing a request that was not polled to its end drives it there itself, blocking; the
        // refused connection then gives 600.
        free(http_finish_request(req, &status, NULL));
        EXPECT_EQ(status, 600);
    }
}

TEST_F(HttpClientTest, StatusTexts)
{
    // The codes sit on both sides of the gaps in the table, such as 207 and 208 or 307 and 308, so
    // that a lookup off by one shows. 600 to 605 are the client's own codes.
    struct {
        int code;
        const char *text;
    } cases[] = {
        {100, "Continue"}, {200, "OK"}, {207, "Multi-Status"}, {208, "Unknown Status Code"},
        {307, "Temporary Redirect"}, {308, "Unknown Status Code"}, {418, "I'm a teapot"},
        {421, "Unknown Status Code"}, {450, "Blocked by Windows Parental Controls"},
        {503, "Service Unavailable"}, {508, "Unknown Status Code"}, {510, "Not Extended"},
        {600, "Internal Client Error"}, {601, "Unsupported Protocol"},
        {602, "Server Not Found"}, {603, "Malformed Response"},
        {604, "Network Not Available"}, {605, "Request Timed Out"},
        {606, "Unknown Status Code"}, {-1, "Unknown Status Code"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(http_get_status_text(c.code), c.text) << c.code;
}

TEST_F(HttpClientTest, GetAndPostAreSentByteForByte)
{
    const std::string host = server().host();
    // The server's /echo returns the request as it arrived, so the reply body is compared with the
    // exact bytes sent. Header order is part of the check: Connection comes after the added header
    // in a GET and before it in a POST, and keep-alive leaves it out.
    struct {
        int mode;
        const char *body;
        int keep_alive;
        std::string expected;
    } cases[] = {
        {3, NULL, 0,
         "GET /echo HTTP/1.1\r\nHost: " + host +
             "\r\nX-Test: one\r\nConnection: close\r\nX-Grovix-Version: G83B0\r\n\r\n"},
        {4, NULL, 1,
         "GET /echo HTTP/1.1\r\nHost: " + host + "\r\nX-Test: one\r\nX-Grovix-Version: G80B0\r\n\r\n"},
        {5, "a=1&b", 0,
         "POST /echo HTTP/1.1\r\nHost: " + host +
             "\r\nConnection: close\r\nX-Test: one\r\nContent-Length: 5\r\n"
             "X-Grovix-Version: G83S0\r\n\r\na=1&b"},
        {-1, "xy", 1,
         "POST /echo HTTP/1.1\r\nHost: " + host +
             "\r\nX-Test: one\r\nContent-Length: 2\r\nX-Grovix-Version: G83S0\r\n\r\nxy"},
    };
    for (const auto &c : cases) {
        save_mode = c.mode;
        http_request *req =
            http_start_request(NULL, server().url("/echo").c_str(), c.body, 0, c.keep_alive);
        // Headers are added between the start and the first poll, before the request is sent; 1
        // means the header was accepted.
        EXPECT_EQ(http_add_header(req, "X-Test", "one"), 1);
        outcome o = poll_to_end(req);
        // A kept record outlives its finish and must be closed by its owner; one started without
        // keep-alive is not closed here.
        if (c.keep_alive)
            http_close_request(req);
        EXPECT_EQ(o.status, 200);
        EXPECT_EQ(o.body, c.expected);
    }
}

TEST_F(HttpClientTest, RepliesEndAsTheirFramingSays)
{
    // A failure does not always drop the body: /closemid ends with 600 yet hands over the ten
    // bytes that came. A reply with no framing keeps its status 200 but yields no body, and sizes
    // or lines beyond the caps become 603.
    struct {
        const char *path;
        int status;
        bool has_body;
        const char *body;
    } cases[] = {
        {"/length", 200, true, "hello"}, // ends at the fifth byte; the server keeps the line open
        {"/chunked", 200, true, "Wikipediaabcdefghijklmnopqrstuvwxyz"},
        {"/continue", 200, true, "ok"},
        {"/unframed", 200, false, ""},
        {"/status/503", 503, true, "status 503"},
        {"/nostatus", 603, false, ""},
        {"/closemid", 600, true, "0123456789"},
        {"/huge-length", 603, false, ""},
        {"/huge-chunk", 603, false, ""},
        {"/huge-line", 603, false, ""},
    };
    for (const auto &c : cases) {
        outcome o = fetch(server().url(c.path));
        EXPECT_EQ(o.status, c.status) << c.path;
        EXPECT_EQ(o.has_body, c.has_body) << c.path;
        EXPECT_EQ(o.body, c.body) << c.path;
        expect_never_waits(o, c.path);
    }
}

// The test server's address that sends these reply bytes as they are and
// then closes the connection.
std::string raw_reply_url(http_test_server &server, const std::string &bytes)
{
    std::string encoded;
    // Encoding each byte lets blanks, line breaks and '&' travel in a URL; a carriage return
    // becomes %0D. The loop variable is unsigned because a negative char would print as FFFFFFE9
    // rather than E9 and be cut to the wrong digits.
    for (unsigned char c : bytes) {
        char hex[4];
        snprintf(hex, sizeof(hex), "%%%02X", c);
        encoded += hex;
    }
    return server.url("/raw?r=" + encoded);
}

TEST_F(HttpClientTest, NumbersWithoutDigitsOrWithMoreAreMalformed)
{
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    // Signs and prefixes that common number parsers such as strtol can accept must be refused
    // here. A bad size after a good chunk still gives 603, but the "Wiki" already decoded stays in
    // the body. In the valid chunked case 1A is 26, so 26 letters and then 5 bytes make up the
    // body.
    struct {
        std::string reply;
        int status;
        const char *body;
    } cases[] = {
        {ok + "Content-Length: -5\r\n\r\nhello", 603, ""},
        {ok + "Content-Length: +5\r\n\r\nhello", 603, ""},
        {ok + "Content-Length: \r\n\r\nhello", 603, ""},
        {ok + "Content-Length: 5x\r\n\r\nhello", 603, ""},
        {ok + "Content-Length: 0x5\r\n\r\nhello", 603, ""},
        {ok + "Content-Length: 5 5\r\n\r\nhello", 603, ""},
        {chunked + "-5\r\nhello\r\n0\r\n\r\n", 603, ""},
        {chunked + "zz\r\nhello\r\n0\r\n\r\n", 603, ""},
        {chunked + "\r\nhello\r\n0\r\n\r\n", 603, ""},
        {chunked + "4\r\nWiki\r\nzz\r\n0\r\n\r\n", 603, "Wiki"},
        {chunked + "4\r\nWiki\r\n;ext\r\n0\r\n\r\n", 603, "Wiki"},
        {"HTTP/1.1 abc OK\r\nContent-Length: 2\r\n\r\nok", 603, ""},
        {"HTTP/1.1 -200 OK\r\nContent-Length: 2\r\n\r\nok", 603, ""},
        {"HTTP/1.1 200OK\r\nContent-Length: 2\r\n\r\nok", 603, ""},
        // Blanks around the digits, upper-case hexadecimal, an extension and
        // a status line without a reason still read.
        {ok + "Content-Length:  5 \r\n\r\nhello", 200, "hello"},
        {chunked + "1A \r\nabcdefghijklmnopqrstuvwxyz\r\n5;x=1\r\nhello\r\n0\r\n\r\n", 200,
         "abcdefghijklmnopqrstuvwxyzhello"},
        {"HTTP/1.1 404\r\nContent-Length: 2\r\n\r\nno", 404, "no"},
    };
    for (const auto &c : cases) {
        outcome o = fetch(raw_reply_url(server(), c.reply));
        EXPECT_EQ(o.status, c.status) << c.reply;
        EXPECT_EQ(o.body, c.body) << c.reply;
    }
}

TEST_F(HttpClientTest, InterimRepliesHaveNoBody)
{
    const std::string final_reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    // Were the interim length of 5 honoured, the client would take "HTTP/" from the final status
    // line as a body and fail on the rest. In the last case a length carried over from the interim
    // reply would show as a body "ok", where none is expected.
    struct {
        std::string reply;
        int status;
        bool has_body;
        const char *body;
    } cases[] = {
        // The interim length must not swallow the final status line.
        {"HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\n" + final_reply, 200, true, "ok"},
        {"HTTP/1.1 102 Processing\r\n\r\nHTTP/1.1 103 Early Hints\r\n"
         "Transfer-Encoding: chunked\r\n\r\n" + final_reply,
         200, true, "ok"},
        // Nor does it frame the final reply, which has no framing of its own.
        {"HTTP/1.1 100 Continue\r\nContent-Length: 2\r\n\r\nHTTP/1.1 200 OK\r\n\r\nok", 200,
         false, ""},
    };
    for (const auto &c : cases) {
        outcome o = fetch(raw_reply_url(server(), c.reply));
        EXPECT_EQ(o.status, c.status) << c.reply;
        EXPECT_EQ(o.has_body, c.has_body) << c.reply;
        EXPECT_EQ(o.body, c.body) << c.reply;
    }
}

TEST_F(HttpClientTest, ProgressCountsTheBody)
{
    http_request *req = http_start_request(NULL, server().url("/length").c_str(), NULL, 0, 1);
    while (!http_poll_request(req))
        usleep(200);
    // Progress is read once the request is done but before it is finished or closed, while the
    // record still holds its counts. The -1 values show that both were written.
    int total = -1, received = -1;
    http_get_progress(req, &total, &received);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(received, 5);
    http_close_request(req);
}

TEST_F(HttpClientTest, PollsNeverWaitForASlowServer)
{
    double t0 = now_us();
    outcome o = fetch(server().url("/slow"));
    // Proves that the server really held its reply back; without the delay the check on poll times
    // would show nothing.
    EXPECT_GT(now_us() - t0, 1.5e6);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, "late");
    expect_never_waits(o, "");
}

// Restarts the caller's record in place, with keep-alive, and blocks until the reply is in. The
// caller keeps the record and must close it.
std::string fetch_on(http_request *req, const std::string &url, int *status)
{
    http_start_request(req, url.c_str(), NULL, 0, 1);
    int length = 0;
    char *body = http_finish_request(req, status, &length);
    std::string text = body ? std::string(body, (size_t)length) : "";
    free(body);
    return text;
}

TEST_F(HttpClientTest, KeptRecordReusesItsConnectionForTheSameHost)
{
    int status = 0;
    // The body of /connection tells connections apart: the same text twice means the same
    // connection carried both requests.
    http_request *req = http_start_request(NULL, server().url("/connection").c_str(), NULL, 0, 1);
    int length = 0;
    char *body = http_finish_request(req, &status, &length);
    ASSERT_TRUE(body);
    std::string first(body);
    free(body);
    // After a clean reply the kept record stands ready to compose the next request, skipping
    // lookup and connect.
    EXPECT_EQ(req->state, http_state_compose);
    EXPECT_EQ(fetch_on(req, server().url("/connection"), &status), first);
    EXPECT_EQ(status, 200);
    // Another host string (the same server, written short) needs a new
    // connection; it is numeric, so no name is looked up.
    std::string other = "http://127.1:" + std::to_string(server().port) + "/connection";
    std::string third = fetch_on(req, other, &status);
    EXPECT_EQ(status, 200);
    // Hosts are compared as text, so the short spelling of the same address does not reuse the
    // connection.
    EXPECT_NE(third, first);
    http_close_request(req);
}

TEST_F(HttpClientTest, FailedOrUnframedReplyDropsTheKeptConnection)
{
    // Each first reply leaves the connection unusable: bytes of a refused
    // reply still waiting, a cut body, or a body with no framing.
    const char *breakers[] = {"/huge-length", "/nostatus", "/closemid", "/unframed"};
    for (const char *path : breakers) {
        int status = 0;
        http_request *req =
            http_start_request(NULL, server().url("/connection").c_str(), NULL, 0, 1);
        free(http_finish_request(req, &status, NULL));
        std::string before = fetch_on(req, server().url("/connection"), &status);
        fetch_on(req, server().url(path), &status);
        // The connection is dropped when the reply ends, not at the next start: the record is back
        // at its first state with no socket. Otherwise leftover bytes would be read as the start
        // of the next reply.
        EXPECT_EQ(req->state, http_state_resolve) << path;
        EXPECT_EQ(req->socket, -1) << path;
        std::string after = fetch_on(req, server().url("/connection"), &status);
        EXPECT_EQ(status, 200) << path;
        EXPECT_NE(after, before) << path;
        // An empty or failed body would also differ from the earlier one, so the text must be a
        // positive number as well.
        EXPECT_GT(atoi(after.c_str()), 0) << path;
        http_close_request(req);
    }
}

TEST_F(HttpClientTest, HeaderValueWithLineBreakFailsTheRequestUnsent)
{
    http_request *req = http_start_simple_request(server().url("/echo").c_str(), NULL, 0);
    // Returns 0 and marks the whole request as failed. Had it been sent, /echo would have answered
    // 200 with a body; the 600 without one shows that it was not.
    EXPECT_EQ(http_add_header(req, "X-Name", "evil\r\nX-Injected: 1"), 0);
    outcome o = poll_to_end(req);
    EXPECT_EQ(o.status, 600);
    EXPECT_FALSE(o.has_body);
}

TEST_F(HttpClientTest, RefusedConnectionGivesInternalClientError)
{
    // Binding with port 0 lets the system pick a free port; getsockname reads it back, in network
    // byte order, before the socket is closed.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, (sockaddr *)&a, sizeof(a)), 0);
    socklen_t size = sizeof(a);
    getsockname(s, (sockaddr *)&a, &size);
    close(s); // nothing listens on the port now
    outcome o = fetch("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x");
    EXPECT_EQ(o.status, 600);
    EXPECT_STREQ(http_get_status_text(o.status), "Internal Client Error");
    expect_never_waits(o, "");
    // The code stays; what the system said comes with it.
    EXPECT_EQ(http_last_system_error, ECONNREFUSED);
    EXPECT_STREQ(http_get_failure_text(o.status, http_last_system_error),
                 "Internal Client Error: Connection refused");
    // The system's text is joined to 600 above but not to a timeout, even when an error number is
    // passed.
    EXPECT_STREQ(http_get_failure_text(605, ECONNREFUSED), "Request Timed Out");
    EXPECT_EQ(fetch(server().url("/length")).status, 200);
    // A successful request clears the stored error, so an old cause cannot be attached to a later
    // failure.
    EXPECT_EQ(http_last_system_error, 0);
}

TEST_F(HttpClientTest, AfterShutdownRequestsEndAtOnce)
{
    http_shutdown();
    http_request *req = http_start_simple_request(server().url("/length").c_str(), NULL, 0);
    // With the client shut down the start ends the request itself, without waiting for a poll.
    EXPECT_EQ(req->state, http_state_done);
    int status = 0;
    EXPECT_EQ(http_finish_request(req, &status, NULL), nullptr);
    EXPECT_EQ(status, 604);
    EXPECT_STREQ(http_get_status_text(status), "Network Not Available");
    http_init(NULL);
}

TEST_F(HttpClientTest, SilentServerTimesOut)
{
    double t0 = now_us();
    outcome o = fetch(server().url("/silent"));
    EXPECT_EQ(o.status, 605);
    // The limit on silence must not strike before 15 seconds, so this test takes at least that
    // long.
    EXPECT_GT(now_us() - t0, 15e6);
    expect_never_waits(o, "");
}

TEST_F(HttpClientTest, RestartingABusyRecordEndsTheProgram)
{
    // The block runs in a child process, since the client exits with code 1 on this misuse. The
    // loop first polls the record out of its initial state, which makes it busy when it is started
    // again.
    EXPECT_EXIT(
        {
            http_request *req = http_start_simple_request(server().url("/slow").c_str(), NULL, 0);
            while (req->state == http_state_resolve)
                http_poll_request(req);
            http_start_request(req, server().url("/slow").c_str(), NULL, 0, 0);
        },
        testing::ExitedWithCode(1), "HTTP: unclean request restart state.");
}

// Runs body in a child process (whose proxy and network settings do not
// reach the other tests) and gives its exit status; 77 means "skip".
template <class F> int in_child(F body, bool private_network)
{
    // Empties the output buffers before the fork, so that the child does not inherit a copy of
    // pending text.
    fflush(NULL);
    pid_t pid = fork();
    if (pid == 0) {
        // A network namespace of its own has no route anywhere, so name
        // lookups fail at once and nothing leaves the machine.
        if (private_network && unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(77);
        // Leaves without the exit handlers and static destructors, which belong to the parent test
        // program.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 128, distinct from the 0, 1, 2 and 77 that the bodies here
    // use.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST_F(HttpClientTest, UnresolvableHostAndProxy)
{
    // Failed expectations in the child would not reach the parent's results, so the body reports
    // by exit code: 1 when the plain lookup went wrong, 2 when the proxy lookup did. An unknown
    // host gives 602, an unknown proxy 604.
    int r = in_child(
        []() {
            http_init(NULL);
            outcome o = fetch("http://unresolvable.grovix.example/x");
            if (o.status != 602 || o.slow_polls > 1 + o.polls / 1000)
                return 1;
            http_init("unresolvable-proxy.grovix.example:3128");
            o = fetch("http://save.grovix.example/x");
            return o.status == 604 ? 0 : 2;
        },
        true);
    if (r == 77)
        GTEST_SKIP() << "no private network namespace here";
    EXPECT_EQ(r, 0);
}

TEST_F(HttpClientTest, ProxyGetsTheWholeUrlAndTheHostHeader)
{
    std::string proxy = server().host();
    // The test server plays the proxy, so the host names in the URLs need no lookup. The child
    // shares the parent's network, because a namespace of its own would have a separate loopback
    // without the server.
    int r = in_child(
        [proxy]() {
            http_init(proxy.c_str());
            outcome o = fetch("http://save.grovix.example/echo?ID=7");
            std::string expected = "GET http://save.grovix.example/echo?ID=7 HTTP/1.1\r\n"
                                   "Host: save.grovix.example\r\nConnection: close\r\n";
            // Compares just the start of the echoed request; the headers after Connection are left
            // open.
            if (o.status != 200 || o.body.compare(0, expected.size(), expected) != 0)
                return 1;
            // A second proxy is ignored: the first one stays in use.
            http_init("127.0.0.1:1");
            // Port 1 would refuse the connection, so a 200 shows that the request still went
            // through the first proxy.
            o = fetch("http://static.grovix.example/echo");
            return o.status == 200 ? 0 : 2;
        },
        false);
    EXPECT_EQ(r, 0);
}

// Bytes trickling in keep the inactivity rule quiet; the whole-request
// bound still ends the request.
TEST_F(HttpClientTest, TricklingServerIsBoundedByTheRequestLimit)
{
    // 100 bytes at half a second each take about 50 seconds, far beyond the two-second limit set
    // below, while the gaps stay well under the limit on silence.
    answer_trickled("/trickle-bound", std::string(100, 'x'), 0.5);
    int kept = http_request_time_limit;
    http_request_time_limit = 2;
    double t0 = now_us();
    outcome o = fetch(server().url("/trickle-bound"));
    double spent = now_us() - t0;
    // Put back before the checks, as the limit is a global shared with the other tests.
    http_request_time_limit = kept;
    EXPECT_EQ(o.status, 605);
    EXPECT_FALSE(o.has_body);
    EXPECT_GT(spent, 2e6);
    EXPECT_LT(spent, 4.5e6);
    expect_never_waits(o, "");
}

// The hook of a blocking finish is asked about once a frame; when it asks
// to cancel, the request ends there with 606, its socket closed, and a kept
// record carries the next request.
TEST_F(HttpClientTest, WaitHookCancelsABlockingFinish)
{
    answer_trickled("/trickle-hook", std::string(100, 'x'), 1);
    for (const char *path : {"/silent", "/trickle-hook"}) {
        SCOPED_TRACE(path);
        // Taken before the request opens its socket, so that an equal count after the cancel shows
        // the socket is gone, though the record itself is kept.
        int open = open_descriptors();
        http_request *req = http_start_request(NULL, server().url(path).c_str(), NULL, 0, 1);
        hook_calls = 0;
        hook_started_us = now_us();
        hook_cancel_after_us = 300000;
        http_wait_hook old = http_set_wait_hook(hook_cancel_late);
        int status = 0, length = -1;
        char *body = http_finish_request(req, &status, &length);
        double spent = now_us() - hook_started_us;
        // Setting a hook returns the one it replaces: this restores the old hook and proves that
        // the test's own was still installed.
        EXPECT_EQ(http_set_wait_hook(old), hook_cancel_late);
        EXPECT_EQ(status, http_status_cancelled);
        EXPECT_EQ(body, nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_LT(spent, 300000 + 100000);
        EXPECT_GE(hook_calls, 5);
        // At a frame of 15 ms, 300 ms hold 20 calls; two more are allowed for the edges. The lower
        // bound of 5 leaves room for a slow machine.
        EXPECT_LE(hook_calls, 300 / 15 + 2) << "asked about once a frame";
        EXPECT_EQ(open_descriptors(), open) << "the socket was closed";
        // A cancelled record counts as clean: it can be started again at once, on a new
        // connection.
        req = http_start_request(req, server().url("/length").c_str(), NULL, 0, 1);
        body = http_finish_request(req, &status, &length);
        EXPECT_EQ(status, 200);
        EXPECT_EQ(std::string(body ? body : ""), "hello");
        free(body);
        http_close_request(req);
    }
    // A hook that lets the request go on changes nothing.
    hook_cancel_after_us = 1e12;
    http_wait_hook old = http_set_wait_hook(hook_cancel_late);
    outcome o = fetch(server().url("/slow"));
    http_set_wait_hook(old);
    EXPECT_EQ(o.status, 200);
    EXPECT_EQ(o.body, "late");
}

TEST_F(HttpClientTest, CancelEndsARunningRequestAtOnce)
{
    int open = open_descriptors();
    http_request *req = http_start_request(NULL, server().url("/silent").c_str(), NULL, 0, 1);
    // The bound of 2000 polls keeps a request that gets stuck from hanging the test; the assertion
    // after the loop then stops it before the cancel.
    for (int k = 0; k < 2000 && req->state != http_state_receiving; k++) {
        EXPECT_EQ(http_poll_request(req), 0);
        usleep(200);
    }
    ASSERT_EQ(req->state, http_state_receiving);
    EXPECT_EQ(open_descriptors(), open + 1);
    double t0 = now_us();
    // Cancelling also ends the use of the record: it is neither finished nor closed afterwards,
    // even though it was started with keep-alive.
    http_cancel_request(req);
    EXPECT_LT(now_us() - t0, 5000.0);
    EXPECT_EQ(open_descriptors(), open);
}

} // namespace
