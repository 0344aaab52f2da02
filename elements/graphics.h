// Element graphics functions and the colour tables they read.
//
// Every function has the graphics_func_t form (sim/element_table.h): on
// entry pixel_mode is PIX_FLAT, cola 255, colr/colg/colb the element colour
// and firea 0. Result 1: the look depends on the element alone (cached by
// the renderer); 0: called for every particle. FILT, PLNT and WOOD also
// write their particle each time it is drawn.
#ifndef GROVIX_ELEMENTS_GRAPHICS_H
#define GROVIX_ELEMENTS_GRAPHICS_H

#include <stdint.h>

#include "sim/sim_state.h"

// graphics_tables.cpp

// Cold-flame ramp, black through blue to pale cyan.
extern const uint8_t cflm_gradient[200][3];

// One row of the rule table declared below. The struct holds pointers to its two texts and not the
// characters, so copying a row shares the same strings. It has no constructor, so a braced
// initialiser fills the fields by position: changing their order here means changing every such
// row with them. Because name and description have the same type, exchanging the two in a row
// still compiles and only shows up as wrong text. The array bound of 24 is part of the
// declaration, so adding a rule means changing it both here and at the definition.
struct life_rule_entry {
    const char *name;
    // Red sits in bits 16..23, green in 8..15 and blue in 0..7, and the top byte is unused. For
    // example 0x20A0FF splits into red 0x20 = 32, green 0xA0 = 160 and blue 0xFF = 255. Shift
    // first and then mask with 0xFF to get the int channels that the graphics functions work in.
    uint32_t colour;        // 0xRRGGBB
    // The number is stored in the row itself, so code holding only a pointer to an entry can tell
    // which rule it is without working out its place in the array. The rows are kept in rule
    // order, so a new one has to go in at the place its number calls for and not simply at the
    // end.
    int rule;
    // An initialiser that stops before this field leaves it a null pointer, not an empty string.
    const char *description;
};
// The 24 Life rules in rule order.
extern const life_rule_entry life_rule_list[24];

// Colour of a 30-bit wavelength word: set bits of bands 18..29, 9..20 and
// 0..11 give red, green and blue, scaled by 624 / (r + g + b + 1).
void spectrum_colour(int32_t wavelengths, int *r, int *g, int *b);

// graphics.cpp
int acel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// All these declarations share one parameter list because the functions are used through a single
// pointer type, so a parameter can't be added to one alone. In C++ a definition whose parameters
// differ is a separate overload: it compiles, and the mismatch surfaces only as an unresolved
// symbol when this declaration is used. The last nine parameters are all int pointers, so
// exchanging two of them gives no compile error; note that cola and firea each come before their
// red, green and blue.
int dcel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// The pointers carry values in as well as out: a function that leaves colr, colg and colb alone
// keeps the element colour, and one that adds to them shades it. The entry state gives a value for
// firea but none for firer, fireg and fireb, so a function that raises firea should set those
// three too.
int bomb_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// The result has to agree with what the body reads. If a function uses the particle's fields or nx
// and ny to choose the look but gives 1, the look worked out for one particle is cached and reused
// for the others of that element. Giving 0 is correct in either case and costs a call per
// particle.
int dmg_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb);
int expl_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int dest_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int dtec_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int firw_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int gbmb_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int elec_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int neut_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int thdr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int sprk_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int smke_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int swch_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int actv_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int stor_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int brck_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int wire_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int clst_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int bubw_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int spng_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int gel_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pcln_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pbcn_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int hswc_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pvod_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pump_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pwht_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int gpmp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int dlay_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int lava_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int emp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                 int *colb, int *firea, int *firer, int *fireg, int *fireb);
int acid_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int deut_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int invs_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int pinv_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int warp_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int wifi_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int phot_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int fire_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int plsm_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int cflm_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int glow_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int embr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int exot_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int life_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int grav_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int bizr_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// Since this writes through p, drawing changes simulation state, and the number of writes follows
// how often the particle is drawn and not how many simulation steps have run. It also has to give
// 0: with a cached result it would no longer be called for each particle, and the writes would
// stop.
int filt_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int bray_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int lcry_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// The particle write makes caching unsuitable here as well, even where the colours come out the
// same for two particles.
int plnt_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// As with FILT and PLNT, a second draw of the same particle is a second write, so an extra
// rendering pass is not free of side effects.
int wood_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
// The shared signature makes p non-const, so the compiler won't stop a write here. COAL is not
// among the elements listed as writing their particle, so the body should treat *p as read-only;
// if that changes, the list at the top has to change too.
int coal_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);
int qrtz_graphics(particle *p, int nx, int ny, int *pixel_mode, int *cola, int *colr, int *colg,
                  int *colb, int *firea, int *firer, int *fireg, int *fireb);

#endif
