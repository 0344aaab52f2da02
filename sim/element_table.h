// Element, property and function-contract definitions, and the element table.
#ifndef GROVIX_SIM_ELEMENT_TABLE_H
#define GROVIX_SIM_ELEMENT_TABLE_H

#include <stdint.h>

#include "sim/sim_state.h"

// Element ids. ORDER ELEM: element_table rows follow this order.
enum element_id {
    EL_NONE = 0,
    EL_DUST = 1,
    EL_WATR = 2,
    EL_OIL = 3,
    EL_FIRE = 4,
    EL_STNE = 5,
    EL_LAVA = 6,
    EL_GUN = 7,
    EL_NITR = 8,
    EL_CLNE = 9,
    EL_GAS = 10,
    EL_C4 = 11,
    EL_GOO = 12,
    EL_ICE = 13,
    EL_METL = 14,
    EL_SPRK = 15,
    EL_SNOW = 16,
    EL_WOOD = 17,
    EL_NEUT = 18,
    EL_PLUT = 19,
    EL_PLNT = 20,
    EL_ACID = 21,
    EL_VOID = 22,
    EL_WTRV = 23,
    EL_CNCT = 24,
    EL_DSTW = 25,
    EL_SALT = 26,
    EL_SLTW = 27,
    EL_DMND = 28,
    EL_BMTL = 29,
    EL_BRMT = 30,
    EL_PHOT = 31,
    EL_URAN = 32,
    EL_WAX = 33,
    EL_MWAX = 34,
    EL_PSCN = 35,
    EL_NSCN = 36,
    EL_LN2 = 37,
    EL_INSL = 38,
    EL_VACU = 39,
    EL_VENT = 40,
    EL_RBDM = 41,
    EL_LRBD = 42,
    EL_NTCT = 43,
    EL_SAND = 44,
    EL_GLAS = 45,
    EL_PTCT = 46,
    EL_BGLA = 47,
    EL_THDR = 48,
    EL_PLSM = 49,
    EL_ETRD = 50,
    EL_NICE = 51,
    EL_NBLE = 52,
    EL_BTRY = 53,
    EL_LCRY = 54,
    EL_STKM = 55,
    EL_SWCH = 56,
    EL_SMKE = 57,
    EL_DESL = 58,
    EL_COAL = 59,
    EL_LOXY = 60,
    EL_OXYG = 61,
    EL_INWR = 62,
    EL_YEST = 63,
    EL_DYST = 64,
    EL_THRM = 65,
    EL_GLOW = 66,
    EL_BRCK = 67,
    EL_CFLM = 68,
    EL_FIRW = 69,
    EL_FUSE = 70,
    EL_FSEP = 71,
    EL_AMTR = 72,
    EL_BCOL = 73,
    EL_PCLN = 74,
    EL_HSWC = 75,
    EL_IRON = 76,
    EL_MORT = 77,
    EL_LIFE = 78,
    EL_DLAY = 79,
    EL_CO2 = 80,
    EL_DRIC = 81,
    EL_BUBW = 82,
    EL_STOR = 83,
    EL_PVOD = 84,
    EL_CONV = 85,
    EL_CAUS = 86,
    EL_LIGH = 87,
    EL_TESC = 88,
    EL_DEST = 89,
    EL_SPNG = 90,
    EL_RIME = 91,
    EL_FOG = 92,
    EL_BCLN = 93,
    EL_LOVE = 94,
    EL_DEUT = 95,
    EL_WARP = 96,
    EL_PUMP = 97,
    EL_FWRK = 98,
    EL_PIPE = 99,
    EL_FRZZ = 100,
    EL_FRZW = 101,
    EL_GRAV = 102,
    EL_BIZR = 103,
    EL_BIZG = 104,
    EL_BIZS = 105,
    EL_INST = 106,
    EL_ISOZ = 107,
    EL_ISZS = 108,
    EL_PRTI = 109,
    EL_PRTO = 110,
    EL_PSTE = 111,
    EL_PSTS = 112,
    EL_ANAR = 113,
    EL_VINE = 114,
    EL_INVS = 115,
    EL_EQVE = 116,
    EL_SPWN2 = 117,
    EL_SPWN = 118,
    EL_SHLD = 119,
    EL_SHD2 = 120,
    EL_SHD3 = 121,
    EL_SHD4 = 122,
    EL_LOLZ = 123,
    EL_WIFI = 124,
    EL_FILT = 125,
    EL_ARAY = 126,
    EL_BRAY = 127,
    EL_STK2 = 128,
    EL_BOMB = 129,
    EL_C5 = 130,
    EL_SING = 131,
    EL_QRTZ = 132,
    EL_PQRT = 133,
    EL_EMP = 134,
    EL_BREL = 135,
    EL_ELEC = 136,
    EL_ACEL = 137,
    EL_DCEL = 138,
    EL_TNT = 139,
    EL_IGNC = 140,
    EL_BOYL = 141,
    EL_GEL = 142,
    EL_TRON = 143,
    EL_TTAN = 144,
    EL_EXOT = 145,
    EL_BRAN = 146,
    EL_EMBR = 147,
    EL_HYGN = 148,
    EL_SOAP = 149,
    EL_BHOL = 150,
    EL_WHOL = 151,
    EL_MERC = 152,
    EL_PBCN = 153,
    EL_GPMP = 154,
    EL_CLST = 155,
    EL_WIRE = 156,
    EL_GBMB = 157,
    EL_FIGH = 158,
    EL_FRAY = 159,
    EL_RPEL = 160,
    EL_PPIP = 161,
    EL_DTEC = 162,
    EL_DMG = 163,
    EL_TSNS = 164,
    EL_BALL = 165,
    EL_ANIM = 166,
    EL_INDI = 167,
    EL_OTWR = 168,
    EL_PPTI = 169,
    EL_PPTO = 170,
    EL_VIRS = 171,
    EL_VRSS = 172,
    EL_VRSG = 173,
    EL_CURE = 174,
    EL_ACTV = 175,
    EL_PINV = 176,
    EL_RAZR = 177,
    EL_COND = 178,
    EL_PWHT = 179,
    EL_EXPL = 180,
    element_count = 181,
};

// Property bits of element_props.properties.
enum {
    prop_powder = 0x1,
    prop_liquid = 0x2,
    prop_solid = 0x4,
    prop_gas = 0x8,
    prop_energy = 0x10,
    prop_conducts = 0x20,
    prop_neut_penetrate = 0x80,
    prop_neut_absorb = 0x100,
    prop_neut_pass = 0x200,
    prop_deadly = 0x400,
    prop_hot_glow = 0x800,
    prop_life_like = 0x1000,
    prop_radioactive = 0x2000,
    prop_life_dec = 0x4000,
    prop_life_kill = 0x8000,
    prop_life_kill_dec = 0x10000,
    prop_indestructible = 0x20000,
    prop_clone = 0x40000,
    prop_breakable_clone = 0x80000,
    prop_powered = 0x100000,
    prop_ember_safe = 0x200000,
    prop_no_ambient_heat = 0x400000,
    prop_moving_solid = 0x800000,
};

// Element behaviour: nonzero stops the particle's update for this frame.
typedef int (*update_func_t)(int i, int x, int y, int empty_neighbours, int unlike_neighbours);
// Element look: writes the renderer's outputs; 1 = depends on the element alone (cacheable).
typedef int (*graphics_func_t)(particle *p, int nx, int ny, int *pixel_mode, int *cola,
                               int *colr, int *colg, int *colb, int *firea, int *firer,
                               int *fireg, int *fireb);

// The element record (104 bytes on the 32-bit build). Scripts read and write
// every field by these names.
struct element_props {
    const char *name;        // 3..5 upper-case characters, "" for id 0
    uint32_t colour;         // 0xRRGGBB
    float advection;         // share of the cell's air velocity added per frame
    float airdrag;           // share of the velocity given back to the air
    float airloss;           // factor on the cell's air velocity
    float loss;              // factor on the particle's velocity
    float collision;         // factor on the velocity after a blocked move
    float gravity;           // acceleration per frame, negative rises
    float diffusion;         // random jitter amplitude
    float hotair;            // pressure added to the 2 x 2 cells around
    int32_t falldown;        // 0 static, 1 powder, 2 liquid
    int32_t flammable;
    int32_t explosive;
    int32_t meltable;
    int32_t hardness;
    int32_t menu;
    int32_t enabled;
    int32_t weight;
    int32_t menusection;
    float heat;              // kelvin given to a new particle
    uint8_t hconduct;        // 0 = no heat exchange
    const char *description;
    uint8_t state;           // 0 none, 1 solid, 2 liquid, 3 gas
    uint32_t properties;
    update_func_t update_func;
    graphics_func_t graphics_func;
};
static_assert(sizeof(element_props) == 104, "the element record is 104 bytes on the 32-bit build");

extern element_props element_table[element_count];
// Taken at start-up before anything edits the table; the element reset copies it back.
extern element_props element_table_copy[element_count];

// The columns the particle pass reads for every particle and neighbour,
// packed beside the table: a few cache lines instead of a 104-byte row per
// lookup. elem_sync_compact copies them from element_table; the frame calls
// it before its pass, and whatever edits the table calls it at once after
// (a script may edit it from inside the pass). The pass reads these; code
// outside it reads the table.
extern uint32_t elem_properties[element_count];
extern uint8_t elem_hconducts[element_count];
void elem_sync_compact(void);

// 1 when t is an element id 0..180.
inline int elem_valid(int t) { return t >= 0 && t < element_count; }
inline int elem_has(int t, uint32_t bits) { return elem_valid(t) && (element_table[t].properties & bits) != 0; }

#endif
