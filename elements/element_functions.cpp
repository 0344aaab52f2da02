// The element-to-function table: the update_func and graphics_func columns
// of element_table, kept here so that the property table stays plain data.
//
// Columns: the element name (checked against element_table by the tests),
// its update function and its graphics function. Elements that share a
// function use the one named after the first of them; NULL means none (the
// element behaves through its property bits, or draws the default look).
#include "elements/element_functions.h"

#include <stddef.h>

#include "elements/absorbent.h"
#include "elements/burning.h"
#include "elements/cloners.h"
#include "elements/crystals.h"
#include "elements/devices.h"
#include "elements/electricity.h"
#include "elements/energy.h"
#include "elements/explosives.h"
#include "elements/force.h"
#include "elements/fusion.h"
#include "elements/graphics.h"
#include "elements/ligh.h"
#include "elements/living.h"
#include "elements/pipe.h"
#include "elements/portal.h"
#include "elements/ray_devices.h"
#include "elements/stickman.h"
#include "elements/tron.h"
#include "elements/waters.h"
#include "sim/life.h"

// ORDER ELEM
const element_functions element_function_table[element_count] = {
    {"",      NULL, NULL}, //   0
    {"DUST",  NULL, NULL}, //   1
    {"WATR",  watr_update, NULL}, //   2 watr_update
    {"OIL",   NULL, NULL}, //   3
    {"FIRE",  fire_update, fire_graphics}, //   4 fire_update, fire_graphics
    {"STNE",  NULL, NULL}, //   5
    {"LAVA",  fire_update, lava_graphics}, //   6 fire_update, lava_graphics
    {"GUN",   NULL, NULL}, //   7
    {"NITR",  NULL, NULL}, //   8
    {"CLNE",  NULL, NULL}, //   9
    {"GAS",   NULL, NULL}, //  10
    {"C-4",   NULL, NULL}, //  11
    {"GOO",   goo_update, NULL}, //  12 goo_update
    {"ICE",   ice_update, NULL}, //  13 ice_update
    {"METL",  NULL, NULL}, //  14
    {"SPRK",  sprk_update, sprk_graphics}, //  15 sprk_update, sprk_graphics
    {"SNOW",  ice_update, NULL}, //  16 ice_update
    {"WOOD",  NULL, wood_graphics}, //  17 wood_graphics
    {"NEUT",  neut_update, neut_graphics}, //  18 neut_update, neut_graphics
    {"PLUT",  plut_update, NULL}, //  19 plut_update
    {"PLNT",  plnt_update, plnt_graphics}, //  20 plnt_update, plnt_graphics
    {"ACID",  acid_update, acid_graphics}, //  21 acid_update, acid_graphics
    {"VOID",  NULL, NULL}, //  22
    {"WTRV",  wtrv_update, NULL}, //  23 wtrv_update
    {"CNCT",  NULL, NULL}, //  24
    {"DSTW",  dstw_update, NULL}, //  25 dstw_update
    {"SALT",  NULL, NULL}, //  26
    {"SLTW",  sltw_update, NULL}, //  27 sltw_update
    {"DMND",  NULL, NULL}, //  28
    {"BMTL",  bmtl_update, NULL}, //  29 bmtl_update
    {"BRMT",  brmt_update, NULL}, //  30 brmt_update
    {"PHOT",  phot_update, phot_graphics}, //  31 phot_update, phot_graphics
    {"URAN",  uran_update, NULL}, //  32 uran_update
    {"WAX",   NULL, NULL}, //  33
    {"MWAX",  NULL, NULL}, //  34
    {"PSCN",  NULL, NULL}, //  35
    {"NSCN",  NULL, NULL}, //  36
    {"LN2",   NULL, NULL}, //  37
    {"INSL",  NULL, NULL}, //  38
    {"VACU",  NULL, NULL}, //  39
    {"VENT",  NULL, NULL}, //  40
    {"RBDM",  NULL, NULL}, //  41
    {"LRBD",  NULL, NULL}, //  42
    {"NTCT",  ntct_update, NULL}, //  43 ntct_update
    {"SAND",  NULL, NULL}, //  44
    {"GLAS",  glas_update, NULL}, //  45 glas_update
    {"PTCT",  ntct_update, NULL}, //  46 ntct_update
    {"BGLA",  NULL, NULL}, //  47
    {"THDR",  thdr_update, thdr_graphics}, //  48 thdr_update, thdr_graphics
    {"PLSM",  fire_update, plsm_graphics}, //  49 fire_update, plsm_graphics
    {"ETRD",  NULL, NULL}, //  50
    {"NICE",  NULL, NULL}, //  51
    {"NBLE",  nble_update, NULL}, //  52 nble_update
    {"BTRY",  btry_update, NULL}, //  53 btry_update
    {"LCRY",  lcry_update, lcry_graphics}, //  54 lcry_update, lcry_graphics
    {"STKM",  stkm_update, stickman_graphics}, //  55 stkm_update, stickman_graphics
    {"SWCH",  swch_update, swch_graphics}, //  56 swch_update, swch_graphics
    {"SMKE",  NULL, smke_graphics}, //  57 smke_graphics
    {"DESL",  NULL, NULL}, //  58
    {"COAL",  coal_update, coal_graphics}, //  59 coal_update, coal_graphics
    {"LOXY",  NULL, NULL}, //  60
    {"OXYG",  oxyg_update, NULL}, //  61 oxyg_update
    {"INWR",  NULL, NULL}, //  62
    {"YEST",  yest_update, NULL}, //  63 yest_update
    {"DYST",  NULL, NULL}, //  64
    {"THRM",  thrm_update, NULL}, //  65 thrm_update
    {"GLOW",  glow_update, glow_graphics}, //  66 glow_update, glow_graphics
    {"BRCK",  NULL, brck_graphics}, //  67 brck_graphics
    {"CFLM",  NULL, cflm_graphics}, //  68 cflm_graphics
    {"FIRW",  firw_update, firw_graphics}, //  69 firw_update, firw_graphics
    {"FUSE",  fuse_update, NULL}, //  70 fuse_update
    {"FSEP",  fsep_update, NULL}, //  71 fsep_update
    {"AMTR",  amtr_update, NULL}, //  72 amtr_update
    {"BCOL",  bcol_update, coal_graphics}, //  73 bcol_update, coal_graphics
    {"PCLN",  NULL, pcln_graphics}, //  74 pcln_graphics
    {"HSWC",  NULL, hswc_graphics}, //  75 hswc_graphics
    {"IRON",  iron_update, NULL}, //  76 iron_update
    {"MORT",  mort_update, NULL}, //  77 mort_update
    {"LIFE",  NULL, life_graphics}, //  78 life_graphics
    {"DLAY",  dlay_update, dlay_graphics}, //  79 dlay_update, dlay_graphics
    {"CO2",   co2_update, NULL}, //  80 co2_update
    {"DRIC",  NULL, NULL}, //  81
    {"BUBW",  bubw_update, bubw_graphics}, //  82 bubw_update, bubw_graphics
    {"STOR",  stor_update, stor_graphics}, //  83 stor_update, stor_graphics
    {"PVOD",  NULL, pvod_graphics}, //  84 pvod_graphics
    {"CONV",  conv_update, NULL}, //  85 conv_update
    {"CAUS",  caus_update, NULL}, //  86 caus_update
    {"LIGH",  ligh_update, ligh_graphics}, //  87 ligh_update, ligh_graphics
    {"TESC",  NULL, NULL}, //  88
    {"DEST",  dest_update, dest_graphics}, //  89 dest_update, dest_graphics
    {"SPNG",  spng_update, spng_graphics}, //  90 spng_update, spng_graphics
    {"RIME",  rime_update, NULL}, //  91 rime_update
    {"FOG",   fog_update, NULL}, //  92 fog_update
    {"BCLN",  NULL, NULL}, //  93
    {"LOVE",  love_update, NULL}, //  94 love_update
    {"DEUT",  deut_update, deut_graphics}, //  95 deut_update, deut_graphics
    {"WARP",  warp_update, warp_graphics}, //  96 warp_update, warp_graphics
    {"PUMP",  pump_update, pump_graphics}, //  97 pump_update, pump_graphics
    {"FWRK",  fwrk_update, NULL}, //  98 fwrk_update
    {"PIPE",  pipe_update, pipe_graphics}, //  99 pipe_update, pipe_graphics
    {"FRZZ",  frzz_update, NULL}, // 100 frzz_update
    {"FRZW",  frzw_update, NULL}, // 101 frzw_update
    {"GRAV",  love_update, grav_graphics}, // 102 love_update, grav_graphics
    {"BIZR",  bizr_update, bizr_graphics}, // 103 bizr_update, bizr_graphics
    {"BIZG",  bizr_update, bizr_graphics}, // 104 bizr_update, bizr_graphics
    {"BIZS",  bizr_update, bizr_graphics}, // 105 bizr_update, bizr_graphics
    {"INST",  NULL, NULL}, // 106
    {"ISOZ",  isoz_update, NULL}, // 107 isoz_update
    {"ISZS",  isoz_update, NULL}, // 108 isoz_update
    {"PRTI",  prti_update, prti_graphics}, // 109 prti_update, prti_graphics
    {"PRTO",  prto_update, prto_graphics}, // 110 prto_update, prto_graphics
    {"PSTE",  NULL, NULL}, // 111
    {"PSTS",  NULL, NULL}, // 112
    {"ANAR",  anar_update, NULL}, // 113 anar_update
    {"VINE",  vine_update, NULL}, // 114 vine_update
    {"INVS",  NULL, invs_graphics}, // 115 invs_graphics
    {"EQVE",  NULL, NULL}, // 116
    {"SPWN2", spwn2_update, NULL}, // 117 spwn2_update
    {"SPWN",  spwn_update, NULL}, // 118 spwn_update
    {"SHLD",  shld_update, NULL}, // 119 shld_update
    {"SHD2",  shd2_update, NULL}, // 120 shd2_update
    {"SHD3",  shd3_update, NULL}, // 121 shd3_update
    {"SHD4",  shd4_update, NULL}, // 122 shd4_update
    {"LOLZ",  love_update, NULL}, // 123 love_update
    {"WIFI",  wifi_update, wifi_graphics}, // 124 wifi_update, wifi_graphics
    {"FILT",  NULL, filt_graphics}, // 125 filt_graphics
    {"ARAY",  aray_update, NULL}, // 126 aray_update
    {"BRAY",  NULL, bray_graphics}, // 127 bray_graphics
    {"STK2",  stk2_update, stickman_graphics}, // 128 stk2_update, stickman_graphics
    {"BOMB",  bomb_update, bomb_graphics}, // 129 bomb_update, bomb_graphics
    {"C-5",   c5_update, NULL}, // 130 c5_update
    {"SING",  sing_update, NULL}, // 131 sing_update
    {"QRTZ",  qrtz_update, qrtz_graphics}, // 132 qrtz_update, qrtz_graphics
    {"PQRT",  qrtz_update, qrtz_graphics}, // 133 qrtz_update, qrtz_graphics
    {"EMP",   emp_update, emp_graphics}, // 134 emp_update, emp_graphics
    {"BREL",  brel_update, NULL}, // 135 brel_update
    {"ELEC",  elec_update, elec_graphics}, // 136 elec_update, elec_graphics
    {"ACEL",  acel_update, acel_graphics}, // 137 acel_update, acel_graphics
    {"DCEL",  dcel_update, dcel_graphics}, // 138 dcel_update, dcel_graphics
    {"TNT",   tnt_update, NULL}, // 139 tnt_update
    {"IGNC",  ignc_update, NULL}, // 140 ignc_update
    {"BOYL",  boyl_update, NULL}, // 141 boyl_update
    {"GEL",   gel_update, gel_graphics}, // 142 gel_update, gel_graphics
    {"TRON",  tron_update, tron_graphics}, // 143 tron_update, tron_graphics
    {"TTAN",  ttan_update, NULL}, // 144 ttan_update
    {"EXOT",  exot_update, exot_graphics}, // 145 exot_update, exot_graphics
    {"BRAN",  NULL, NULL}, // 146
    {"EMBR",  embr_update, embr_graphics}, // 147 embr_update, embr_graphics
    {"HYGN",  hygn_update, NULL}, // 148 hygn_update
    {"SOAP",  soap_update, NULL}, // 149 soap_update
    {"BHOL",  bhol_update, NULL}, // 150 bhol_update
    {"WHOL",  whol_update, NULL}, // 151 whol_update
    {"MERC",  merc_update, NULL}, // 152 merc_update
    {"PBCN",  NULL, pbcn_graphics}, // 153 pbcn_graphics
    {"GPMP",  gpmp_update, gpmp_graphics}, // 154 gpmp_update, gpmp_graphics
    {"CLST",  clst_update, clst_graphics}, // 155 clst_update, clst_graphics
    {"WIRE",  wire_update, wire_graphics}, // 156 wire_update, wire_graphics
    {"GBMB",  gbmb_update, gbmb_graphics}, // 157 gbmb_update, gbmb_graphics
    {"FIGH",  figh_update, stickman_graphics}, // 158 figh_update, stickman_graphics
    {"FRAY",  fray_update, NULL}, // 159 fray_update
    {"RPEL",  rpel_update, NULL}, // 160 rpel_update
    {"PPIP",  pipe_update, pipe_graphics}, // 161 pipe_update, pipe_graphics
    {"DTEC",  dtec_update, dtec_graphics}, // 162 dtec_update, dtec_graphics
    {"DMG",   dmg_update, dmg_graphics}, // 163 dmg_update, dmg_graphics
    {"TSNS",  tsns_update, NULL}, // 164 tsns_update
    {"BALL",  NULL, NULL}, // 165
    {"ANIM",  anim_update, NULL}, // 166 anim_update
    {"INDI",  NULL, NULL}, // 167
    {"OTWR",  NULL, NULL}, // 168
    {"PPTI",  prti_update, ppti_graphics}, // 169 prti_update, ppti_graphics
    {"PPTO",  prto_update, ppto_graphics}, // 170 prto_update, ppto_graphics
    {"VIRS",  virs_update, NULL}, // 171 virs_update
    {"VRSS",  virs_update, NULL}, // 172 virs_update
    {"VRSG",  virs_update, NULL}, // 173 virs_update
    {"CURE",  NULL, NULL}, // 174
    {"ACTV",  NULL, actv_graphics}, // 175 actv_graphics
    {"PINV",  NULL, pinv_graphics}, // 176 pinv_graphics
    {"RAZR",  NULL, NULL}, // 177
    {"COND",  NULL, NULL}, // 178
    {"PWHT",  pwht_update, pwht_graphics}, // 179 pwht_update, pwht_graphics
    {"EXPL",  expl_update, expl_graphics}, // 180 expl_update, expl_graphics
};

void elem_install_functions(void)
{
    for (int t = 0; t < element_count; t++) {
        element_table[t].update_func = element_function_table[t].update;
        element_table[t].graphics_func = element_function_table[t].graphics;
    }
}
