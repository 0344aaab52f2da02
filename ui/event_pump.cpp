// Event pump.
//
// key_down, key_char, key_up and wheel hold what happened during one poll
// only; quit_requested is never cleared.
//
// Every poll empties the window system's queue, but hands out at most one
// key press, oldest first; the rest wait in pending_keys for the following
// polls. A release goes out alone, or together with the press right after
// it, and every reader of both fields handles key_up before key_down. So a
// fast typist's keys all reach their handler in order, and a press and its
// release within one frame are never merged or swapped. modifiers is the
// state that came with the key events handed out (a release and the press
// after it see the same state), or the present state when none was.
#include "ui/event_pump.h"

#include <string.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include "app/app_state.h"
#include "app/util_clipboard.h"
#include "elements/stickman.h"
#include "render/frame_buffer.h"
#include "render/window.h"
#include "render/window_x11.h"
#include "script/script_state.h"
#include "ui/confirm_hook.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

// Key repeat is off on the main screen and on from a dialog's second poll.
static void ui_update_key_repeat(void)
{
    frame_limiter_t *f = &frame_limiter;
    if (f->dialog_marker <= 0)
        return;
    f->dialog_marker--;
    if (f->dialog_marker == 0) {
        SDL_EnableKeyRepeat(500, 30);
        f->fps_hold = 2;
    } else {
        SDL_EnableKeyRepeat(0, 30);
    }
}

// Answers another program asking for our clipboard text.
static void ui_answer_selection_request(Display *d, const XSelectionRequestEvent *req)
{
    const clipboard_selection_t *c = &clipboard_selection;
    XEvent reply;
    memset(&reply, 0, sizeof(reply));
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = req->requestor;
    reply.xselection.selection = req->selection;
    reply.xselection.target = req->target;
    reply.xselection.property = req->property;
    reply.xselection.time = req->time;
    const char *text = util_held_clipboard_text();
    if (c->targets_atom != None && req->target == c->targets_atom) {
        Atom offered[2] = {c->targets_atom, XA_STRING};
        XChangeProperty(d, req->requestor, req->property, XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)offered, 2);
    } else if (req->target == XA_STRING && text) {
        XChangeProperty(d, req->requestor, req->property, XA_STRING, 8, PropModeReplace,
                        (const unsigned char *)text, (int)strlen(text) + 1);
    } else {
        reply.xselection.property = None;
    }
    XSendEvent(d, req->requestor, False, 0, &reply);
}

static void ui_handle_window_manager_event(const SDL_SysWMmsg *msg)
{
    clipboard_selection_t *c = &clipboard_selection;
    if (!msg || msg->subsystem != SDL_SYSWM_X11 || !c->ready)
        return;
    const XEvent *xe = &msg->event.xevent;
    if (xe->type != SelectionClear && xe->type != SelectionRequest)
        return;
    c->info.info.x11.lock_func();
    if (xe->type == SelectionClear)
        util_release_clipboard_text();
    else
        ui_answer_selection_request(c->info.info.x11.display, &xe->xselectionrequest);
    c->info.info.x11.unlock_func();
}

volatile sig_atomic_t ui_quit_signal;

// Key events read from the queue and not yet handed out. 256 hold about
// four seconds of the fastest typing at 60 frames a second; a key beyond
// them is dropped.
enum { pending_key_limit = 256 };

struct pending_key {
    int pressed; // 1 press, 0 release
    int sym;
    int unicode;
    int modifiers; // as they were when the key went down or up
};

static pending_key pending_keys[pending_key_limit];
static int pending_first, pending_count;
// Set while ui_wait_for_release polls: keys then wait for the dialog loop.
static int keys_held_back;

// The modifier bit of a modifier key, 0 for any other key.
static int modifier_of_key(int sym)
{
    switch (sym) {
    case SDLK_LSHIFT:
        return KMOD_LSHIFT;
    case SDLK_RSHIFT:
        return KMOD_RSHIFT;
    case SDLK_LCTRL:
        return KMOD_LCTRL;
    case SDLK_RCTRL:
        return KMOD_RCTRL;
    case SDLK_LALT:
        return KMOD_LALT;
    case SDLK_RALT:
        return KMOD_RALT;
    case SDLK_LMETA:
        return KMOD_LMETA;
    case SDLK_RMETA:
        return KMOD_RMETA;
    default:
        return 0;
    }
}

static void ui_queue_key(const SDL_KeyboardEvent *key)
{
    int pressed = key->type == SDL_KEYDOWN, sym = (int)key->keysym.sym;
    if (pending_count == pending_key_limit)
        return;
    // A held key's repeat while its last press still waits adds nothing: a
    // slow dialog would otherwise go on repeating after the key is let go.
    if (pressed && pending_count > 0) {
        int at = (pending_first + pending_count - 1) % pending_key_limit;
        if (pending_keys[at].pressed && pending_keys[at].sym == sym)
            return;
    }
    pending_key *k = &pending_keys[(pending_first + pending_count) % pending_key_limit];
    k->pressed = pressed;
    k->sym = sym;
    k->unicode = key->keysym.unicode;
    // SDL gives a modifier key's press the state from before it; the key is
    // down by then.
    k->modifiers = (int)key->keysym.mod;
    if (k->pressed)
        k->modifiers |= modifier_of_key(k->sym);
    pending_count++;
}

// A key press; 1 when the program must end (a confirmed Ctrl+Q, or a
// signal while the question was open).
static int ui_handle_key_press(const pending_key *key)
{
    input_state.key_down = key->sym;
    input_state.key_char = key->unicode;
    if (key->sym == key_plus)
        input_state.wheel++;
    else if (key->sym == key_minus)
        input_state.wheel--;
    if (key->sym != key_q || !(key->modifiers & mod_ctrl))
        return 0;
    int released = input_state.key_up;
    if (ui_confirm(video_buffer, "You are about to quit", "Are you sure you want to quit?",
                   "Quit"))
        input_state.quit_requested = 1;
    if (input_state.quit_requested)
        return 1;
    // The question took this press and the keys that answered it.
    input_state.key_down = input_state.key_char = 0;
    input_state.key_up = released;
    input_state.wheel = 0;
    return 0;
}

void ui_forget_pending_keys(void)
{
    pending_first = pending_count = 0;
}

static pending_key ui_next_pending_key(void)
{
    pending_key k = pending_keys[pending_first];
    pending_first = (pending_first + 1) % pending_key_limit;
    pending_count--;
    return k;
}

// Hands out the oldest pending release and the press after it, or the
// oldest press; 1 when the program must end.
static int ui_take_pending_keys(void)
{
    if (pending_count == 0 || keys_held_back) {
        input_state.modifiers = (int)SDL_GetModState();
        return 0;
    }
    pending_key k = ui_next_pending_key();
    input_state.modifiers = k.modifiers;
    if (!k.pressed) {
        input_state.key_up = k.sym;
        if (pending_count == 0 || !pending_keys[pending_first].pressed)
            return 0;
        k = ui_next_pending_key();
        input_state.modifiers = k.modifiers;
    }
    return ui_handle_key_press(&k);
}

// Empties the window system's queue; 1 when the window was closed.
static int ui_read_event_queue(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ui_queue_key(&event.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_WHEELUP)
                input_state.wheel++;
            else if (event.button.button == SDL_BUTTON_WHEELDOWN)
                input_state.wheel--;
            break;
        case SDL_QUIT:
            if (fastquit)
                input_state.quit_requested = 1;
            return 1;
        case SDL_SYSWMEVENT:
            ui_handle_window_manager_event(event.syswm.msg);
            break;
        default:
            break;
        }
    }
    return 0;
}

int ui_poll_events(void)
{
    input_state.key_char = 0;
    input_state.wheel = 0;
    input_state.key_up = 0;
    input_state.key_down = 0;
    // A signal quits from wherever the program is, without asking.
    if (ui_quit_signal)
        input_state.quit_requested = 1;
    // Unattended, a dialog waiting for input would wait for ever.
    if (input_state.quit_requested || ui_dialogs_unattended)
        return 1;
    script_loop_timer = SDL_GetTicks();
    ui_update_key_repeat();
    if (ui_read_event_queue() || ui_take_pending_keys())
        return 1;
    ui_limit_frame_rate();
    return 0;
}

int ui_get_mouse(int *x, int *y)
{
    int wx = 0, wy = 0;
    int buttons = SDL_GetMouseState(&wx, &wy);
    int scale = window_scale >= 1 ? window_scale : 1;
    if (x)
        *x = wx / scale;
    if (y)
        *y = wy / scale;
    return buttons;
}

void ui_map_zoom_point(int *out_x, int *out_y, int x, int y)
{
    int f = zoom_factor, s = zoom_size;
    int zx = zoom_window_x, zy = zoom_window_y;
    if (zoom_state && f > 0 && x >= zx && x < zx + f * s && y >= zy && y < zy + f * s) {
        *out_x = (x - zx) / f + zoom_source_x;
        *out_y = (y - zy) / f + zoom_source_y;
        return;
    }
    *out_x = x;
    *out_y = y;
}

struct player_keys {
    int left, right, up, down;
};

// The release first: in a poll that has both it came before the press.
static void ui_apply_player_keys(stickman_record *fig, const player_keys *k)
{
    int down = input_state.key_down, up = input_state.key_up;
    if (up == k->left || up == k->right) {
        fig->previous_command = (int8_t)fig->command;
        fig->command &= 0x0C;
    } else if (up == k->up) {
        fig->command &= (uint8_t)~0x4;
    } else if (up == k->down) {
        fig->command &= (uint8_t)~0x8;
    }
    if (down == k->left)
        fig->command |= 0x1;
    else if (down == k->right)
        fig->command |= 0x2;
    else if (down == k->up)
        fig->command |= 0x4;
    else if (down == k->down)
        fig->command |= 0x8;
}

void ui_update_player_keys(void)
{
    static const player_keys player1 = {key_left_arrow, key_right_arrow, key_up_arrow, key_down_arrow};
    static const player_keys player2 = {'a', 'd', 'w', 's'};
    ui_apply_player_keys(&stkm_figure, &player1);
    ui_apply_player_keys(&stk2_figure, &player2);
}

int ui_wait_for_release(int *buttons)
{
    int b = 0, ended = 0;
    // Keys typed meanwhile are for whatever reads keys next, not lost here.
    int held = keys_held_back;
    keys_held_back = 1;
    for (;;) {
        if (ui_poll_events()) {
            ended = 1;
            break;
        }
        b = SDL_GetMouseState(NULL, NULL);
        if (!b)
            break;
    }
    keys_held_back = held;
    if (buttons)
        *buttons = b;
    return ended;
}
