// Pressure and temperature transitions and latent heats, per element id.
#include "sim/transition_table.h"

// Columns: presLowValue, presLowType, presHighValue, presHighType,
// tempLowValue, tempLowType, tempHighValue, tempHighType. A pair fires when
// the cell pressure or the particle temperature passes its value; the type
// is the element to become, EL_NONE to vanish, transition_in_code when the
// heat rules pick the target, transition_none for no transition. Unused pairs
// also hold values that can never be passed (pressure -257 / 257,
// temperature -1 / 10000). SOAP's high-temperature pair is -1 with no target:
// soap never boils.
//
// ORDER ELEM: one row per element_id, in id order.
element_transition transition_table[element_count] = {
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_NONE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DUST
    {-257.0f, transition_none, 257.0f, transition_none,    273.15f,  EL_ICE,             373.0f,   EL_WTRV}, // EL_WATR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    333.0f,   EL_GAS}, // EL_OIL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    2773.0f,  EL_PLSM}, // EL_FIRE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    983.0f,   EL_LAVA}, // EL_STNE
    {-257.0f, transition_none, 257.0f, transition_none,    2573.15f, transition_in_code, 10000.0f, transition_none}, // EL_LAVA
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    673.0f,   EL_FIRE}, // EL_GUN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    673.0f,   EL_FIRE}, // EL_NITR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_CLNE
    {-257.0f, transition_none, 6.0f,   EL_OIL,             -1.0f,    transition_none,    573.0f,   EL_FIRE}, // EL_GAS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    673.0f,   EL_FIRE}, // EL_C4
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GOO
    {-257.0f, transition_none, 0.8f,   EL_SNOW,            -1.0f,    transition_none,    252.05f,  transition_in_code}, // EL_ICE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1273.0f,  EL_LAVA}, // EL_METL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SPRK
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    273.0f,   transition_in_code}, // EL_SNOW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    873.0f,   EL_FIRE}, // EL_WOOD
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_NEUT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PLUT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    573.0f,   EL_FIRE}, // EL_PLNT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ACID
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_VOID
    {-257.0f, transition_none, 257.0f, transition_none,    371.0f,   transition_in_code, 10000.0f, transition_none}, // EL_WTRV
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1123.0f,  EL_LAVA}, // EL_CNCT
    {-257.0f, transition_none, 257.0f, transition_none,    273.15f,  EL_ICE,             373.0f,   EL_WTRV}, // EL_DSTW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1173.0f,  EL_LAVA}, // EL_SALT
    {-257.0f, transition_none, 257.0f, transition_none,    252.05f,  EL_ICE,             383.0f,   transition_in_code}, // EL_SLTW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DMND
    {-257.0f, transition_none, 1.0f,   transition_in_code, -1.0f,    transition_none,    1273.0f,  EL_LAVA}, // EL_BMTL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1273.0f,  EL_LAVA}, // EL_BRMT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PHOT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_URAN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    319.0f,   EL_MWAX}, // EL_WAX
    {-257.0f, transition_none, 257.0f, transition_none,    318.0f,   EL_WAX,             673.0f,   EL_FIRE}, // EL_MWAX
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1687.0f,  EL_LAVA}, // EL_PSCN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1687.0f,  EL_LAVA}, // EL_NSCN
    {-257.0f, transition_none, 257.0f, transition_none,    63.0f,    EL_NICE,            77.0f,    EL_NONE}, // EL_LN2
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_INSL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_VACU
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_VENT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    312.0f,   EL_LRBD}, // EL_RBDM
    {-257.0f, transition_none, 257.0f, transition_none,    311.0f,   EL_RBDM,            961.0f,   EL_FIRE}, // EL_LRBD
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1687.0f,  EL_LAVA}, // EL_NTCT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1973.0f,  EL_LAVA}, // EL_SAND
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1973.0f,  EL_LAVA}, // EL_GLAS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1414.0f,  EL_LAVA}, // EL_PTCT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1973.0f,  EL_LAVA}, // EL_BGLA
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_THDR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PLSM
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ETRD
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    63.1f,    EL_LN2}, // EL_NICE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_NBLE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    2273.0f,  EL_PLSM}, // EL_BTRY
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1273.0f,  EL_BGLA}, // EL_LCRY
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    620.0f,   EL_FIRE}, // EL_STKM
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SWCH
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    625.0f,   EL_FIRE}, // EL_SMKE
    {-257.0f, transition_none, 5.0f,   EL_FIRE,            -1.0f,    transition_none,    335.0f,   EL_FIRE}, // EL_DESL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_COAL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    90.1f,    EL_OXYG}, // EL_LOXY
    {-257.0f, transition_none, 257.0f, transition_none,    90.0f,    EL_LOXY,            10000.0f, transition_none}, // EL_OXYG
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1687.0f,  EL_LAVA}, // EL_INWR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    373.0f,   EL_DYST}, // EL_YEST
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    473.0f,   EL_DUST}, // EL_DYST
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_THRM
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GLOW
    {-257.0f, transition_none, 8.8f,   EL_STNE,            -1.0f,    transition_none,    1223.0f,  EL_LAVA}, // EL_BRCK
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_CFLM
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FIRW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FUSE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FSEP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_AMTR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BCOL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PCLN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_HSWC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1687.0f,  EL_LAVA}, // EL_IRON
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_MORT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_LIFE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DLAY
    {-257.0f, transition_none, 257.0f, transition_none,    194.65f,  EL_DRIC,            10000.0f, transition_none}, // EL_CO2
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    195.65f,  EL_CO2}, // EL_DRIC
    {-257.0f, transition_none, 257.0f, transition_none,    273.15f,  EL_ICE,             373.0f,   EL_WTRV}, // EL_BUBW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_STOR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PVOD
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_CONV
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_CAUS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_LIGH
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_TESC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DEST
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    2730.0f,  EL_FIRE}, // EL_SPNG
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    273.15f,  EL_WATR}, // EL_RIME
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    373.15f,  EL_WTRV}, // EL_FOG
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BCLN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_LOVE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DEUT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_WARP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PUMP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FWRK
    {-257.0f, transition_none, 10.0f,  EL_BRMT,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PIPE
    {-257.0f, transition_none, 1.8f,   EL_SNOW,            50.0f,    EL_ICE,             273.15f,  EL_WATR}, // EL_FRZZ
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    53.0f,    EL_ICE}, // EL_FRZW
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GRAV
    {-257.0f, transition_none, 257.0f, transition_none,    100.0f,   EL_BIZG,            400.0f,   EL_BIZS}, // EL_BIZR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    100.0f,   EL_BIZR}, // EL_BIZG
    {-257.0f, transition_none, 257.0f, transition_none,    400.0f,   EL_BIZR,            10000.0f, transition_none}, // EL_BIZS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_INST
    {-257.0f, transition_none, 257.0f, transition_none,    160.0f,   EL_ISZS,            10000.0f, transition_none}, // EL_ISOZ
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    300.0f,   EL_ISOZ}, // EL_ISZS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PRTI
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PRTO
    {-257.0f, transition_none, 0.5f,   EL_PSTS,            -1.0f,    transition_none,    747.0f,   EL_BRCK}, // EL_PSTE
    {0.5f,    EL_PSTE,         257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PSTS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ANAR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    573.0f,   EL_FIRE}, // EL_VINE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_INVS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_EQVE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SPWN2
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SPWN
    {-257.0f, transition_none, 7.0f,   EL_NONE,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SHLD
    {-257.0f, transition_none, 15.0f,  EL_NONE,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SHD2
    {-257.0f, transition_none, 25.0f,  EL_NONE,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SHD3
    {-257.0f, transition_none, 40.0f,  EL_NONE,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SHD4
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_LOLZ
    {-257.0f, transition_none, 15.0f,  EL_BRMT,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_WIFI
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FILT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ARAY
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BRAY
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    620.0f,   EL_FIRE}, // EL_STK2
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BOMB
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_C5
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_SING
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    2573.15f, EL_LAVA}, // EL_QRTZ
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    2573.15f, EL_LAVA}, // EL_PQRT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_EMP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BREL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ELEC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ACEL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DCEL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_TNT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    673.0f,   EL_FIRE}, // EL_IGNC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BOYL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GEL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_TRON
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1941.0f,  EL_LAVA}, // EL_TTAN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_EXOT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BRAN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_EMBR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_HYGN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    -1.0f,    transition_none}, // EL_SOAP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BHOL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_WHOL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_MERC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PBCN
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GPMP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    1256.0f,  EL_LAVA}, // EL_CLST
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_WIRE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_GBMB
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    620.0f,   EL_FIRE}, // EL_FIGH
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_FRAY
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_RPEL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PPIP
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DTEC
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_DMG
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_TSNS
    {-25.0f,  EL_NONE,         25.0f,  EL_NONE,            -1.0f,    transition_none,    10000.0f, transition_none}, // EL_BALL
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ANIM
    {-257.0f, transition_none, 10.0f,  EL_BREL,            -1.0f,    transition_none,    1273.0f,  EL_LAVA}, // EL_INDI
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_OTWR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PPTI
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PPTO
    {-257.0f, transition_none, 257.0f, transition_none,    305.0f,   EL_VRSS,            673.0f,   EL_VRSG}, // EL_VIRS
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    305.0f,   EL_VIRS}, // EL_VRSS
    {-257.0f, transition_none, 257.0f, transition_none,    673.0f,   EL_VRSG,            10000.0f, transition_none}, // EL_VRSG
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_CURE
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_ACTV
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PINV
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_RAZR
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_COND
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_PWHT
    {-257.0f, transition_none, 257.0f, transition_none,    -1.0f,    transition_none,    10000.0f, transition_none}, // EL_EXPL
};

// Has no initialiser, so it starts zero-filled, and a zero row does not mean "no transition": that
// is transition_none, -1, while type 0 is EL_NONE and removes the particle. Read as a rule, such a
// row has tempHighValue 0 and tempHighType 0, so a particle at 295 K would count as past its limit
// and vanish. The rows must therefore be filled before they are used as transitions. Type and
// length match transition_table, which is itself writable, so a row can be assigned between the
// two under the same element id.
element_transition transition_table_copy[element_count];

// Energy an element absorbs or releases when it changes state; read only by
// realistic heat. ORDER ELEM, ten ids per line.
const uint32_t latent_heat_table[element_count] = {
    0, 0, 7500, 0, 0, 0, 0, 0, 0, 0, // EL_NONE..EL_CLNE
    0, 0, 0, 1095, 919, 0, 1095, 0, 0, 0, // EL_GAS..EL_PLUT
    0, 0, 0, 0, 0, 7500, 0, 7500, 0, 0, // EL_PLNT..EL_BMTL
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_BRMT..EL_VACU
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_VENT..EL_PLSM
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_ETRD..EL_COAL
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_LOXY..EL_FIRW
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_FUSE..EL_DLAY
    0, 0, 7500, 0, 0, 0, 0, 0, 0, 0, // EL_CO2..EL_DEST
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_SPNG..EL_PIPE
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_FRZZ..EL_PRTI
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_PRTO..EL_SHLD
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_SHD2..EL_BOMB
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_C5..EL_TNT
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_IGNC..EL_SOAP
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_BHOL..EL_FRAY
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_RPEL..EL_PPTI
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // EL_PPTO..EL_PWHT
    0, // EL_EXPL
};
