// The picture fingerprint: seeded scenes stepped a fixed number of frames
// and drawn with the default modes (particles, then the fire layer, twice,
// so the layer's spread is drawn over again) must give exactly the frame
// and fire maps they gave when the values were committed.
#include <gtest/gtest.h>

#include <string.h>

#include "../sim/fingerprint_scenes.h"
#include "../sim/installed_functions.h"
#include "app/app_state.h"
#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/particle_renderer.h"
#include "render/render_modes.h"
#include "render/render_state.h"
#include "ui/ui_state.h"

namespace {

struct expected_picture {
    const char *scene;
    uint64_t sse, sse2;
};

const expected_picture expected[] = {
    {"full mix", 0xf92cf36862b2c5c0ull, 0xb373671ba09d64f1ull},
    {"half powders", 0x33e9136a5cbdaa3bull, 0x33e9136a5cbdaa3bull},
    {"fire", 0x925814deaceadb88ull, 0x925814deaceadb88ull},
    {"circuit", 0x33a75163c76e5154ull, 0x33a75163c76e5154ull},
};
static_assert(sizeof(expected) / sizeof(expected[0]) == fingerprint_scene_count, "one value per scene");

uint64_t draw_and_hash(void)
{
    fingerprint_hash f;
    memset(video_buffer, 0, sizeof video_buffer);
    for (int n = 0; n < 2; n++) {
        render_particles(video_buffer);
        render_fire(video_buffer);
    }
    f.add(video_buffer, sizeof video_buffer);
    f.add(fire_maps, sizeof fire_maps);
    return f.h;
}

TEST(RenderFingerprint, EverySceneDrawsItsCommittedPicture)
{
    installed_functions saved;
    saved.install();
    render_init_mode_lists();
    render_init_fire_alpha(1.0f);
    render_alloc_graphics_cache();
    render_init_fire_gradients();
    display_mode = 0;
    color_mode = 0;
    find_mode = 0;
    decorations_shown = 1;
    // No portal links: those are drawn in debug mode under the mouse.
    debug_mode = 0;
    mouse_sim_x = mouse_sim_y = -100;
    for (int k = 0; k < fingerprint_scene_count; k++) {
        const fingerprint_scene &s = fingerprint_scenes[k];
        fingerprint_run(s);
        memset(fire_maps, 0, sizeof fire_maps);
        render_clear_graphics_cache();
#if defined(GROVIX_ISA_sse)
        uint64_t want = expected[k].sse;
#else
        uint64_t want = expected[k].sse2;
#endif
        uint64_t got = draw_and_hash();
        EXPECT_EQ(got, want) << s.name << ": 0x" << std::hex << got;
    }
    saved.restore();
}

} // namespace
