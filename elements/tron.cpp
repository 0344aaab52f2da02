// TRON. Only the start-up colour table entry point exists yet.
#include "elements/tron.h"

void tron_init_colours(void)
{
}
