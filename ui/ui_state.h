// User-interface state that the simulation reads: signs, selected tools,
// modifier keys, decoration colour and the property tool.
#ifndef GROVIX_UI_UI_STATE_H
#define GROVIX_UI_UI_STATE_H

#include <stdint.h>

enum { max_signs = 16, sign_text_size = 256 };

struct sign {
    int32_t x, y;
    int32_t justification; // 0 left, 1 centre, 2 right
    char text[sign_text_size]; // the sign exists while text[0] != 0
};

// Modifier bits of input_state.modifiers.
enum {
    mod_shift = 0x3,
    mod_ctrl = 0xC0,
    mod_lalt = 0x100,
    mod_caps = 0x2000,
};

// Written only by the event pump (ui/event_pump.h), once per poll.
struct input_state_t {
    int key_down;       // SDL key code of the key pressed this poll, 0 none
    int key_char;       // its 16-bit Unicode character
    int key_up;         // SDL key code of the key released this poll, 0 none
    int modifiers;      // SDL modifier bits held at that key event, else now
    int wheel;          // net wheel steps of this poll; consumers may zero it
    int quit_requested; // sticky: once set every poll returns 1
};

extern sign signs[max_signs];
extern int sign_moving;
extern input_state_t input_state;
extern uint32_t deco_colour;
extern int alt_section_shown;
extern int selected_alt;
extern int prop_tool_offset;      // byte offset of the particle field
extern const void *prop_tool_value;
extern int prop_tool_format;      // 0 int32, 1 byte, 2 float
// Menu state (saved and restored with simulations).
extern int selected_left;         // tool of the left button, 1 (DUST) at start
extern int selected_right;        // tool of the right button
extern int last_selected_tool;    // tool of the last stroke, 1 (DUST) at start
extern int visible_sections;      // menu sections with a button, 16 at start
extern int active_menu;           // menu section shown
extern int show_hidden;           // 1: hidden elements are listed and kept on load

#endif
