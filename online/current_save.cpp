// The record of the save currently open.
#include "online/current_save.h"

// Keeps one shared record of the open save; forgetting it zeroes each text's first byte, which
// makes it an empty string.
current_save_t current_save;

void current_save_forget(void)
{
    current_save.local_file_name[0] = 0;
    current_save.id[0] = 0;
    current_save.name[0] = 0;
    current_save.description[0] = 0;
    current_save.tags[0] = 0;
    current_save.online = 0;
    current_save.is_mine = 0;
    current_save.my_vote = 0;
    current_save.published = 0;
    current_save.from_file = 0;
}
