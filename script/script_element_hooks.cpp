// Element hooks as the engine calls them. Without a script interpreter (the
// headless engine and its tests) no element has a callable scripted update
// or graphics function; the host installs the real calls at start-up.
#include "script/script_state.h"

int script_call_element_update(int t, int i, int x, int y, int empty_neighbours, int unlike_neighbours)
{
    if (t < 1 || t > 180 || !script_update_refs[t] || !script_update_impl)
        return 0;
    return script_update_impl(t, i, x, y, empty_neighbours, unlike_neighbours);
}

int script_call_element_graphics(int t, int i, int *pixel_mode, int *cola, int *colr, int *colg,
                                 int *colb, int *firea, int *firer, int *fireg, int *fireb)
{
    if (t < 1 || t > 180 || !script_graphics_refs[t] || !script_graphics_impl)
        return 0;
    return script_graphics_impl(t, i, pixel_mode, cola, colr, colg, colb, firea, firer, fireg, fireb);
}
