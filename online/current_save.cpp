// The record of the save currently open.
#include "online/current_save.h"

current_save_t current_save;
