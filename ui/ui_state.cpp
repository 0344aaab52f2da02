// User-interface state shared with the simulation.
#include "ui/ui_state.h"

// Storage for the shared interface state; whatever has no initialiser starts zeroed, so the sign
// texts begin empty.
sign signs[max_signs];
int sign_moving = -1;
input_state_t input_state;
uint32_t deco_colour = 0xFFFF0000;
int alt_section_shown;
int selected_alt;
int prop_tool_offset;
const void *prop_tool_value;
int prop_tool_format;
int selected_left = 1;
int selected_right;
int last_selected_tool = 1;
int visible_sections = 16;
int active_menu;
int show_hidden;
