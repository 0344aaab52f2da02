// EMP: a spark within two pixels fires a pulse over the whole simulation.
// Every sparked or switching electronic part may melt, break into BREL or
// NTCT, and shakes the metals, switches, emitters, WIFI and delays around
// it; other sparks shake only what is not metal or WIFI.
#include "elements/ray_devices.h"

#include "base/util.h"
#include "base/util_random.h"
#include "elements/side_tables.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/sim_state.h"

static void emp_heat(particle *p, float amount)
{
    sim_put_temp(p, util_clamp_float(p->temp + amount, 0, 9999));
}

static int emp_is_breakable(const particle *p)
{
    switch (p->type) {
    case EL_SPRK:
        switch (p->ctype) {
        case EL_PSCN:
        case EL_NSCN:
        case EL_PTCT:
        case EL_NTCT:
        case EL_INST:
        case EL_SWCH:
            return 1;
        default:
            return 0;
        }
    case EL_SWCH:
        return p->life != 0 && p->life != 10;
    case EL_WIRE:
        return p->ctype > 0;
    default:
        return 0;
    }
}

// Replaces particle j at (x, y) with a fresh BREL, 1000 K hotter.
static void emp_break_in_place(int j, int x, int y)
{
    int b = sim_create_particle(j, x, y, EL_BREL);
    if (b >= 0)
        emp_heat(&parts[b], 1000);
}

// The 5 x 5 square around a struck part; strong for breakable parts.
static void emp_shake_surroundings(int px, int py, int strong)
{
    for (int nx = px - 2; nx <= px + 2; nx++)
        for (int ny = py - 2; ny <= py + 2; ny++) {
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            int t = map_elem(w);
            if (!t)
                continue;
            int j = map_index(w);
            particle *m = &parts[j];
            if (strong && (t == EL_METL || t == EL_BMTL)) {
                if (util_rand() % 280 == 0)
                    emp_heat(m, 3000);
                if (t == EL_METL) {
                    if (util_rand() % 300 == 0)
                        sim_change_type(j, nx, ny, EL_BMTL);
                } else if (util_rand() % 160 == 0) {
                    emp_heat(m, 1000);
                }
            }
            if (strong && t == EL_WIFI) {
                if ((util_rand() & 7) == 0)
                    sim_put_temp(m, (float)(util_rand() % 9999));
                if ((util_rand() & 15) == 0)
                    emp_break_in_place(j, nx, ny);
            }
            if (t == EL_SWCH) {
                if (util_rand() % 100 == 0)
                    sim_change_type(j, nx, ny, EL_BREL);
                if (util_rand() % 100 == 0)
                    emp_heat(m, 2000);
            }
            if (t == EL_ARAY && util_rand() % 60 == 0)
                emp_break_in_place(j, nx, ny);
            if (t == EL_DLAY && util_rand() % 70 == 0)
                sim_put_temp(m, 273.15f + (float)(util_rand() % 256));
        }
}

static int emp_spark_nearby(int x, int y)
{
    for (int nx = x - 2; nx <= x + 2; nx++)
        for (int ny = y - 2; ny <= y + 2; ny++) {
            if (!sim_in_grid(nx, ny))
                continue;
            int32_t w = particle_map[ny][nx];
            if (map_elem(w) != EL_SPRK)
                continue;
            int life = parts[map_index(w)].life;
            if (life >= 1 && life <= 3)
                return 1;
        }
    return 0;
}

static void emp_pulse(void)
{
    for (int k = 0; k <= last_index; k++) {
        particle *p = &parts[k];
        if (p->type != EL_SPRK && p->type != EL_SWCH && p->type != EL_WIRE)
            continue;
        int px = sim_round(p->x), py = sim_round(p->y);
        if (!sim_in_grid(px, py))
            continue;
        if (!emp_is_breakable(p)) {
            if (p->type == EL_SPRK)
                emp_shake_surroundings(px, py, 0);
            continue;
        }
        if (element_table[p->type].hconduct != 0 && util_rand() % 100 == 0)
            emp_heat(p, 3000);
        // Retype only a part that stands on its pixel in the map: a stale
        // position would write the map where another particle lies.
        int here = particle_map[py][px] != 0 && map_index(particle_map[py][px]) == k;
        if (util_rand() % 80 == 0) {
            if (here)
                sim_change_type(k, px, py, EL_BREL);
        } else if (util_rand() % 120 == 0) {
            if (here)
                sim_change_type(k, px, py, EL_NTCT);
        }
        emp_shake_surroundings(px, py, 1);
    }
}

int emp_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    particle *p = &parts[i];
    if (p->life != 0 || !emp_spark_nearby(x, y))
        return 0;
    p->life = 220;
    emp_flash = emp_flash + 3 > 40 ? 40 : emp_flash + 3;
    emp_pulse();
    return 0;
}
