// Test helper for the online dialogs: a window on a private Xvfb driven by
// xdotool (dialog_driver.h), both save-server hosts on the test server, a
// signed-in user, and canned answers, save files and preview images.
#ifndef GROVIX_TESTS_ONLINE_ONLINE_DIALOG_FIXTURE_H
#define GROVIX_TESTS_ONLINE_ONLINE_DIALOG_FIXTURE_H

#include <arpa/inet.h>
#include <bzlib.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>

#include <functional>

#include "../ui/dialog_driver.h"
#include "http_test_server.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/save_server.h"
#include "online/session.h"
#include "online/thumbnail_cache.h"
#include "save/bson/bson.h"
#include "save/save_encoder.h"
#include "save/save_state.h"
#include "sim/element_table.h"
#include "sim/gravity/gravity.h"
#include "sim/movement_rules.h"
#include "sim/particles.h"
#include "render/font.h"
#include "sim/sim_state.h"

typedef std::vector<uint8_t> bytes_t;

inline int online_fixture_quiet(const char *, ...)
{
    return 0;
}

inline long long online_fixture_now_us(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

// Runs a dialog while the xdotool steps play ("@W" the window, 150 ms
// apart), presses Escape wait_ms after them and gives in *ms the
// milliseconds from the key's delivery to the dialog's return (-1 when it
// ended before the key). A dialog that ignores the key is closed by quit
// events after 5 s (*forced set), so a failing test still ends.
inline int online_escape_timed(const std::string &window, std::atomic<int> &forced,
                               const std::string &steps, int wait_ms,
                               const std::function<int()> &dialog, double *ms)
{
    std::atomic<int> done(0);
    std::atomic<long long> before(0), sent(0);
    forced = 0;
    std::thread t([&]() {
        xvfb_display::sleep_ms(300);
        xvfb_run_xdotool_steps(window, steps, 150);
        xvfb_display::sleep_ms(wait_ms);
        std::string escape = "xdotool key --window " + window + " Escape >/dev/null 2>&1";
        before = online_fixture_now_us();
        if (system(escape.c_str()) != 0)
            fprintf(stderr, "xdotool failed: %s\n", escape.c_str());
        sent = online_fixture_now_us();
        for (int k = 0; k < 50 && !done; k++)
            xvfb_display::sleep_ms(100);
        while (!done) {
            forced = 1;
            SDL_Event e;
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            xvfb_display::sleep_ms(100);
        }
    });
    int r = dialog();
    long long end = online_fixture_now_us();
    done = 1;
    t.join();
    if (!before || end < before)
        *ms = -1;
    else
        *ms = end < sent ? 0 : (double)(end - sent) / 1000.0;
    EXPECT_EQ(forced, 0) << "Escape did not close the dialog";
    return r;
}

// Descriptors the process holds open: a request that was ended leaves none.
inline int online_fixture_open_descriptors(void)
{
    int n = 0;
    for (int fd = 0; fd < 1024; fd++)
        if (fcntl(fd, F_GETFD) != -1)
            n++;
    return n;
}

// A loopback port nobody listens on: connecting to it is refused.
inline int online_fixture_closed_port(void)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(a);
    int port = 0;
    if (s >= 0 && bind(s, (sockaddr *)&a, sizeof(a)) == 0 &&
        getsockname(s, (sockaddr *)&a, &size) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

struct OnlineDialog : DialogX11 {
    std::string saved_server, saved_static;

    void SetUp() override
    {
        DialogX11::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(server().port, 0);
        http_init(NULL);
        saved_server = online_server_host;
        saved_static = online_static_host;
        snprintf(online_server_host, sizeof(online_server_host), "%s", server().host().c_str());
        snprintf(online_static_host, sizeof(online_static_host), "%s", server().host().c_str());
        memset(&session, 0, sizeof(session));
        session.signed_in = 1;
        strcpy(session.user_name, "alice");
        strcpy(session.user_id, "321");
        strcpy(session.session_key, "sesskey");
        reset_current_save();
        for (int i = 0; i < thumbnail_cache_size; i++)
            if (thumbnail_ids[i])
                online_drop_thumbnail(thumbnail_ids[i]);
        grav_alloc_maps();
        sim_build_move_table();
        sim_reset();
        save_mode = 3;
        bson_print_func = online_fixture_quiet;
    }
    void TearDown() override
    {
        if (!saved_server.empty()) {
            snprintf(online_server_host, sizeof(online_server_host), "%s", saved_server.c_str());
            snprintf(online_static_host, sizeof(online_static_host), "%s", saved_static.c_str());
        }
        memset(&session, 0, sizeof(session));
        reset_current_save();
        sim_reset();
        bson_print_func = printf;
        http_shutdown();
        DialogX11::TearDown();
    }
    static void reset_current_save()
    {
        free(current_save.last_data);
        memset(&current_save, 0, sizeof(current_save));
    }
    http_test_server &server() { return http_test_server::get(); }

    // Later requests of path get this answer ("-": status alone, no body);
    // pace "delay=S" holds it S seconds, "trickle=S" sends a byte every S.
    void answer(const std::string &path, int status, const bytes_t &body,
                const std::string &pace = "")
    {
        std::string encoded;
        for (unsigned char c : body) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        std::string url = server().url("/__set__" + path + "?status=" + std::to_string(status) +
                                       "&body=" + encoded + (pace.empty() ? "" : "&" + pace));
        int s = 0;
        free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    void answer(const std::string &path, int status, const std::string &body,
                const std::string &pace = "")
    {
        answer(path, status, bytes_t(body.begin(), body.end()), pace);
    }
    // Path answers again as the server's own.
    void forget(const std::string &path)
    {
        int s = 0;
        free(http_get_with_auth(server().url("/__unset__" + path).c_str(), NULL, NULL, NULL, &s,
                                NULL));
        ASSERT_EQ(s, 200);
    }

    int escape_timed(const std::string &steps, int wait_ms, const std::function<int()> &dialog,
                     double *ms)
    {
        return online_escape_timed(window, forced, steps, wait_ms, dialog, ms);
    }
    // Later requests of path get these reply bytes as they are.
    void answer_raw(const std::string &path, const std::string &reply)
    {
        std::string encoded;
        for (unsigned char c : reply) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        int s = 0;
        free(http_get_with_auth(server().url("/__set__" + path + "?raw=" + encoded).c_str(), NULL,
                                NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    std::string last_request()
    {
        int s = 0, length = 0;
        char *body = http_get_with_auth(server().url("/__last__").c_str(), NULL, NULL, NULL, &s,
                                        &length);
        std::string text = body ? std::string(body, (size_t)length) : "";
        free(body);
        return text;
    }

    // Runs a dialog while the steps are fed; checks that it closed by itself.
    int run(const std::string &steps, const std::function<int()> &dialog)
    {
        std::atomic<int> done(0);
        std::thread t = drive(steps, &done);
        int r = dialog();
        done = 1;
        t.join();
        EXPECT_EQ(forced, 0) << "the dialog did not close by itself: " << steps;
        return r;
    }
};

// A "GVi" preview of w x h pixels of one colour.
inline bytes_t make_gvi(int w, int h, uint32_t colour)
{
    bytes_t planes((size_t)(3 * w * h));
    for (int i = 0; i < w * h; i++) {
        planes[(size_t)i] = (uint8_t)(colour >> 16);
        planes[(size_t)(w * h + i)] = (uint8_t)(colour >> 8);
        planes[(size_t)(2 * w * h + i)] = (uint8_t)colour;
    }
    bytes_t out(8 + planes.size() + 600);
    memcpy(out.data(), "GVi", 3);
    out[3] = 1;
    out[4] = (uint8_t)w;
    out[5] = (uint8_t)(w >> 8);
    out[6] = (uint8_t)h;
    out[7] = (uint8_t)(h >> 8);
    unsigned int size = (unsigned int)out.size() - 8;
    EXPECT_EQ(BZ_OK, BZ2_bzBuffToBuffCompress((char *)out.data() + 8, &size, (char *)planes.data(),
                                              (unsigned int)planes.size(), 9, 0, 0));
    out.resize(8 + size);
    return out;
}

// Puts a particle of type t at (x, y) into slot i of the live simulation.
inline void place_particle(int i, int t, int x, int y)
{
    particle *p = &parts[i];
    memset(p, 0, sizeof(*p));
    p->type = t;
    p->x = (float)x;
    p->y = (float)y;
    p->temp = 294.15f;
    particle_map[y][x] = map_word(i, t);
    if (i > last_index)
        last_index = i;
}

// 1 when a live particle of type t stands at (x, y).
inline int particle_at(int t, int x, int y)
{
    for (int i = 0; i < max_parts; i++)
        if (parts[i].type == t && (int)(parts[i].x + 0.5f) == x && (int)(parts[i].y + 0.5f) == y)
            return 1;
    return 0;
}

// A save of the whole area holding one DUST particle at (x, y); the live
// simulation is reset afterwards.
inline bytes_t make_save(int x, int y)
{
    sim_reset();
    place_particle(0, EL_DUST, x, y);
    int size = 0;
    uint8_t *data = save_build(&size, 0, 0, 612, 384, wall_map, velocity_x_map, velocity_y_map,
                               pressure_map, fan_vx_map, fan_vy_map, signs, parts, 0);
    bytes_t out;
    if (data)
        out.assign(data, data + size);
    free(data);
    sim_reset();
    return out;
}

// The picture of a text drawn on black, for comparing a region.
inline std::vector<uint32_t> text_picture(int x, int y, const char *text, int r, int g, int b,
                                          int a = 255)
{
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), x, y, text, r, g, b, a);
    return ref;
}

#endif
