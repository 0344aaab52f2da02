// The element-to-function table: one row per element id, in id order.
#include <gtest/gtest.h>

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

} // namespace
