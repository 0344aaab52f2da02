// Opening the SDL 1.2 window and copying the frame buffer into it.
#include "render/window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

#include "render/frame_buffer.h"
#include "render/window_x11.h"
#include "ui/confirm_hook.h"
#include "ui/ui_state.h"

int window_scale = 1;
int kiosk_enable = 0;
clipboard_selection_t clipboard_selection;

static int window_too_large;
static int window_opened_once;
static int desktop_width, desktop_height;
static int quit_registered;

// The 16 x 16 icon: falling grains over a sand pile. Letters pick colours
// from the palette below; "." is transparent.
static const char *const icon_art[16] = {
    "................",
    "......y.........",
    "..........o.....",
    "....o...........",
    "........y.......",
    "..y.........y...",
    "......o.........",
    ".......yy.......",
    "......yyoy......",
    ".....yoyyyy.....",
    "....yyyyoyyy....",
    "...yyoyyyyyoy...",
    "..yyyyyyoyyyyy..",
    ".yyoyyyyyyyoyyy.",
    "kkkkkkkkkkkkkkkk",
    "kkkkkkkkkkkkkkkk",
};

static uint8_t icon_pixels[16 * 16 * 4]; // red, green, blue, alpha

static void build_icon(void)
{
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            uint8_t *p = &icon_pixels[(y * 16 + x) * 4];
            switch (icon_art[y][x]) {
            case 'y': p[0] = 0xE8; p[1] = 0xC8; p[2] = 0x60; p[3] = 0xFF; break;
            case 'o': p[0] = 0xC8; p[1] = 0x78; p[2] = 0x28; p[3] = 0xFF; break;
            case 'k': p[0] = 0x40; p[1] = 0x38; p[2] = 0x30; p[3] = 0xFF; break;
            default: p[0] = p[1] = p[2] = p[3] = 0; break;
            }
        }
    }
}

void gfx_set_window_icon(void)
{
    build_icon();
    SDL_Surface *icon = SDL_CreateRGBSurfaceFrom(icon_pixels, 16, 16, 32, 64, 0xFF, 0xFF00,
                                                 0xFF0000, 0xFF000000);
    if (!icon)
        return;
    SDL_WM_SetIcon(icon, NULL);
    SDL_FreeSurface(icon);
}

int gfx_window_too_large(void)
{
    return window_too_large;
}

// Interns the clipboard atoms on the window's X11 display. They are created
// when missing: a server where no program has used the clipboard yet has no
// "CLIPBOARD" atom, and claiming the atom None would be an X protocol error.
static void prepare_clipboard_atoms(void)
{
    clipboard_selection_t *c = &clipboard_selection;
    c->ready = 0;
    SDL_VERSION(&c->info.version);
    if (SDL_GetWMInfo(&c->info) <= 0 || c->info.subsystem != SDL_SYSWM_X11)
        return;
    c->info.info.x11.lock_func();
    c->clipboard_atom = XInternAtom(c->info.info.x11.display, "CLIPBOARD", False);
    c->targets_atom = XInternAtom(c->info.info.x11.display, "TARGETS", False);
    c->info.info.x11.unlock_func();
    c->ready = c->clipboard_atom != None && c->targets_atom != None;
}

// Without a driver chosen by the user SDL falls back from X11 to a text-mode
// driver that fills the terminal with escape codes: only X11 is tried, and
// its failure is said once, plainly.
static int window_init_video(void)
{
    static int no_display_said;
    const char *chosen = getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0)
            return 1;
        fprintf(stderr, "Initializing SDL: %s\n", SDL_GetError());
        return 0;
    }
    setenv("SDL_VIDEODRIVER", "x11", 1);
    int ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    unsetenv("SDL_VIDEODRIVER");
    if (!ok && !no_display_said) {
        fputs("no display: set DISPLAY or SDL_VIDEODRIVER\n", stderr);
        no_display_said = 1;
    }
    return ok;
}

int gfx_open_window(void)
{
    // A video system started by this opening shows no window yet, so its
    // size is the desktop's, even after an SDL_Quit (which tests do).
    int fresh_video = !SDL_WasInit(SDL_INIT_VIDEO);
    if (!window_init_video())
        return 0;
    window_too_large = 0;
    gfx_set_window_icon();
    SDL_WM_SetCaption("Orwen5's Mod", "Grovix");
    // Registered once: every reopening would otherwise add another exit handler.
    if (!quit_registered) {
        atexit(SDL_Quit);
        quit_registered = 1;
    }
    if (!window_opened_once || fresh_video) {
        const SDL_VideoInfo *info = SDL_GetVideoInfo();
        desktop_width = info ? info->current_w : 0;
        desktop_height = info ? info->current_h : 0;
    }
    if (desktop_width < screen_width * window_scale || desktop_height < screen_height * window_scale)
        window_too_large = 1;
    if (!SDL_SetVideoMode(screen_width * window_scale, screen_height * window_scale, 32,
                          kiosk_enable ? SDL_FULLSCREEN : 0)) {
        fprintf(stderr, "Creating window: %s\n", SDL_GetError());
        return 0;
    }
    gfx_set_window_icon();
    SDL_EnableUNICODE(1);
    SDL_SetModState((SDLMod)input_state.modifiers);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    prepare_clipboard_atoms();
    window_opened_once = 1;
    return 1;
}

int gfx_set_window_mode(int scale, int kiosk)
{
    int old_scale = window_scale, old_kiosk = kiosk_enable;
    window_scale = scale;
    kiosk_enable = kiosk;
    if (gfx_open_window()) {
        if (!window_too_large)
            return 1;
        if (ui_confirm(video_buffer, "Confirm Size Change",
                       "Your screen is too large, press OK to keep the size change anyway", "OK"))
            return 1;
    }
    window_scale = old_scale;
    kiosk_enable = old_kiosk;
    gfx_open_window();
    return 0;
}

static inline uint32_t convert_pixel(const SDL_PixelFormat *f, uint32_t c)
{
    uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift);
}

void gfx_copy_to_surface(SDL_Surface *surface, int x, int y, int w, int h, const uint32_t *src,
                         int src_pitch, int scale)
{
    if (!surface || !surface->pixels || surface->format->BytesPerPixel != 4 || scale < 1)
        return;
    // Nothing reaches outside the surface, whatever its size and the scale.
    if (x < 0 || y < 0)
        return;
    if ((x + w) * scale > surface->w)
        w = surface->w / scale - x;
    if ((y + h) * scale > surface->h)
        h = surface->h / scale - y;
    if (w <= 0 || h <= 0)
        return;
    int direct = SDL_MapRGB(surface->format, 0x33, 0x55, 0x77) == 0x335577;
    int dst_pitch = surface->pitch / 4;
    uint32_t *dst = (uint32_t *)surface->pixels + y * scale * dst_pitch + x * scale;
    for (int row = 0; row < h; row++, src += src_pitch) {
        for (int copy = 0; copy < scale; copy++, dst += dst_pitch) {
            if (scale == 1 && direct) {
                memcpy(dst, src, (size_t)w * 4);
                continue;
            }
            for (int col = 0; col < w; col++) {
                uint32_t c = direct ? src[col] : convert_pixel(surface->format, src[col]);
                for (int k = 0; k < scale; k++)
                    dst[col * scale + k] = c;
            }
        }
    }
}

static void blit_scaled(int x, int y, int w, int h, const uint32_t *src, int src_pitch, int scale)
{
    SDL_Surface *surface = SDL_GetVideoSurface();
    if (!surface)
        return;
    int locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) < 0)
        return;
    gfx_copy_to_surface(surface, x, y, w, h, src, src_pitch, scale);
    if (locked)
        SDL_UnlockSurface(surface);
    SDL_UpdateRect(surface, 0, 0, 0, 0);
}

void gfx_blit_1x(int x, int y, int w, int h, const uint32_t *src, int src_pitch)
{
    blit_scaled(x, y, w, h, src, src_pitch, 1);
}

void gfx_blit_2x(int x, int y, int w, int h, const uint32_t *src, int src_pitch)
{
    blit_scaled(x, y, w, h, src, src_pitch, 2);
}

void gfx_blit_screen(int x, int y, int w, int h, const uint32_t *src, int src_pitch)
{
    if (window_scale == 2)
        gfx_blit_2x(x, y, w, h, src, src_pitch);
    else
        gfx_blit_1x(x, y, w, h, src, src_pitch);
}
