// Test helper for the online dialogs: a window on a private Xvfb driven by
// xdotool (dialog_driver.h), both save-server hosts on the test server, a
// signed-in user, and canned answers, save files and preview images.
#ifndef GROVIX_TESTS_ONLINE_ONLINE_DIALOG_FIXTURE_H
#define GROVIX_TESTS_ONLINE_ONLINE_DIALOG_FIXTURE_H

#include <bzlib.h>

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

static int online_fixture_quiet(const char *, ...)
{
    return 0;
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

    // Later requests of path get this answer ("-": status alone, no body).
    void answer(const std::string &path, int status, const bytes_t &body)
    {
        std::string encoded;
        for (unsigned char c : body) {
            char hex[4];
            snprintf(hex, sizeof(hex), "%%%02X", c);
            encoded += hex;
        }
        std::string url = server().url("/__set__" + path + "?status=" + std::to_string(status) +
                                       "&body=" + encoded);
        int s = 0;
        free(http_get_with_auth(url.c_str(), NULL, NULL, NULL, &s, NULL));
        ASSERT_EQ(s, 200);
    }
    void answer(const std::string &path, int status, const std::string &body)
    {
        answer(path, status, bytes_t(body.begin(), body.end()));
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
