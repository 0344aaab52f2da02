// The preferences file. Not built yet: nothing is read or written.
#include "app/prefs.h"

void prefs_read(void)
{
}

void prefs_write(int update)
{
}
