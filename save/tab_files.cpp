// Tab files. Not built yet: nothing is written.
#include "save/tab_files.h"

void tab_write(int n)
{
}
