// Legacy heat rules. Placeholder until the legacy rules are built: legacy
// mode only switches heat exchange off.
#include "sim/legacy_heat.h"

int sim_update_legacy_heat(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}
