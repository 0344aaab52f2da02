// The stamp library. Not built yet: the list stays empty.
#include "save/stamp_library.h"

void stamp_list_load(void)
{
}
