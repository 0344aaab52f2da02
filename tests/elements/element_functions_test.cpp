// The element-to-function table: one row per element id, in id order.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "elements/element_functions.h"
#include "sim/element_table.h"

namespace {

int stand_in_update(int, int, int, int, int)
{
    return 0;
}

TEST(ElementFunctionsTest, RowsFollowTheElementIds)
{
    for (int t = 0; t < element_count; t++)
        EXPECT_STREQ(element_function_table[t].name, element_table[t].name) << t;
}

TEST(ElementFunctionsTest, InstallWritesEveryRow)
{
    for (int t = 0; t < element_count; t++)
        element_table[t].update_func = stand_in_update;
    elem_install_functions();
    for (int t = 0; t < element_count; t++) {
        EXPECT_EQ(element_table[t].update_func, element_function_table[t].update) << t;
        EXPECT_EQ(element_table[t].graphics_func, element_function_table[t].graphics) << t;
    }
}

// Exactly the elements with a behaviour or look of their own have a function;
// the rest behave through their property bits and draw the default look.
TEST(ElementFunctionsTest, EveryBehaviourAndLookIsInstalled)
{
    // Every name has a blank on both sides, across the joined literals as well, so that searching
    // for " SPWN " doesn't match inside " SPWN2 ". A name added without its blanks would not be
    // found.
    static const char *const with_update =
        " LOVE GRAV LOLZ CONV PUMP GPMP PWHT BMTL BRMT GLAS IRON BIZR BIZG BIZS SHLD SHD2"
        " SHD3 SHD4 QRTZ PQRT BREL SPRK NTCT PTCT BTRY SWCH LCRY DLAY WIFI WIRE DTEC TSNS"
        " ANIM ARAY EMP STOR FIRW DEST FWRK BOMB TNT GBMB DMG EXPL FIRE LAVA WTRV THDR PLSM"
        " COAL OXYG THRM FUSE FSEP BCOL ANAR C-5 IGNC EMBR LIGH NEUT PLUT PHOT URAN ISOZ"
        " ISZS ELEC NBLE AMTR WARP SING EXOT HYGN BHOL WHOL WATR ICE SNOW ACID DSTW SLTW"
        " GLOW MORT CO2 BUBW CAUS RIME FOG FRZZ FRZW BOYL CLST GOO SPNG DEUT GEL SOAP MERC"
        " PLNT YEST VINE VIRS VRSS VRSG PIPE PPIP PRTI PRTO PPTI PPTO STKM SPWN2 SPWN STK2"
        " FIGH TRON ACEL DCEL TTAN FRAY RPEL ";
    static const char *const with_graphics =
        " LIGH PIPE PPIP PRTI PRTO PPTI PPTO STKM STK2 FIGH TRON FIRE LAVA SPRK WOOD NEUT"
        " PLNT ACID PHOT THDR PLSM LCRY SWCH SMKE COAL GLOW BRCK CFLM FIRW BCOL PCLN HSWC"
        " LIFE DLAY BUBW STOR PVOD DEST SPNG DEUT WARP PUMP GRAV BIZR BIZG BIZS INVS WIFI"
        " FILT BRAY BOMB QRTZ PQRT EMP ELEC ACEL DCEL GEL EXOT EMBR PBCN GPMP CLST WIRE"
        " GBMB DTEC DMG ACTV PINV PWHT EXPL ";
    for (int t = 1; t < element_count; t++) {
        char word[16];
        // The 16 bytes hold a name of up to 13 characters with its blanks and terminator.
        snprintf(word, sizeof word, " %s ", element_function_table[t].name);
        // Comparing the two truths catches a missing function as well as an unlisted one.
        EXPECT_EQ(element_function_table[t].update != NULL, strstr(with_update, word) != NULL)
            << element_function_table[t].name;
        EXPECT_EQ(element_function_table[t].graphics != NULL, strstr(with_graphics, word) != NULL)
            << element_function_table[t].name;
    }
}

} // namespace
