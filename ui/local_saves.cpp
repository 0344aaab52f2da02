// The save-to-disk dialog and the local save browser.
#include "ui/local_saves.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/util.h"
#include "online/current_save.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/primitives.h"
#include "render/window.h"
#include "save/save_decoder.h"
#include "save/save_encoder.h"
#include "save/save_state.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "render/image_resample.h"
#include "save/save_preview.h"
#include "ui/save_files.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Encodes the simulation into a file under "Saves" and lists, previews, opens and deletes the
// files there. The save dialog builds the encoded bytes once, before its loop, and writes that
// same buffer when Save is pressed. The browser holds one list of the folder, picks the shown
// entries by the search text, scrolls them and draws them into a scratch buffer, of which the
// grid's rows are then copied into the frame. Both loops compare the mouse buttons with those of
// the frame before to tell a new press from a held one. Opening a file, or saving while from_file
// is set, stores the file's name and bytes in current_save.
enum {
    thumb_w = 102,
    thumb_h = 64,
    preview_w = 204,
    preview_h = 128,
    icon_size = 200,
    row_height = 84,
    grid_top = 104,
    grid_bottom = 361,
};

// The save icon: a picture above a green arrow pointing into a disc.
static uint8_t save_icon[2 + icon_size * icon_size * 4];

// Pixels start at byte 2, after the width and height bytes. There is no bounds check: x and y must
// lie in 0..199.
static void icon_pixel(int x, int y, int r, int g, int b, int a)
{
    uint8_t *p = save_icon + 2 + (y * icon_size + x) * 4;
    p[0] = (uint8_t)r;
    p[1] = (uint8_t)g;
    p[2] = (uint8_t)b;
    p[3] = (uint8_t)a;
}

static const uint8_t *get_save_icon(void)
{
    // The width byte doubles as the "already built" flag: static storage starts as zero, and 200
    // is stored on the first call.
    if (save_icon[0])
        return save_icon;
    save_icon[0] = save_icon[1] = icon_size;
    for (int y = 0; y < icon_size; y++) {
        for (int x = 0; x < icon_size; x++) {
            // Offsets from the disc's centre. Pixels that no branch below claims stay zero, alpha
            // included.
            int dx = x - 100, dy = y - 150;
            if (x >= 50 && x < 150 && y >= 10 && y < 70) {
                int edge = x < 53 || x >= 147 || y < 13 || y >= 67;
                if (edge)
                    icon_pixel(x, y, 220, 220, 220, 255);
                else
                    icon_pixel(x, y, 60 + y, 90 + x / 3, 200, 255);
            } else if (y >= 70 && y < 105 && x >= 88 && x < 112) {
                // The arrow's shaft, 24 pixels wide; the next branch is its head, which narrows
                // from 39 pixels at y 105 to one at y 124.
                icon_pixel(x, y, 40, 200, 60, 255);
            } else if (y >= 105 && y < 125 && abs(x - 100) < 125 - y) {
                icon_pixel(x, y, 40, 200, 60, 255);
            } else if (dx * dx + dy * dy * 9 < 70 * 70) {
                // Weighting dy by 9 flattens the circle to a third of its height: 69 pixels to
                // each side but 23 up and down. What lies beyond radius 62 is the lighter rim.
                int rim = dx * dx + dy * dy * 9 > 62 * 62;
                icon_pixel(x, y, rim ? 200 : 120, rim ? 200 : 120, rim ? 210 : 140, 255);
            }
        }
    }
    return save_icon;
}

// With '/' refused, the name stays a single path component, so a path built as "Saves/" plus name
// cannot lead into another folder.
int ui_valid_save_name(const char *name)
{
    if (!name || !name[0] || strchr(name, '/'))
        return 0;
    return strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// The temporary file sits beside the target, so the rename stays in one folder. Until it happens
// the old file is untouched, and a failure on the way leaves it as it was.
int ui_write_file_atomic(const char *path, const uint8_t *data, int size)
{
    char temp[600];
    // snprintf returns the length it needed, so a cut path is caught here: 595 characters plus
    // ".tmp" still fit with the terminator, 596 do not.
    if (snprintf(temp, sizeof(temp), "%s.tmp", path) >= (int)sizeof(temp))
        return 0;
    FILE *f = fopen(temp, "wb");
    if (!f)
        return 0;
    // A negative size is refused before the cast would make it huge. Size 0 counts as success and
    // gives an empty file.
    int ok = size >= 0 && fwrite(data, 1, (size_t)size, f) == (size_t)size;
    // Closing flushes the buffered bytes, so a full disk may show up only here. It has to come
    // before the rename, or an incomplete file could replace a good one.
    if (fclose(f) != 0)
        ok = 0;
    if (ok && rename(temp, path) != 0)
        ok = 0;
    if (!ok)
        remove(temp);
    return ok;
}

// Takes ownership of data, which must come from malloc and must not be freed by the caller
// afterwards. Null data forces the size to 0, so the pair stays consistent.
static void replace_last_data(uint8_t *data, int size)
{
    free(current_save.last_data);
    current_save.last_data = data;
    current_save.last_size = data ? size : 0;
}

// Cuts text that does not fit to size - 1 bytes and terminates it in every case, so size must be
// at least 1.
static void set_text(char *field, size_t size, const char *text)
{
    size_t n = 0;
    while (n + 1 < size && text[n]) {
        field[n] = text[n];
        n++;
    }
    field[n] = 0;
}

// Writes the save under the box's name; 1 when the dialog is done. An
// overwrite refused with Escape sets *escaped, as that Escape also counts
// for the dialog.
static int save_under_name(uint32_t *frame, const char *name, const uint8_t *data, int size,
                           int *escaped)
{
    // Each refusal returns 0, which keeps the dialog open with the typed name so the player can
    // correct it.
    if (!ui_valid_save_name(name)) {
        ui_show_error_dialog(frame, 0, "A save name must not be empty, \".\" or \"..\", or hold '/'.");
        return 0;
    }
    if (!data) {
        ui_show_error_dialog(frame, 0, "This simulation cannot be saved.");
        return 0;
    }
    char path[600], file_name[300];
    snprintf(path, sizeof(path), "%s%s%s.cgs", "Saves", "/", name);
    snprintf(file_name, sizeof(file_name), "%s.cgs", name);
    // The result is ignored because the folder usually exists already; if it could not be created,
    // the write below fails and reports it.
    mkdir("Saves", 0755);
    struct stat st;
    if (stat(path, &st) == 0 &&
        !ui_show_confirm_dialog(frame, "A save with the name already exists.", path, "Overwrite")) {
        *escaped = ui_confirm_closing_key == key_escape;
        return 0;
    }
    if (!ui_write_file_atomic(path, data, size)) {
        ui_show_error_dialog(frame, 0, "Unable to write to save file.");
        return 0;
    }
    // Only a simulation that came from a local file follows the new name; otherwise current_save
    // stays as it is.
    if (current_save.from_file) {
        set_text(current_save.local_file_name, sizeof(current_save.local_file_name), file_name);
        // The caller frees data, so current_save needs its own copy. Asking for at least one byte
        // keeps a null result meaning failure, in which case last_data is cleared.
        uint8_t *copy = (uint8_t *)malloc(size > 0 ? (size_t)size : 1);
        if (copy)
            memcpy(copy, data, (size_t)size);
        replace_last_data(copy, size);
    }
    return 1;
}

// Returns a new dw by dh image that the caller frees, or null. Null data is accepted, so the
// result of a failed read or encode can be passed straight in.
static uint32_t *make_preview(const uint8_t *data, int size, int dw, int dh)
{
    if (!data)
        return NULL;
    int w = 0, h = 0;
    uint32_t *full = save_render_preview(data, size, &w, &h);
    if (!full)
        return NULL;
    uint32_t *small = gfx_resize_image_bilinear(full, w, h, dw, dh);
    free(full);
    return small;
}

static void draw_save_dialog(uint32_t *frame, text_box *box, const uint32_t *preview)
{
    gfx_clear_rect(frame, 202, 114, 224, 196);
    gfx_draw_rect(frame, 204, 116, 220, 192, 192, 192, 192, 255);
    gfx_draw_text(frame, 212, 124, "Filename:", 255, 255, 255, 255);
    gfx_draw_rect(frame, 212, 136, 204, 16, 255, 255, 255, 180);
    gfx_draw_image(frame, preview, 212, 156, preview_w, preview_h, 255);
    gfx_draw_rect(frame, 212, 156, preview_w, preview_h, 192, 192, 192, 255);
    gfx_draw_rect(frame, 204, 292, 220, 16, 192, 192, 192, 255);
    gfx_draw_text(frame, 212, 296, "Save", 255, 255, 255, 255);
    ui_draw_textbox(frame, box);
    // The extension follows the typed text: a name 40 pixels wide puts it at x 256. It is left out
    // when the box is empty and unfocused.
    if (box->text[0] || box->focused) {
        int w = gfx_measure_text(box->text);
        gfx_draw_text(frame, 216 + (w > 0 ? w : 0), 141, ".cgs", 240, 240, 255, 180);
    }
}

int ui_show_save_to_disk_dialog(uint32_t *frame)
{
    uint32_t *copy = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    if (!copy)
        return 0;
    int size = 0;
    // Shift is read once, as the dialog opens; pressing it later has no effect on the bytes to be
    // saved.
    int with_pressure = save_mode == 3 && (input_state.modifiers & mod_shift);
    uint8_t *data = save_build(&size, 0, 0, grid_width, grid_height, wall_map, velocity_x_map,
                               velocity_y_map, pressure_map, fan_vx_map, fan_vy_map, signs, parts,
                               with_pressure);
    // data may be null here. The dialog still opens then, and pressing Save reports that the
    // simulation cannot be saved.
    uint32_t *preview = make_preview(data, size, preview_w, preview_h);

    text_box *box = (text_box *)calloc(1, sizeof(text_box));
    if (!box) {
        free(copy);
        free(data);
        free(preview);
        return 0;
    }
    box->x = 215;
    box->y = 141;
    box->w = 200;
    box->margin = 1;
    box->limit = 255;
    box->placeholder = "[filename]";
    box->focused = 1;
    // Offers the open file's name again, cut at its first dot since the extension is added on
    // writing: "base.cgs" becomes "base".
    if (current_save.from_file) {
        set_text(box->text, 256, current_save.local_file_name);
        char *dot = strchr(box->text, '.');
        if (dot)
            *dot = 0;
        box->cursor = box->anchor = (int)strlen(box->text);
    }

    int prev = 0;
    if (!ui_wait_for_release(&prev)) {
        // The darkening and the icon are applied once and kept in copy. Repeating them on each
        // frame would make the background darker and darker.
        gfx_fill_rect(frame, -1, -1, screen_width, screen_height, 0, 0, 0, 192);
        gfx_draw_rgba_image(frame, get_save_icon(), 0, 0, 0.7f);
        memcpy(copy, frame, sizeof(uint32_t) * screen_words);
        while (!ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            draw_save_dialog(frame, box, preview);
            gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
            // Restores the plain backdrop right after the blit, so the next pass, or a message
            // opened by the click below, does not draw over the dialog's old pixels.
            memcpy(frame, copy, sizeof(uint32_t) * screen_words);
            ui_handle_textbox(mx, my, mb, prev, box);
            // Read before the click is handled, because save_under_name may overwrite it with the
            // Escape that closed the overwrite question.
            int done = 0, escaped = input_state.key_down == key_escape;
            // This area matches the Save rectangle that draw_save_dialog draws at 204, 292; the
            // two must move together.
            if (mx >= 205 && mx <= 423 && my >= 293 && my <= 307) {
                // Runs while the mouse is merely over the button. The text may get shorter, so
                // cursor and anchor are pulled back to its end.
                util_fit_text_to_width(box->text, 256);
                int n = (int)strlen(box->text);
                if (box->cursor > n)
                    box->cursor = n;
                if (box->anchor > n)
                    box->anchor = n;
                if (mb && !prev)
                    done = save_under_name(frame, box->text, data, size, &escaped);
            }
            // The first Escape just takes the focus from the box; one that arrives when it is
            // unfocused closes the dialog.
            if (!done && escaped) {
                if (box->focused)
                    box->focused = 0;
                else
                    done = 1;
            }
            prev = mb;
            if (done)
                break;
        }
    }
    ui_wait_for_release(NULL);
    free(box);
    free(data);
    free(preview);
    free(copy);
    return 0;
}

// --- The browser ---

// The folder is listed once when the browser opens and again after a delete;
// typing in the search box only picks the shown entries from that list, so
// the thumbnails made stay with their entries while the player types.
struct browser_state {
    file_entry *list;   // every save and stamp of the folder
    int listed;         // nodes in list
    // Borrowed pointers into list; they are invalid once list is freed, so relist rebuilds both
    // together.
    file_entry **shown; // the entries whose names hold pattern, in list order
    int count;          // entries in shown
    int first;          // index in shown of the top row's first entry, a multiple of 4
    float offset;       // 0 .. 84 within the top row
    float velocity;     // pixels per frame
    // The search text that shown was last built from, compared with the box on each frame.
    char pattern[256];
};

static void reset_scroll(browser_state *s)
{
    s->first = 0;
    s->offset = 0;
    s->velocity = 0;
}

// shown has room for every node of list, so no bound is checked. If its allocation failed, count
// stays 0. The scroll restarts because first may lie beyond the new count.
static void filter(browser_state *s)
{
    s->count = 0;
    for (file_entry *e = s->list; e && s->shown; e = e->next)
        if (ui_save_name_matches(e->name, s->pattern))
            s->shown[s->count++] = e;
    reset_scroll(s);
}

// Frees every entry, so no file_entry pointer taken earlier may be used afterwards. The pattern is
// kept, and the new list is filtered by it at once.
static void relist(browser_state *s)
{
    ui_free_file_list(s->list);
    free(s->shown);
    s->list = ui_list_local_saves(NULL, &s->listed);
    s->shown = (file_entry **)malloc(sizeof(file_entry *) * (size_t)(s->listed > 0 ? s->listed : 1));
    filter(s);
}

static void scroll(browser_state *s)
{
    // The wheel changes the speed, not the position, within -5..5. It is zeroed once used, so that
    // the same turn is not added again on the next frame.
    if (input_state.wheel) {
        float v = s->velocity - (float)input_state.wheel;
        s->velocity = v < -5 ? -5 : v > 5 ? 5 : v;
        input_state.wheel = 0;
    }
    s->offset += s->velocity;
    // Losing 1% per frame, a speed of 5 coasts about 500 pixels, close to six rows, before it dies
    // out.
    s->velocity *= 0.99f;
    // A full row scrolled off moves first on: offset 82 at speed 5 gives 87, which becomes first +
    // 4 and offset 3. With 16 or fewer entries left from first, it stops one row down, with the
    // last three rows in view: 20 entries stop at first 4.
    if (s->offset >= row_height && s->count > 0) {
        if (s->count - s->first <= 16) {
            s->offset = row_height;
        } else {
            s->first += 4;
            s->offset -= row_height;
        }
    }
    // Up to 12 entries fill three rows, which fit the grid, so there is nothing to scroll.
    if (s->count >= 1 && s->count <= 12)
        s->offset = 0;
    // Going up borrows a row: first 8 at offset -2 becomes first 4 at offset 82. One row per frame
    // is enough because the speed is capped at 5.
    if (s->offset < 0 && s->count > 0) {
        if (s->first >= 4) {
            s->first -= 4;
            s->offset += row_height;
        } else {
            s->offset = 0;
        }
    }
}

// 1 when the save was opened.
static int open_entry(uint32_t *frame, const file_entry *e)
{
    int size = 0;
    uint8_t *data = (uint8_t *)util_read_file(e->path, &size);
    if (!data) {
        ui_show_error_dialog(frame, 0, "Unable to read save file");
        return 0;
    }
    if (save_load(data, size, load_open, 0, 0, wall_map, velocity_x_map, velocity_y_map,
                  pressure_map, fan_vx_map, fan_vy_map, signs, parts, particle_map) != load_ok) {
        free(data);
        ui_show_error_dialog(frame, 0, "Save data corrupt");
        return 0;
    }
    // Reached only after a successful load, so a file that cannot be read or decoded leaves
    // current_save alone. The new name and flag are set after this call so that they are what
    // remains.
    current_save_forget();
    set_text(current_save.local_file_name, sizeof(current_save.local_file_name), e->name);
    current_save.from_file = 1;
    // Hands the file's bytes over to current_save, so data is not freed on this path.
    replace_last_data(data, size);
    return 1;
}

static void make_thumbnail(file_entry *e)
{
    int size = 0;
    uint8_t *data = (uint8_t *)util_read_file(e->path, &size);
    e->thumb = make_preview(data, size, thumb_w, thumb_h);
    free(data);
    // A blank picture stands in for a file without a preview; with thumb left null, the file would
    // be read again on each frame.
    if (!e->thumb)
        e->thumb = (uint32_t *)calloc(thumb_w * thumb_h, sizeof(uint32_t));
}

static int delete_entry(uint32_t *frame, browser_state *s, const file_entry *e)
{
    if (!ui_show_confirm_dialog(frame, "Do you want to delete?", e->name, "Delete"))
        return 0;
    remove(e->path);
    // This frees e, so its path has to be used before, and the caller must not touch the entry
    // afterwards.
    relist(s);
    // rmdir removes only an empty directory, so a folder that still holds other files stays.
    if (s->listed == 0)
        rmdir("Saves/");
    return 1;
}

// The grid, drawn into scratch; 1 when a save was opened.
static int draw_grid(uint32_t *frame, uint32_t *scratch, browser_state *s, int mx, int my, int mb,
                     int prev)
{
    // At most one thumbnail is decoded per frame, so a large folder fills in gradually instead of
    // stalling the browser.
    int made = 0;
    for (int k = 0; s->first + k < s->count; k++) {
        file_entry *e = s->shown[s->first + k];
        // Four columns 110 pixels apart: entry k = 5 at offset 10 lands in column 1, row 1, at x
        // 208, y 184.
        int x = 98 + 110 * (k % 4), y = 110 + row_height * (k / 4) - (int)s->offset;
        if (y > 362)
            break;
        int on_delete = mx >= x + 98 && mx <= x + 108 && my >= y - 6 && my <= y + 4;
        int under = y < my && my <= y + 65 && x < mx && mx <= x + 101 && 110 < my && my <= 361;
        // The delete mark lies on the thumbnail's corner; a press there only deletes.
        if (on_delete && mb && !prev) {
            // Leaves at once whatever the answer, as a confirmed delete has replaced the list that
            // this loop walks.
            delete_entry(frame, s, e);
            return 0;
        }
        if (under && !on_delete && mb) {
            if (open_entry(frame, e))
                return 1;
        }
        if (!e->thumb && !made) {
            make_thumbnail(e);
            made = 1;
        }
        gfx_draw_image(scratch, e->thumb, x, y, thumb_w, thumb_h, 255);
        gfx_draw_rect(scratch, x, y, thumb_w, thumb_h, 255, 255, 255, 190);
        // x + 51 is the middle of the 102-pixel thumbnail: at x 98, a name 60 wide starts at 119.
        int nx = x + 51 - gfx_measure_text(e->name) / 2;
        if (under)
            gfx_draw_text(scratch, nx, y + 67, e->name, 255, 255, 255, 255);
        else
            gfx_draw_text(scratch, nx, y + 67, e->name, 240, 240, 255, 180);
        gfx_draw_text(scratch, x + 98, y - 6, "\x86", on_delete ? 255 : 160, 48, 32, 255);
        gfx_draw_text(scratch, x + 98, y - 6, "\x85", 255, 255, 255, 255);
    }
    return 0;
}

void ui_show_local_save_browser(uint32_t *frame)
{
    // Drawing the grid apart from the frame lets rows that are partly scrolled out be clipped by
    // copying just the visible band.
    uint32_t *scratch = (uint32_t *)calloc(screen_words, sizeof(uint32_t));
    browser_state *s = (browser_state *)calloc(1, sizeof(browser_state));
    text_box *box = (text_box *)calloc(1, sizeof(text_box));
    if (!scratch || !s || !box) {
        free(scratch);
        free(s);
        free(box);
        return;
    }
    box->x = 101;
    box->y = 91;
    box->w = 428;
    box->limit = 255;
    box->placeholder = "[search]";
    relist(s);
    int prev = 0, opened = 0;
    if (!ui_wait_for_release(&prev)) {
        while (!opened && !ui_poll_events()) {
            int mx, my;
            int mb = ui_get_mouse(&mx, &my);
            gfx_clear_rect(frame, 88, 60, 452, 304);
            gfx_clear_rect(scratch, 88, 60, 452, 304);
            gfx_draw_rect(frame, 90, 62, 448, 300, 192, 192, 192, 255);
            gfx_draw_text(frame, 98, 70, "Saves", 255, 216, 32, 255);
            char found[64];
            snprintf(found, sizeof(found), "Found %d save%s", s->count, s->count == 1 ? "" : "s");
            gfx_draw_text(frame, 530 - gfx_measure_text(found), 70, found, 255, 216, 32, 255);
            gfx_draw_rect(frame, 98, 86, 432, 16, 255, 255, 255, 180);
            // The list is filtered again only when the text has changed, since filter also resets
            // the scroll and would otherwise undo it on every frame.
            if (strncmp(box->text, s->pattern, sizeof(s->pattern)) != 0) {
                set_text(s->pattern, sizeof(s->pattern), box->text);
                filter(s);
            }
            scroll(s);
            if (s->count > 0)
                opened = draw_grid(frame, scratch, s, mx, my, mb, prev);
            else
                gfx_draw_text(scratch, 314 - gfx_measure_text("No saves found") / 2, 232,
                              "No saves found", 255, 255, 255, 180);
            if (opened)
                break;
            ui_draw_textbox(frame, box);
            ui_handle_textbox(mx, my, mb, prev, box);
            // Copies columns 91..537 of rows 104..361. It must follow draw_grid and precede the
            // blit; what was drawn above or below the band stays in scratch.
            for (int y = grid_top; y <= grid_bottom; y++)
                memcpy(frame + y * screen_width + 91, scratch + y * screen_width + 91,
                       sizeof(uint32_t) * (537 - 91 + 1));
            gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
            prev = mb;
            if (input_state.key_down == key_enter || input_state.key_down == key_escape)
                break;
        }
    }
    // Waits for the button to come up, so that the press which opened a save does not also act on
    // whatever handles the mouse next.
    ui_wait_for_release(NULL);
    ui_free_file_list(s->list);
    free(s->shown);
    free(s);
    free(box);
    free(scratch);
}
