// Item descriptions. Not built yet: no description line is drawn.
#include "ui/item_descriptions.h"

int date_format = 7;

void menu_draw_description(int item, int section)
{
}
