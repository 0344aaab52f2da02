// The message shown when the processor lacks this build's vector unit.
//
// It runs before anything else (see app/main.cpp), so this file is built
// without SSE or SSE2 instructions (an optimised build otherwise moves its
// pictures with SSE) and uses nothing of the program's own drawing code: it
// draws the error box with its own small glyph loop from the font data,
// straight into an SDL window, and waits for it to be dismissed.
#pragma GCC target("no-sse", "fpmath=387")

#include "app/cpu_report.h"

#include <stdio.h>

#include <SDL.h>

#include "render/font_data.h"

static const char cpu_message[] = "Unsupported CPU. Try another version.";

enum { box_width = 629, box_height = 424 };

static uint32_t report_picture[box_width * box_height];

static void report_pixel(int x, int y, uint32_t colour)
{
    if (x >= 0 && x < box_width && y >= 0 && y < box_height)
        report_picture[y * box_width + x] = colour;
}

// Coverage levels 1..3 of a glyph become a third, two thirds and the full colour.
static int report_text(int x, int y, const char *text, uint32_t colour)
{
    for (const unsigned char *s = (const unsigned char *)text; *s; s++) {
        const uint8_t *glyph = &font_glyphs[font_offsets[*s]];
        int w = glyph[0];
        for (int k = 0; k < font_rows * w; k++) {
            int level = (glyph[1 + (k >> 2)] >> ((k & 3) * 2)) & 3;
            if (!level)
                continue;
            uint32_t c = 0;
            for (int shift = 0; shift < 24; shift += 8)
                c |= ((((colour >> shift) & 0xFF) * (uint32_t)level / 3) & 0xFF) << shift;
            report_pixel(x + k % w, y + k / w, c);
        }
        x += w;
    }
    return x;
}

static void report_outline(int x, int y, int w, int h, uint32_t colour)
{
    for (int i = x; i <= x + w; i++) {
        report_pixel(i, y, colour);
        report_pixel(i, y + h, colour);
    }
    for (int j = y + 1; j < y + h; j++) {
        report_pixel(x, j, colour);
        report_pixel(x + w, j, colour);
    }
}

// The error box as the standard dialogs lay it out for a one-line message.
static void report_draw_box(void)
{
    const int h = font_line_height, top = 192 - (h + 52) / 2;
    for (int j = top - 1; j < top - 2 + h + 52; j++)
        for (int i = 185; i < 184 + 244; i++)
            report_pixel(i, j, 0);
    report_outline(186, top, 240, h + 48, 0xC0C0C0);
    report_text(194, top + 8, "Error:", 0xFF4020);
    report_text(194, top + 26, cpu_message, 0xFFFFFF);
    report_outline(186, top + h + 32, 240, 16, 0xC0C0C0);
    report_text(191, top + h + 37, "Dismiss", 0xFFFFFF);
}

static void report_show(SDL_Surface *screen)
{
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0)
        return;
    const SDL_PixelFormat *f = screen->format;
    for (int y = 0; y < box_height && y < screen->h; y++) {
        uint32_t *row = (uint32_t *)((uint8_t *)screen->pixels + y * screen->pitch);
        for (int x = 0; x < box_width && x < screen->w; x++) {
            uint32_t c = report_picture[y * box_width + x];
            row[x] = (((c >> 16 & 0xFF) >> f->Rloss) << f->Rshift) |
                     (((c >> 8 & 0xFF) >> f->Gloss) << f->Gshift) |
                     (((c & 0xFF) >> f->Bloss) << f->Bshift);
        }
    }
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

int app_report_unsupported_cpu(void)
{
    fprintf(stderr, "%s\n", cpu_message);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return 1;
    SDL_WM_SetCaption("Orwen5's Mod", "Grovix");
    SDL_Surface *screen = SDL_SetVideoMode(box_width, box_height, 32, 0);
    if (!screen || screen->format->BytesPerPixel != 4) {
        SDL_Quit();
        return 1;
    }
    report_draw_box();
    report_show(screen);
    const int row = 192 - (font_line_height + 52) / 2 + font_line_height + 32;
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT)
            break;
        if (e.type == SDL_KEYDOWN && (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_ESCAPE))
            break;
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && e.button.x >= 186 &&
            e.button.x <= 425 && e.button.y >= row && e.button.y <= row + 16)
            break;
        if (e.type == SDL_VIDEOEXPOSE)
            report_show(screen);
    }
    SDL_Quit();
    return 1;
}
