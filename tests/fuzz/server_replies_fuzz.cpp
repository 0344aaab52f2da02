// libFuzzer target: the save server's reply texts as the program reads them.
// The first byte picks the reader and, in its high bits, a parameter; the
// rest is the reply body. The start-up checks get theirs as a whole HTTP
// reply through the client, polled by the start-up step as the frame loop
// polls it.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "app/startup_requests.h"
#include "online/http_client.h"
#include "online/login_dialog.h"
#include "online/save_server.h"
#include "online/save_view.h"
#include "online/server_replies.h"
#include "online/session.h"
#include "tests/fuzz/fuzz_common.h"
#include "ui/dialogs.h"

static void fuzz_sign_in(void)
{
    memset(&session, 0, sizeof(session));
    strcpy(session.user_name, "fuzz");
    strcpy(session.user_id, "12");
    strcpy(session.session_key, "key12");
    session.signed_in = 1;
}

// Every session text ends inside its field, whatever the reply held.
static void fuzz_check_session(void)
{
    const char *fields[] = {session.user_name, session.user_id, session.password_digest,
                            session.session_key};
    for (const char *f : fields)
        if (!memchr(f, 0, session_field_size)) {
            fprintf(stderr, "a session field is not terminated\n");
            abort();
        }
}

static void fuzz_save_info(char *text, int param)
{
    static save_info info;
    online_parse_save_info(text, &info);
    if (param & 1) {
        // A second text over the first frees and replaces its fields.
        online_parse_save_info(text, &info);
    }
    online_free_save_info(&info);
}

static void fuzz_search_results(char *text, int with_scores)
{
    int rows = online_parse_search_results(text, with_scores);
    if (rows < 0 || rows > search_row_limit + 1 || search_row_count > search_row_limit ||
        search_tag_count < 0 || search_tag_count > search_tag_limit ||
        !memchr(search_motd, 0, sizeof(search_motd))) {
        fprintf(stderr, "search results out of bounds\n");
        abort();
    }
    online_clear_search_results();
}

static void fuzz_links(const char *text)
{
    static link_line line;
    memset(&line, 0, sizeof(line));
    online_parse_motd_links(text, &line);
    if (line.link_count < 0 || line.link_count > link_limit)
        abort();
    for (int i = 0; i < line.link_count; i++)
        if (line.starts[i] < 0 || line.ends[i] < line.starts[i] || line.ends[i] > link_line_size)
            abort();
    char type, address[link_text_size], shown[link_text_size];
    for (const char *p = text; *p; p++)
        online_split_link_token(p, &type, address, shown);
}

// Two pages of the same list: the second counts on from the first.
static void fuzz_comments(const char *text, int param)
{
    static save_info info;
    static const int starts[4] = {0, 20, 90, 99};
    online_read_comment_page(&info, 0, text);
    online_read_comment_page(&info, starts[param & 3], text);
    if (info.comment_count < 0 || info.comment_count > save_info_comment_limit)
        abort();
    online_free_save_info(&info);
}

static void fuzz_small_replies(const char *text, int param)
{
    int status = param & 1 ? 500 : 200;
    fuzz_sign_in();
    online_read_login_reply(status, text);
    fuzz_check_session();
    online_read_action_reply(status, text, param & 2);
    char id[16] = "";
    const char *message = NULL;
    int code = 0;
    online_read_upload_reply(status, text, id, sizeof(id), &message, &code);
    if (!memchr(id, 0, sizeof(id)))
        abort();
}

// One start-up check answered with status 200 and the body.
static void fuzz_startup_check(const uint8_t *body, size_t size, int session_check)
{
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
    reply.append((const char *)body, size);
    fuzz_http_feed feed = {-1, (const uint8_t *)reply.data(), reply.size(), 0, reply.size(), 0};
    fuzz_sign_in();
    http_request *req = fuzz_http_start(NULL, 0, &feed);
    http_request **slot = session_check ? &session_request : &version_request;
    *slot = req;
    for (long polls = 0; *slot; polls++) {
        fuzz_http_drain(&feed);
        fuzz_http_send_piece(&feed);
        app_poll_startup_requests();
        if (polls > 1000000) {
            fprintf(stderr, "the start-up check never ended\n");
            abort();
        }
    }
    fuzz_check_session();
    fuzz_http_close_feed(&feed);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The session check rewrites the preferences in the working directory.
    fuzz_enter_scratch_dir();
    ui_dialogs_unattended = 1;
    http_init(NULL);
    fuzz_quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    int reader = data[0] % 7, param = data[0] / 7;
    char *text = (char *)malloc(size);
    memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;
    switch (reader) {
    case 0: fuzz_save_info(text, param); break;
    case 1: fuzz_search_results(text, param & 1); break;
    case 2: fuzz_links(text); break;
    case 3: fuzz_comments(text, param); break;
    case 4: fuzz_small_replies(text, param); break;
    case 5: fuzz_startup_check(data + 1, size - 1, 1); break;
    case 6: fuzz_startup_check(data + 1, size - 1, 0); break;
    }
    free(text);
    return 0;
}
