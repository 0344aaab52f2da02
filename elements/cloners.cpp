// Cloners. Placeholder until the cloner family is built: no cloning yet.
#include "elements/cloners.h"

int clne_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}

int pcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}

int bcln_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}

int pbcn_update(int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    return 0;
}
