// ANIM, the animated liquid crystal: while playing (life 10, switched as a
// powered element) it steps through the colours of its frames buffer, one
// frame every temp - 273.15 frames, and keeps its playing neighbours in step.
//
// Fields: ctype the last frame in use, tmp2 the current frame, tmp the
// frames left until the next one (negative: stopped). ctype and tmp2 come
// from saves, scripts and neighbours and are never trusted as indexes: the
// animation wraps at the end of the particle's own buffer when ctype points
// past it.
#include "elements/electricity.h"

#include <stdint.h>

#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

enum { anim_playing = 10 };

// The last frame the animation shows: ctype, or the end of the buffer.
static int anim_last_frame(const particle *p)
{
    int length = sim_frames_length(p->frames);
    return p->ctype < length ? p->ctype : length - 1;
}

// Frames between two frames: temp - 273.15 truncated, in double so that the
// float just below 275.15 gives 1. A temperature a script made not a number
// stops the animation.
static int anim_delay(float temp)
{
    double d = temp - 273.15;
    if (!(d > -1e9))
        return -1;
    return d > 1e9 ? 1000000000 : (int)d;
}

// Playing: idle neighbours start in step with this one, and a neighbour
// being switched off switches this one off.
static void anim_sync_neighbours(int i, int x, int y, int t0, int f0)
{
    particle *p = &parts[i];
    for (int nx = x - 1; nx <= x + 1; nx++)
        for (int ny = y - 1; ny <= y + 1; ny++) {
            int32_t w = elec_neighbour(x, y, nx, ny);
            int j = map_index(w);
            if (map_elem(w) != EL_ANIM)
                continue;
            particle *m = &parts[j];
            if (m->life >= 1 && m->life <= 9) {
                p->life = 9;
                p->tmp = m->tmp;
                p->tmp2 = m->tmp2;
            } else if (m->life == 0) {
                m->life = anim_playing;
                // One not yet updated this frame gets the state this one entered with.
                m->tmp = j > i ? t0 : p->tmp;
                m->tmp2 = j > i ? f0 : p->tmp2;
            }
        }
}

int anim_update(int i, int x, int y, int, int)
{
    particle *p = &parts[i];
    if (!p->frames || sim_frames_length(p->frames) < 1) {
        sim_kill_particle(i);
        return 1;
    }
    int t0 = p->tmp, f0 = p->tmp2;
    if (p->tmp >= 0) {
        if (p->life == anim_playing)
            p->tmp--;
        if (p->tmp == 0) {
            p->tmp2 = f0 == INT32_MAX ? 0 : f0 + 1;
            p->tmp = anim_delay(p->temp);
        }
    }
    if (p->tmp2 > anim_last_frame(p) || p->tmp2 < 0)
        p->tmp2 = 0;
    p->dcolour = (uint32_t)p->frames[p->tmp2];
    if (p->life != anim_playing)
        return 0;
    anim_sync_neighbours(i, x, y, t0, f0);
    return 0;
}
