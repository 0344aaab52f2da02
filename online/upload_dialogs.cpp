// The dialogs that act on the open save: upload, tags and report.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/util.h"
#include "online/current_save.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/preview_images.h"
#include "render/primitives.h"
#include "render/window.h"
#include "save/save_preview.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs three blocking dialogs, each a loop that draws into the frame, blits it and tests the mouse
// against fixed pixel areas. The upload and tags loops restore a darkened copy of the frame after
// every blit, while the report loop simply repaints its own box. Each dialog first waits for the
// button to be released, so the press that opened it does not act inside it. The upload dialog
// only changes current_save and leaves the sending to its caller; tags and reports are posted from
// within their loops.
enum { emblem_size = 200 };

static void draw_glyph(uint32_t *buf, int x, int y, int code, int r, int g, int b, int a)
{
    char text[2] = {(char)code, 0};
    gfx_draw_text(buf, x, y, text, r, g, b, a);
}

static void darken(uint32_t *frame)
{
    gfx_fill_rect(frame, -1, -1, screen_width + 1, screen_height + 1, 0, 0, 0, 192);
}

// Both ends count: 106 to 118 covers 13 pixels.
static int inside(int mx, int my, int x0, int x1, int y0, int y1)
{
    return mx >= x0 && mx <= x1 && my >= y0 && my <= y1;
}

// The picture behind the upload dialog: a heap of sand under a warm glow,
// built once as width, height and RGBA bytes.
static const uint8_t *upload_emblem(void)
{
    // Kept for the rest of the run once built. After a failed allocation it is still NULL, so the
    // next call tries again.
    static uint8_t *image = NULL;
    if (image)
        return image;
    image = (uint8_t *)malloc(2 + emblem_size * emblem_size * 4);
    if (!image)
        return NULL;
    // The header holds each dimension in a single byte, so emblem_size cannot go beyond 255.
    image[0] = emblem_size;
    image[1] = emblem_size;
    uint8_t *p = image + 2;
    // The fixed seed gives the same speckle pattern on every run.
    uint32_t grain = 12345;
    for (int y = 0; y < emblem_size; y++) {
        for (int x = 0; x < emblem_size; x++, p += 4) {
            // The glow is 1 at column 100, row 60 and falls to 0 at a distance of 100 pixels.
            float dx = (x - 100) / 100.0f, dy = (y - 60) / 100.0f;
            float glow = 1.0f - sqrtf(dx * dx + dy * dy);
            if (glow < 0)
                glow = 0;
            // The heap: a parabola rising from the bottom edge.
            float top = 120 + (x - 100) * (x - 100) / 160.0f;
            // The speck comes from the higher bits, as the low bits of such a generator repeat
            // after a few steps. It ranges from 0 to 31, so the brightest red is 231 and no
            // channel overflows.
            grain = grain * 1103515245u + 12345u;
            int speck = (grain >> 16) & 31;
            if (y >= top) {
                p[0] = (uint8_t)(200 + speck);
                p[1] = (uint8_t)(160 + speck);
                p[2] = (uint8_t)(80 + speck / 2);
                // The sand grows more opaque by 2 per row below the surface, from 120 to a ceiling
                // of 200, which is reached 40 rows down.
                p[3] = (uint8_t)(120 + (y - top) * 2 > 200 ? 200 : 120 + (y - top) * 2);
            } else {
                p[0] = 255;
                p[1] = 180;
                p[2] = 60;
                // Squaring makes the glow fade quickly: opacity 110 at the centre, but 27 at half
                // the radius.
                p[3] = (uint8_t)(glow * glow * 110);
            }
        }
    }
    return image;
}

// Copies at most size - 1 bytes and terminates the result. The size must be at least 1, and the
// two texts must not overlap.
static void cut_copy(char *dest, int size, const char *text)
{
    size_t n = strnlen(text, (size_t)size - 1);
    memcpy(dest, text, n);
    dest[n] = 0;
}

// Moves the dialog's values into current_save. An empty name changes nothing and gives 0; 1 means
// the user's own save under its old name, which keeps its id and tags; 2 means a new save.
// Renaming one's own "Tower" to "Tower 2" therefore gives 2 and clears the id.
int online_upload_dialog_result(const char *name, const char *description, int publish)
{
    if (!name[0])
        return 0;
    int result = 1;
    // Has to run before the name and is_mine are overwritten below, since it compares against
    // their old values.
    if (strcmp(name, current_save.name) != 0 || !current_save.is_mine) {
        current_save.id[0] = 0;
        current_save.tags[0] = 0;
        result = 2;
    }
    cut_copy(current_save.name, current_save_name_size, name);
    cut_copy(current_save.description, 255, description); // at most 254 characters
    current_save.local_file_name[0] = 0;
    current_save.published = publish;
    current_save.online = 1;
    current_save.is_mine = 1;
    current_save.from_file = 0;
    return result;
}

// Edits copies in the text boxes and in publish, so closing without saving leaves current_save as
// it was. Returns what online_upload_dialog_result gives, or 0 when the dialog was closed or the
// backdrop could not be allocated. Saving with an empty name also closes it with 0.
int online_show_upload_dialog(uint32_t *frame)
{
    int thumb_size = 0;
    uint8_t *thumb = save_build_thumbnail(&thumb_size, 0);
    text_box name = {};
    name.x = 121;
    name.y = 135;
    name.w = 158;
    name.limit = 255;
    name.placeholder = "[simulation name]";
    cut_copy(name.text, sizeof(name.text), current_save.name);
    name.cursor = name.anchor = (int)strlen(name.text);
    name.focused = 1;
    text_box desc = {};
    desc.x = 109;
    desc.y = 155;
    desc.w = 166;
    desc.h = 85;
    desc.multiline = 1;
    desc.limit = 255;
    desc.placeholder = "[simulation description]";
    cut_copy(desc.text, sizeof(desc.text), current_save.description);
    desc.cursor = desc.anchor = (int)strlen(desc.text);
    int publish = current_save.published;
    copy_box id_box = {};
    int label = gfx_measure_text("Current save ID: ");
    if (current_save.id[0]) {
        cut_copy(id_box.text, sizeof(id_box.text), current_save.id);
        id_box.w = gfx_measure_text(id_box.text) + 12;
        id_box.h = 17;
        // Centres label and box as one unit, then steps over the label. With a screen 600 wide, a
        // label of 80 and a box of 60, the box starts at 230 + 80 = 310.
        id_box.x = (screen_width - (label + id_box.w)) / 2 + label;
        id_box.y = 404;
    }

    uint32_t *backdrop = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    if (!backdrop) {
        free(thumb);
        return 0;
    }
    darken(frame);
    gfx_draw_rgba_image(frame, upload_emblem(), 0, 0, 0.7f);
    // Taken after the darkening and the emblem, so one copy brings both back on each pass.
    memcpy(backdrop, frame, sizeof(uint32_t) * screen_words);

    int prev = 0, result = 0;
    // Leaves through done, because the backdrop and the thumbnail are already allocated.
    if (ui_wait_for_release(&prev))
        goto done;
    prev = 0;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        gfx_clear_rect(frame, 96, 110, 420, 186);
        gfx_draw_rect(frame, 96, 110, 420, 186, 192, 192, 192, 255);
        gfx_draw_text(frame, 104, 118, "New simulation name:", 255, 255, 255, 255);
        draw_glyph(frame, 106, 133, 0x82, 192, 192, 192, 255);
        gfx_draw_rect(frame, 104, 130, 176, 16, 192, 192, 192, 255);
        gfx_draw_rect(frame, 104, 150, 176, 95, 192, 192, 192, 255);
        ui_draw_textbox(frame, &name);
        ui_draw_textbox(frame, &desc);
        gfx_draw_rect(frame, 299, 140, 207, 131, 128, 128, 128, 255);
        if (thumb)
            gfx_draw_legacy_thumbnail(thumb, thumb_size, frame, 301, 142, 3);
        if (publish)
            draw_glyph(frame, 108, 261, 0xCF, 128, 128, 128, 255);
        int over_box = inside(mx, my, 106, 118, 259, 271);
        int c = over_box ? 255 : 128;
        gfx_draw_rect(frame, 106, 259, 12, 12, c, c, c, 255);
        gfx_draw_text(frame, 130, 256, "Publish? (Do not publish others'\nworks without permission)",
                      192, 192, 192, 255);
        gfx_draw_text(frame, 101, 285, "Save simulation", 255, 255, 255, 255);
        gfx_draw_rect(frame, 96, 280, 192, 16, 255, 255, 255, 255);
        gfx_draw_line(frame, 288, 110, 288, 296, 150, 150, 150);
        if (current_save.id[0]) {
            ui_handle_copy_box(mx, my, mb, prev, &id_box);
            gfx_draw_text(frame, id_box.x - label - 1, 409, "Current save ID: ", 255, 255, 255, 255);
            ui_draw_copy_box(frame, &id_box);
        }
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        // Wipes this pass's drawing after it has been shown. It also means the frame holds the
        // bare backdrop when the loop ends.
        memcpy(frame, backdrop, sizeof(uint32_t) * screen_words);
        // Both boxes need the button state of the previous pass, so prev is updated only after
        // them. What they change shows up on the next pass.
        ui_handle_textbox(mx, my, mb, prev, &name);
        ui_handle_textbox(mx, my, mb, prev, &desc);

        int click = mb && !prev;
        int key = input_state.key_down;
        prev = mb;
        if (click && over_box)
            publish = !publish;
        // Two areas save: the glyph beside the name and the wide button at the bottom.
        if ((click && (inside(mx, my, 105, 118, 132, 145) || inside(mx, my, 96, 287, 280, 295))) ||
            key == key_enter) {
            result = online_upload_dialog_result(name.text, desc.text, publish);
            break;
        }
        // While the name has focus, Escape only takes the focus away; the next one closes the
        // dialog.
        if (key == key_escape) {
            if (name.focused) {
                name.focused = 0;
                continue;
            }
            break;
        }
    }
done:
    // Holds back until the button is up, so the closing press does not reach whatever lies
    // underneath.
    ui_wait_for_release(NULL);
    free(backdrop);
    free(thumb);
    return result;
}

// The tags of the open save, split at blanks into out (at most max).
static int split_tags(char *copy, char **out, int max)
{
    // strtok writes terminators into copy and the results point into it, so copy must outlive out.
    // Repeated blanks give no empty tags, and tags past max are dropped.
    int n = 0;
    for (char *t = strtok(copy, " "); t && n < max; t = strtok(NULL, " "))
        out[n++] = t;
    return n;
}

// Rows are 16 pixels apart from 98, so the eleventh starts at 258 and ends above the entry box at
// 280. A twelfth would start at 274 and run into it.
enum { tag_rows_max = 11 };

// Splits the tag text afresh on every pass, so a change made by a request shows at once. At most
// one operation is sent per pass. The lists of voted tags live only as long as the dialog, so the
// marks are gone when it is opened again.
void online_show_tags_dialog(uint32_t *frame)
{
    text_box box = {};
    box.x = 235;
    box.y = 285;
    box.w = 158;
    box.limit = 255;
    box.placeholder = "[new tag]";
    text_list *voted_up = NULL, *voted_down = NULL;
    gfx_fill_rect(frame, -1, -1, 613, screen_height + 1, 0, 0, 0, 192);
    uint32_t *backdrop = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    if (!backdrop)
        return;
    memcpy(backdrop, frame, sizeof(uint32_t) * screen_words);
    int prev = 0, failed = 0;
    if (ui_wait_for_release(&prev))
        goto done;
    prev = 0;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        int click = mb && !prev;
        // Keeps the previous button state for the text box. prev itself is updated early, so the
        // continue after a request cannot leave it stale.
        int was = prev;
        prev = mb;
        int editor = current_save.is_mine || session.admin || session.moderator;
        int staff = session.admin || session.moderator;
        char copy[current_save_text_size];
        cut_copy(copy, sizeof(copy), current_save.tags);
        char *tags[tag_rows_max];
        int count = split_tags(copy, tags, tag_rows_max);

        gfx_clear_rect(frame, 210, 64, 192, 256);
        gfx_draw_rect(frame, 210, 64, 192, 256, 192, 192, 192, 255);
        gfx_draw_text(frame, 218, 72, "Current tags:", 255, 255, 255, 255);
        const char *op = NULL, *op_tag = NULL;
        int op_vote = 0;
        for (int i = 0; i < count; i++) {
            int y = 98 + 16 * i;
            int up = util_find_in_text_list(voted_up, tags[i]);
            int down = util_find_in_text_list(voted_down, tags[i]);
            // Staff can vote on any save and repeatedly; others vote once per tag while the dialog
            // is open, and not on their own save.
            int votes = staff || (!current_save.is_mine && !up && !down);
            // Editors have the delete glyph at 230, which pushes the vote glyphs 14 pixels to the
            // right.
            int vx = editor ? 244 : 230;
            if (editor) {
                draw_glyph(frame, 230, y + 1, 0x86, 160, 48, 32, 255);
                draw_glyph(frame, 230, y + 1, 0x85, 255, 255, 255, 255);
            }
            if (votes) {
                draw_glyph(frame, vx, y + 1, 0x88, 32, 144, 32, 255);
                draw_glyph(frame, vx, y + 1, 0x87, 255, 255, 255, 255);
                draw_glyph(frame, vx + 14, y + 1, 0x88, 144, 48, 32, 255);
                draw_glyph(frame, vx + 14, y + 1, 0xA2, 255, 255, 255, 255);
            }
            const char *mark = up ? " - voted!" : down ? " - voted." : "";
            int tx = vx + 28;
            // The tag is clipped so that its mark still ends by column 398. For an editor tx is
            // 272, which leaves 126 pixels minus the mark.
            int room = 398 - tx - (mark[0] ? gfx_measure_text(mark) : 0);
            int end = gfx_draw_text_clipped(frame, tx, y + 2, room, tags[i], 192, 192, 192, 255);
            if (up)
                gfx_draw_text(frame, end, y + 2, mark, 48, 192, 48, 255);
            else if (down)
                gfx_draw_text(frame, end, y + 2, mark, 192, 64, 32, 255);
            if (!click || my < y || my > y + 13)
                continue;
            // The areas adjoin without overlapping: for an editor, delete covers 228 to 241, the
            // up vote 242 to 255 and the down vote 256 to 269.
            if (editor && mx >= 228 && mx <= 241) {
                op = "delete";
                op_tag = tags[i];
            } else if (votes && mx >= vx - 2 && mx <= vx + 11) {
                op = "vote";
                op_tag = tags[i];
                op_vote = 1;
            } else if (votes && mx >= vx + 12 && mx <= vx + 25) {
                op = "down";
                op_tag = tags[i];
                op_vote = -1;
            }
        }
        draw_glyph(frame, 221, 283, 0x86, 32, 144, 32, 255);
        draw_glyph(frame, 221, 283, 0x89, 255, 255, 255, 255);
        gfx_draw_rect(frame, 218, 280, 176, 16, 192, 192, 192, 255);
        ui_draw_textbox(frame, &box);
        gfx_draw_text(frame, 215, 309, "Close", 255, 255, 255, 255);
        gfx_draw_rect(frame, 210, 304, 192, 16, 192, 192, 192, 255);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        memcpy(frame, backdrop, sizeof(uint32_t) * screen_words);
        int key = input_state.key_down;
        // Noted before the box handles its input, which may change the focus. Enter and Escape
        // below depend on the focus the user had when pressing.
        int was_focused = box.focused;
        ui_handle_textbox(mx, my, mb, was, &box);

        // Declared outside the branch because op_tag may point to it until the request takes its
        // copy.
        char typed[text_box_size];
        if (!op && ((click && inside(mx, my, 219, 232, 282, 295)) ||
                    (key == key_enter && was_focused))) {
            cut_copy(typed, sizeof(typed), box.text);
            box.text[0] = 0;
            box.cursor = box.anchor = 0;
            if (typed[0]) {
                op = "add";
                op_tag = typed;
            }
        } else if (key == key_enter && !was_focused) {
            break;
        }
        if (op) {
            char tag[current_save_text_size];
            cut_copy(tag, sizeof(tag), op_tag); // the list changes under the request
            if (op_vote > 0)
                util_push_text_list(&voted_up, tag);
            else if (op_vote < 0)
                util_push_text_list(&voted_down, tag);
            // A nonzero result means failure and ends the dialog.
            if (online_post_tag_op(frame, op, tag)) {
                failed = 1;
                break;
            }
            // Skips the closing tests, so the next pass starts with the updated tags.
            continue;
        }
        // In the focused box Escape discards the text and the focus; otherwise it closes the
        // dialog.
        if (key == key_escape) {
            if (was_focused) {
                box.text[0] = 0;
                box.cursor = box.anchor = 0;
                box.focused = 0;
            } else {
                break;
            }
        }
        if (mb && inside(mx, my, 210, 402, 304, 319))
            break;
    }
done:
    if (!failed) {
        ui_wait_for_release(NULL);
        // Clears the Enter or Escape that closed the dialog, so the caller does not act on it too.
        input_state.key_down = 0;
    }
    util_free_text_list(&voted_up);
    util_free_text_list(&voted_down);
    free(backdrop);
}

// Returns 1 only when the report was accepted. It needs no backdrop: the opaque fill at the top of
// each pass covers everything the dialog draws, and the darkened surroundings stay untouched.
int online_show_report_dialog(uint32_t *frame, const char *id)
{
    text_box box = {};
    box.x = 209;
    box.y = 159;
    box.w = 211;
    box.h = 88;
    box.multiline = 1;
    box.limit = 255;
    box.placeholder = "Report details";
    darken(frame);
    int prev = 0, result = 0;
    if (ui_wait_for_release(&prev))
        return 0;
    prev = 0;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        gfx_fill_rect(frame, 200, 150, 229, 124, 0, 0, 0, 255);
        gfx_draw_rect(frame, 200, 150, 229, 124, 255, 255, 255, 255);
        gfx_draw_rect(frame, 205, 155, 219, 96, 255, 255, 255, 170);
        gfx_draw_rect(frame, 200, 256, 50, 18, 255, 255, 255, 255);
        gfx_draw_text(frame, 213, 261, "Cancel", 255, 255, 255, 255);
        gfx_draw_rect(frame, 379, 256, 50, 18, 255, 255, 255, 255);
        gfx_draw_text(frame, 392, 261, "Report", 255, 255, 255, 255);
        int on_row = my >= 257 && my <= 273;
        int on_report = on_row && mx >= 380 && mx <= 428;
        int on_cancel = on_row && mx >= 201 && mx <= 249;
        // The faint highlight does not build up from pass to pass, because the box is refilled
        // first.
        if (on_report)
            gfx_fill_rect(frame, 379, 256, 50, 18, 255, 255, 255, 40);
        if (on_cancel)
            gfx_fill_rect(frame, 200, 256, 50, 18, 255, 255, 255, 40);
        ui_draw_textbox(frame, &box);
        gfx_blit_screen(0, 0, screen_width, screen_height, frame, screen_width);
        ui_handle_textbox(mx, my, mb, prev, &box);
        prev = mb;
        // One press makes one attempt: the loop ends whether or not the post succeeded, so a held
        // button cannot send the report twice.
        if (mb && on_report) {
            if (online_post_report(frame, id, box.text)) {
                ui_show_info_dialog(frame, "Success", "This save has been reported");
                result = 1;
            }
            break;
        }
        if (mb && on_cancel)
            break;
    }
    ui_wait_for_release(NULL);
    return result;
}
