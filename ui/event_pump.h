// The per-frame event pump: the window system's queue into input_state
// (ui/ui_state.h), clipboard requests of other programs, key repeat between
// the main screen and dialogs, and the frame limiter at its end.
//
// Every modal dialog follows one convention: wait until no mouse button is
// held, then loop while ui_poll_events returns 0 (read the buttons and the
// position, draw the whole dialog into video_buffer, show it, test fresh
// clicks and Enter / Escape), and before returning wait for the release
// again. A poll that returns 1 ends the dialog as a cancel.
#ifndef GROVIX_UI_EVENT_PUMP_H
#define GROVIX_UI_EVENT_PUMP_H

#include <signal.h>

// SDL key codes the pump and its users name.
enum {
    key_enter = 13,
    key_escape = 27,
    key_plus = 43,
    key_minus = 45,
    key_q = 113,
    key_up_arrow = 273,
    key_down_arrow = 274,
    key_right_arrow = 275,
    key_left_arrow = 276,
};

// 1 when the program is quitting, the window was closed or dialogs are
// unattended (inside a dialog: the dialog must end), else 0. Once per frame
// and per dialog frame. Each poll hands out at most one key press, and a
// release only when it came before that press, with the modifiers held then:
// readers of both key_up and key_down handle key_up first.
int ui_poll_events(void);
// Non-zero once SIGINT or SIGTERM arrived (set by the handler in app/): the
// next poll sets quit_requested, so every dialog and the frame loop end
// without asking.
extern volatile sig_atomic_t ui_quit_signal;
// The SDL button mask (1 left, 2 middle, 4 right); the position in frame
// pixels (window pixels divided by window_scale).
int ui_get_mouse(int *x, int *y);
// The simulation pixel under (x, y) when the point lies in the shown zoom
// window, else (x, y) itself.
void ui_map_zoom_point(int *out_x, int *out_y, int x, int y);
// Command bits of the two player figures from this frame's keys.
void ui_update_player_keys(void);
// Dialog convention, waiting part: polls until no button is held. Returns 1
// when a poll returned 1 (end the dialog); *buttons gets the last state read.
// Keys pressed meanwhile stay queued for the polls after it.
int ui_wait_for_release(int *buttons);
// Drops the key events read from the window system and not yet handed out
// (a fresh start of the video system, as the tests make).
void ui_forget_pending_keys(void);

#endif
