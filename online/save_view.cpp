// The online save view. Not built yet: the view opens nothing.
#include "online/save_view.h"

int online_show_save_view(uint32_t *frame, const char *id, const char *date, int quick)
{
    return 0;
}
