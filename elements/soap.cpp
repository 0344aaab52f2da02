// SOAP: pressure makes it join a bubble; bubble particles link into chains
// and rings (next in tmp, previous in tmp2, ctype bits 0x2 and 0x4) held
// together by springs, merge the rings they touch and pop on walls and on
// anything but gas, glass and soap. Every SOAP washes decoration colour off
// its neighbours.
//
// Links can disagree (one particle named as the previous partner by several
// after a multiple link, stale indexes after a pop or a removal, any value
// a script writes), so a link is followed only after soap_next_partner or
// soap_prev_partner has found it sound; a broken link is dropped.
#include "elements/absorbent.h"

#include "sim/element_table.h"
#include "sim/particles.h"

enum {
    soap_bubble = 0x1,
    soap_has_next = 0x2,
    soap_has_prev = 0x4,
    soap_ring = soap_bubble | soap_has_next | soap_has_prev,
    soap_grace = 10,
};

static const float soap_join_pressure = 0.5f;

static int soap_live(int j)
{
    return j >= 0 && j < max_parts && parts[j].type == EL_SOAP;
}

int soap_next_partner(int i)
{
    particle *p = &parts[i];
    if (!(p->ctype & soap_has_next))
        return -1;
    int n = p->tmp;
    if (soap_live(n) && (parts[n].ctype & soap_has_prev) && parts[n].tmp2 == i)
        return n;
    p->ctype &= ~soap_has_next;
    return -1;
}

int soap_prev_partner(int i)
{
    particle *p = &parts[i];
    if (!(p->ctype & soap_has_prev))
        return -1;
    int n = p->tmp2;
    if (soap_live(n) && (parts[n].ctype & soap_has_next) && parts[n].tmp == i)
        return n;
    p->ctype &= ~soap_has_prev;
    return -1;
}

void soap_link(int a, int b)
{
    particle *pa = &parts[a], *pb = &parts[b];
    if (pb->ctype & soap_has_prev) {
        if (pb->ctype & soap_has_next)
            return;
        pb->tmp = a;
        pb->ctype |= soap_has_next;
        pa->tmp2 = b;
        pa->ctype |= soap_has_prev;
    } else {
        pb->tmp2 = a;
        pb->ctype |= soap_has_prev;
        pa->tmp = b;
        pa->ctype |= soap_has_next;
    }
}

// Decoration fades by 15 percent a frame off everything but soap around.
static void soap_wash(int x, int y)
{
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
                continue;
            int32_t w = particle_map[y + ry][x + rx];
            if (!w || map_elem(w) == EL_SOAP)
                continue;
            particle *n = &parts[map_index(w)];
            uint32_t c = n->dcolour, faded = 0;
            for (int shift = 0; shift < 32; shift += 8)
                faded |= (uint32_t)(int)((float)((c >> shift) & 0xFF) * 0.85f) << shift;
            n->dcolour = faded;
        }
}

static void soap_free_update(int i, int x, int y)
{
    particle *p = &parts[i];
    float pressure = pressure_map[y / cell_size][x / cell_size];
    if (pressure > soap_join_pressure || pressure < -soap_join_pressure) {
        p->ctype = soap_bubble;
        p->life = soap_grace;
    }
    // Soap clings to oil: both take the average velocity.
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
                continue;
            int32_t w = particle_map[y + ry][x + rx];
            if (map_elem(w) != EL_OIL)
                continue;
            particle *o = &parts[map_index(w)];
            p->vy = (p->vy - 0.1f) * 0.5f;
            p->vx *= 0.5f;
            float ax = (p->vx + o->vx) * 0.5f, ay = (p->vy + o->vy) * 0.5f;
            p->vx = o->vx = ax;
            p->vy = o->vy = ay;
        }
}

// After the grace period: a chain end lets go of its partner, a lone
// bubble particle leaves the bubble and a ring of two breaks.
static void soap_unravel(int i)
{
    particle *p = &parts[i];
    int links = p->ctype & (soap_has_next | soap_has_prev);
    if (links == 0) {
        p->ctype = 0;
    } else if (links != (soap_has_next | soap_has_prev)) {
        int partner = (links & soap_has_next) ? soap_next_partner(i) : soap_prev_partner(i);
        if (partner >= 0)
            sim_unlink_soap(partner);
        p->ctype = 0;
    } else {
        int n = soap_next_partner(i);
        if (n >= 0 && (parts[n].ctype & links) == links && parts[n].tmp == i)
            sim_unlink_soap(i);
    }
}

// Links this particle in front of every unlinked bubble particle around.
static void soap_link_around(int i, int x, int y)
{
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            if ((rx == 0 && ry == 0) || !absorb_in_scan(x + rx, y + ry))
                continue;
            int32_t w = particle_map[y + ry][x + rx];
            int j = map_index(w);
            if (!w || parts[j].type != EL_SOAP)
                continue;
            if ((parts[j].ctype & soap_bubble) && !(parts[j].ctype & soap_has_prev))
                soap_link(i, j);
        }
}

// A SOAP neighbour j joins this particle's ring: a loose bubble particle is
// inserted after it, a member of another ring (or a far part of its own) is
// spliced in by exchanging next links.
static void soap_merge(int i, int j)
{
    particle *p = &parts[i], *q = &parts[j];
    if (q->ctype == soap_bubble) {
        int o = soap_next_partner(i);
        if (o < 0)
            return;
        p->tmp = j;
        q->ctype = soap_ring;
        parts[o].tmp2 = j;
        q->tmp2 = i;
        q->tmp = o;
    }
    if (q->ctype != soap_ring)
        return;
    if (((p->ctype & soap_has_next) && p->tmp == j) || ((p->ctype & soap_has_prev) && p->tmp2 == j))
        return;
    int o = soap_next_partner(i);
    int k = soap_prev_partner(j);
    if (o < 0 || k < 0)
        return;
    parts[o].tmp2 = k;
    q->tmp2 = i;
    parts[k].tmp = o;
    p->tmp = j;
}

static void soap_contacts(int i, int x, int y)
{
    int cold = !(parts[i].temp > 0.0f);
    for (int rx = -2; rx <= 2; rx++)
        for (int ry = -2; ry <= 2; ry++) {
            int nx = x + rx, ny = y + ry;
            if ((rx == 0 && ry == 0) || !absorb_in_scan(nx, ny))
                continue;
            int32_t m = particle_map[ny][nx];
            int wall = wall_map[ny / cell_size][nx / cell_size];
            if (!m && !wall)
                continue;
            int tn = map_elem(m);
            if (cold) {
                if (tn == EL_SOAP)
                    soap_merge(i, map_index(m));
                continue;
            }
            if (wall) {
                sim_unlink_soap(i);
            } else if (tn == EL_SOAP) {
                soap_merge(i, map_index(m));
            } else if (!elem_has(tn, prop_gas) && tn != EL_GLAS) {
                sim_unlink_soap(i);
            }
        }
}

// Rest distance 3 to the next partner, 9 between that partner and the one
// two further on, which keeps a ring round.
static void soap_springs(int i)
{
    int n = soap_next_partner(i);
    if (n < 0)
        return;
    particle *p = &parts[i], *pn = &parts[n];
    float dx = p->x - pn->x, dy = p->y - pn->y;
    float d2 = dx * dx + dy * dy;
    float s = 9.0f / (d2 + 9.0f) - 0.5f;
    p->vx += dx * s;
    p->vy += dy * s;
    pn->vx -= dx * s;
    pn->vy -= dy * s;
    const int chained = soap_bubble | soap_has_next;
    if ((pn->ctype & chained) != chained)
        return;
    int m = soap_next_partner(n);
    if (m < 0 || (parts[m].ctype & chained) != chained)
        return;
    int o = soap_next_partner(m);
    if (o < 0)
        return;
    particle *po = &parts[o];
    dx = po->x - pn->x;
    dy = po->y - pn->y;
    d2 = dx * dx + dy * dy;
    float s2 = 81.0f / (d2 + 81.0f) - 0.5f;
    pn->vx -= 0.5f * dx * s2;
    pn->vy -= 0.5f * dy * s2;
    po->vx += 0.5f * dx * s2;
    po->vy += 0.5f * dy * s2;
}

static void soap_bubble_update(int i, int x, int y)
{
    particle *p = &parts[i];
    if (p->temp > 0.0f) {
        if (p->life <= 0)
            soap_unravel(i);
        p->vy = (p->vy - 0.1f) * 0.5f;
        p->vx *= 0.5f;
    }
    if (!(p->ctype & soap_has_next))
        soap_link_around(i, x, y);
    else if (p->life <= 0)
        soap_contacts(i, x, y);
    soap_springs(i);
}

int soap_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (parts[i].ctype & soap_bubble)
        soap_bubble_update(i, x, y);
    else
        soap_free_update(i, x, y);
    soap_wash(x, y);
    return 0;
}
