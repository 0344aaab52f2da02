// Element hooks as the engine sees them without a script interpreter: no
// element has a callable scripted update or graphics function.
#include "script/script_state.h"

int script_call_element_update(int, int, int, int, int, int)
{
    return 0;
}

int script_call_element_graphics(int, int, int *, int *, int *, int *, int *, int *, int *, int *, int *)
{
    return 0;
}
