// The online save view: details, comments and preview of one save, with its
// downloads polled in parallel while the view keeps drawing.
#include "online/save_view.h"

#include <cjson/cJSON.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/prefs.h"
#include "base/util.h"
#include "online/current_save.h"
#include "online/http_client.h"
#include "online/online_dialogs.h"
#include "online/save_server.h"
#include "online/server_replies.h"
#include "online/session.h"
#include "online/thumbnail_cache.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/image_resample.h"
#include "render/preview_images.h"
#include "render/primitives.h"
#include "render/window.h"
#include "save/save_decoder.h"
#include "save/save_preview.h"
#include "sim/sim_state.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/item_descriptions.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs the view of one online save as a loop that polls downloads, draws and handles input once
// per pass. online_show_save_view allocates the state, starts the requests and hands over to
// run_view; afterwards it cancels what still runs and frees everything. Finished downloads set
// flags in view_state, and the loop draws the results into a lasting backdrop that is copied to
// the frame in each pass, under the buttons and text boxes. Opening needs both the save data and
// the info; on success the data's ownership moves to current_save.
enum {
    preview_w = 306,
    preview_h = 192,
    list_top = 50,
    // The lowest pixel a comment's text may reach; a row that would pass it is not drawn.
    list_bottom = 367,
    comment_x = 367,
    comment_wrap = 202,
    // Keeps the description clear of the buttons, which start at y 356.
    description_lines_bottom = 350,
};

static void free_slot(char **slot)
{
    // Clearing the pointer lets a slot be freed again later, and lets it stand for a missing text
    // until it is refilled.
    free(*slot);
    *slot = NULL;
}

// A heap copy of a JSON string member cut to max characters; NULL when the
// member is missing or no string.
static char *json_text(const cJSON *item, const char *name, int max)
{
    const cJSON *v = cJSON_GetObjectItemCaseSensitive(item, name);
    if (!cJSON_IsString(v) || !v->valuestring)
        return NULL;
    // The cut counts bytes, not letters. The caller owns the copy.
    size_t n = strlen(v->valuestring);
    if (n > (size_t)max)
        n = (size_t)max;
    char *out = (char *)malloc(n + 1);
    if (!out)
        return NULL;
    memcpy(out, v->valuestring, n);
    out[n] = 0;
    return out;
}

int online_read_comment_page(save_info *info, int start, const char *json)
{
    // Stores a page of comments at index start and returns 1 if the reply was a JSON array. A
    // start outside the arrays changes nothing.
    if (start < 0 || start >= save_info_comment_limit)
        return 0;
    int end = start + online_comment_page_size;
    if (end > save_info_comment_limit)
        end = save_info_comment_limit;
    // The page's slots are emptied before parsing, so a bad reply leaves them NULL instead of
    // showing old texts. In that case comment_count keeps its value.
    for (int i = start; i < end; i++) {
        free_slot(&info->comments[i]);
        free_slot(&info->comment_users[i]);
        free_slot(&info->comment_user_ids[i]);
        free_slot(&info->comment_dates[i]);
    }
    cJSON *root = json ? cJSON_Parse(json) : NULL;
    if (!cJSON_IsArray(root)) {
        cJSON_Delete(root);
        return 0;
    }
    int size = cJSON_GetArraySize(root);
    // The first page sets the count and later ones add to it: 20 loaded comments and a page of 7
    // give 27. A page must therefore be read once, and in order.
    int count = start == 0 ? size : info->comment_count + size;
    if (count > save_info_comment_limit)
        count = save_info_comment_limit;
    if (count < 0)
        count = 0;
    info->comment_count = count;
    // Also bounded by end, because a reply may hold more entries than a page; the surplus is
    // counted but not stored.
    for (int i = start; i < count && i < end; i++) {
        const cJSON *item = cJSON_GetArrayItem(root, i - start);
        // An entry that is no object keeps its place with NULL texts, so the following comments
        // stay at their own index.
        if (!cJSON_IsObject(item))
            continue;
        info->comment_users[i] = json_text(item, "FormattedUsername", 63);
        info->comment_user_ids[i] = json_text(item, "UserID", 16);
        info->comments[i] = json_text(item, "Text", 1024);
        char *stamp = json_text(item, "Timestamp", 63);
        if (stamp)
            ui_format_date_time_short(stamp, &info->comment_dates[i]);
        free(stamp);
    }
    cJSON_Delete(root);
    return 1;
}

int online_vote_bar_length(int count, int up, int down)
{
    // The larger count fills the bar's 50 pixels, but the scale is at least 10 so that a few votes
    // look few. 5 up and 2 down give 25 and 10; 200 up and 50 down give 50 and 12, the fraction
    // being dropped.
    int scale = 10;
    if (up > scale)
        scale = up;
    if (down > scale)
        scale = down;
    int length = (int)((float)count * 50.0f / (float)scale);
    return length > 50 ? 50 : length < 0 ? 0 : length;
}

namespace {

struct view_state {
    uint32_t *frame;
    // id and date are borrowed from the caller and must stay valid until the view ends.
    const char *id;
    const char *date;
    int quick;
    save_info *info;
    // Holds what lasts between passes: the frame box, preview, info texts and comment list.
    // Buttons, boxes and progress go onto the frame alone.
    uint32_t *backdrop;
    // A pointer is NULL when its request was not started or has been finished, and the polling
    // relies on that.
    http_request *data_req, *info_req, *preview_req, *comment_req;
    // Owned by the view until fill_current_save passes it on.
    uint8_t *data;
    int data_size;
    int data_ready;
    int info_ready;
    uint32_t *small_preview, *large_preview;
    int small_drawn, large_drawn, info_drawn;
    int comment_start;   // Start of the last page asked for
    int pages_requested; // pages after the first
    // Set to have the comment list redrawn on the next pass, after scrolling, new comments or a
    // switch between ids and dates.
    int comments_changed;
    int scroll;          // 0 or negative
    int open_requested;
    int mine, may_remove;
    char views[16];
    // Rows of the comments drawn in the last list: top, bottom, name's end.
    int row_top[save_info_comment_limit];
    int row_bottom[save_info_comment_limit];
    int row_name_end[save_info_comment_limit];
    // One more than the index of the last drawn row. Rows scrolled off the top lie within this
    // range and carry -1000 as their position.
    int rows_shown;
    text_box comment;
    copy_box id_box;
};

} // namespace

static void add_session(http_request *req)
{
    if (session.signed_in)
        http_add_auth_headers(req, session.user_id, NULL, session.session_key);
}

static http_request *start_static(const view_state *v, const char *suffix, int auth)
{
    char url[online_url_size];
    if (!online_make_static_url(url, sizeof(url), v->id, v->date, suffix))
        url[0] = 0; // an address that does not fit fails at once
    http_request *req = http_start_request(NULL, url, NULL, 0, 1);
    // The large preview is asked for without the session; the save and its info are requested with
    // it.
    if (auth)
        add_session(req);
    return req;
}

static void start_comment_page(view_state *v, int start)
{
    char path[online_url_size] = "/Browse/Comments.json?ID=";
    char url[online_url_size];
    char tail[48];
    snprintf(tail, sizeof(tail), "&Start=%i&Count=20", start);
    // The tests stop at the first failure, in which case url was never written; that is why it is
    // emptied below.
    int fits = util_append_url_encoded(path, sizeof(path), v->id) &&
               util_append_text(path, sizeof(path), tail) &&
               online_make_server_url(url, sizeof(url), path);
    if (!fits)
        url[0] = 0;
    v->comment_req = http_start_request(NULL, url, NULL, 0, 1);
    // Remembers where the coming reply belongs. The caller makes sure that no comment request is
    // running, because its pointer would be lost here.
    v->comment_start = start;
}

// A finished request's body; the record is closed with its connection.
static char *finish(http_request **req, int *status, int *length)
{
    // The body belongs to the caller and outlives the record. Clearing the pointer keeps later
    // passes from polling a closed request.
    char *body = http_finish_request(*req, status, length);
    http_close_request(*req);
    *req = NULL;
    return body;
}

static uint32_t *decode_preview(const uint8_t *bytes, int size)
{
    int w = 0, h = 0;
    uint32_t *image = gvi_decode(bytes, size, &w, &h);
    if (!image)
        return NULL;
    // Pictures of any size become 306 by 192 here, so the drawing code can use fixed sizes. The
    // caller frees the result; NULL means the bytes were no readable image.
    uint32_t *out = gfx_resize_image_bilinear(image, w, h, preview_w, preview_h);
    free(image);
    return out;
}

// Draws text at (x, y) cut to end before max_x; returns the pen x.
static int draw_cut(uint32_t *buf, int x, int y, int max_x, const char *text, int r, int g, int b,
                    int a)
{
    if (!text)
        return x;
    if (x + gfx_measure_text(text) < max_x)
        return gfx_draw_text(buf, x, y, text, r, g, b, a);
    return gfx_draw_text_clipped(buf, x, y, max_x - x, text, r, g, b, a);
}

// The description cut so that its wrapped lines end above the buttons.
static void draw_description(uint32_t *buf, const char *text)
{
    if (!text || !text[0])
        return;
    // 350 - 278 leaves 72 pixels for the wrapped lines.
    int room = description_lines_bottom - 278;
    size_t n = strlen(text);
    char *copy = (char *)malloc(n + 1);
    if (!copy)
        return;
    memcpy(copy, text, n + 1);
    if (gfx_measure_wrapped_text(copy, 282) > room) {
        // Searches for the longest beginning that fits, by ending the copy at mid and measuring
        // it. Rounding mid up is needed: with lo 4 and hi 5, rounding down would test 4 again and
        // never finish.
        size_t lo = 0, hi = n;
        while (lo < hi) {
            size_t mid = (lo + hi + 1) / 2;
            char kept = copy[mid];
            copy[mid] = 0;
            int fits = gfx_measure_wrapped_text(copy, 282) <= room;
            // The character is put back before the next try, which may need a longer beginning.
            copy[mid] = kept;
            if (fits)
                lo = mid;
            else
                hi = mid - 1;
        }
        copy[lo] = 0;
    }
    gfx_draw_wrapped_text(buf, 62, 278, 282, copy, 255, 255, 255, 200);
    free(copy);
}

static void draw_info(view_state *v)
{
    uint32_t *b = v->backdrop;
    save_info *info = v->info;
    draw_cut(b, 60, 252, 300, info->name, 255, 255, 255, 255);
    int x = gfx_draw_text(b, 60, 264, "Author:", 255, 255, 255, 155) + 4;
    int views_x = 354;
    // Author and date must end before the view count, which is aligned to the right at 354. With
    // no downloads it is not drawn and they get the whole width.
    if (info->downloads != 0)
        views_x = 354 - gfx_measure_text(v->views) - 4 - gfx_measure_text("Views:") - 4;
    x = draw_cut(b, x, 264, views_x, info->author, 255, 255, 255, 255) + 4;
    x = draw_cut(b, x, 264, views_x, "Date:", 255, 255, 255, 155) + 4;
    draw_cut(b, x, 264, views_x, info->date, 255, 255, 255, 255);
    if (info->downloads != 0) {
        int cx = 354 - gfx_measure_text(v->views);
        gfx_draw_text(b, cx - 4 - gfx_measure_text("Views:"), 264, "Views:", 255, 255, 255, 155);
        gfx_draw_text(b, cx, 264, v->views, 255, 255, 255, 255);
    }
    draw_description(b, info->description);
    if (info->votes_up >= 1 || info->votes_down >= 1) {
        // Both bars use one scale, so their lengths can be compared. They grow leftwards from 354:
        // a full bar of 50 covers 304 to 353, just inside the box that starts at 303.
        int up = online_vote_bar_length(info->votes_up, info->votes_up, info->votes_down);
        int down = online_vote_bar_length(info->votes_down, info->votes_up, info->votes_down);
        gfx_fill_rect(b, 303, 245, 52, 6, 0, 107, 10, 255);
        gfx_fill_rect(b, 303, 251, 52, 6, 107, 10, 0, 255);
        gfx_draw_rect(b, 303, 245, 52, 6, 128, 128, 128, 255);
        gfx_draw_rect(b, 303, 251, 52, 6, 128, 128, 128, 255);
        gfx_fill_rect(b, 354 - up, 246, up, 4, 57, 187, 57, 255);
        gfx_fill_rect(b, 354 - down, 252, down, 4, 187, 57, 57, 255);
    }
}

// Redraws the comment list into the side column and notes each row.
static void draw_comments(view_state *v)
{
    uint32_t *b = v->backdrop;
    save_info *info = v->info;
    gfx_clear_rect(b, 357, 50, 222, 324);
    gfx_draw_rect(b, 357, 50, 222, 324, 155, 155, 155, 255);
    v->rows_shown = 0;
    // scroll is 0 or negative and moves the whole list up.
    int y = list_top + 6 + v->scroll;
    int last_seen = 0;
    int count = info->comment_count;
    if (count > save_info_comment_limit)
        count = save_info_comment_limit;
    for (int i = 0; i < count; i++) {
        const char *text = info->comments[i] ? info->comments[i] : "";
        // 12 pixels for the name line, the wrapped text, and 6 for the gap: a text 24 high makes a
        // row of 42.
        int h = 12 + gfx_measure_wrapped_text(text, comment_wrap) + 6;
        // Marks the row as not drawn, so that click_comment passes over it even if an earlier
        // redraw had placed it.
        v->row_top[i] = v->row_bottom[i] = -1000;
        // A row whose top has left the list vanishes as a whole; rows are not drawn in part.
        if (y < list_top + 6) { // scrolled above the top: only measured
            y += h;
            continue;
        }
        if (y + h - 6 > list_bottom)
            break;
        const char *user = info->comment_users[i] ? info->comment_users[i] : "";
        int r = 255, g = 255, bl = 255;
        // The player's own name is tested first, so on their own save their comments get the
        // yellow tone and not the author's red.
        if (session.signed_in && !strcmp(user, session.user_name))
            r = 255, g = 255, bl = 100;
        else if (info->author && !strcmp(user, info->author))
            r = 255, g = 100, bl = 100;
        const char *right = show_ids && info->comment_user_ids[i] ? info->comment_user_ids[i]
                                                                  : info->comment_dates[i];
        int right_x = 571;
        if (right && right[0]) {
            right_x = 571 - gfx_measure_text(right);
            gfx_draw_text(b, right_x, y, right, 255, 255, 0, 255);
        }
        // The name gives way to the date or id on its right. Its end is kept because clicks on the
        // name and clicks beyond it do different things.
        v->row_name_end[i] = draw_cut(b, comment_x, y, right_x - 4, user, r, g, bl, 255);
        gfx_draw_wrapped_text(b, comment_x, y + 12, comment_wrap, text, 255, 255, 255, 185);
        v->row_top[i] = y;
        v->row_bottom[i] = y + h - 6;
        gfx_draw_line(b, 360, y + h - 3, 575, y + h - 3, 100, 100, 100);
        v->rows_shown = i + 1;
        if (i == count - 1)
            last_seen = 1;
        y += h;
    }
    if (count > 0 && y < list_top + 6)
        v->scroll = 0; // the last comment lies above the top
    // The next page only once the list reached its last loaded comment and
    // the pages so far came full: a short page is the last one.
    int next = v->comment_start + online_comment_page_size;
    // A full first page of 20 asks for the page at 20. If a page fails, comment_start has moved on
    // while the count has not, so the two no longer match and it is not requested over and over.
    if (last_seen && !v->comment_req && !v->quick && v->pages_requested < 10 &&
        count == next && next < save_info_comment_limit) {
        v->pages_requested++;
        start_comment_page(v, next);
    }
}

static void fill_current_save(view_state *v)
{
    save_info *info = v->info;
    // The previous save's bytes are released, and the downloaded ones change owner without a copy.
    // Clearing v->data keeps the view's cleanup from freeing them.
    free(current_save.last_data);
    current_save.last_data = v->data;
    current_save.last_size = v->data_size;
    v->data = NULL;
    current_save.online = 1;
    current_save.is_mine = session.signed_in && info->author &&
                           !strcmp(info->author, session.user_name);
    // Another player's save never counts as published here, so uploading it after opening sends
    // "Private".
    current_save.published = current_save.is_mine && info->publish;
    snprintf(current_save.id, sizeof(current_save.id), "%s", v->id);
    snprintf(current_save.name, sizeof(current_save.name), "%s", info->name ? info->name : "");
    snprintf(current_save.description, sizeof(current_save.description), "%s",
             info->description ? info->description : "");
    snprintf(current_save.tags, sizeof(current_save.tags), "%s", info->tags ? info->tags : "");
    current_save.my_vote = info->my_vote;
    current_save.local_file_name[0] = 0;
    current_save.from_file = 0;
}

static void clear_current_save(void)
{
    // Used after a failed load, so that nothing counts as the open save. With the id empty, a
    // later upload sends no ID field and asks for a new save.
    current_save.online = current_save.is_mine = current_save.published = 0;
    current_save.my_vote = current_save.from_file = 0;
    current_save.id[0] = current_save.name[0] = current_save.description[0] = 0;
    current_save.tags[0] = 0;
    free(current_save.last_data);
    current_save.last_data = NULL;
    current_save.last_size = 0;
}

// The finished downloads of this frame. 0 while the view goes on, -1 when
// it must end (its message shown).
static int poll_downloads(view_state *v)
{
    if (v->data_req && http_poll_request(v->data_req)) {
        int status = 0, length = 0;
        char *body = finish(&v->data_req, &status, &length);
        // The save data and the info are essential, so a failure of either ends the view. A failed
        // preview or comment page is passed over silently.
        if (status != 200) {
            free(body);
            ui_show_error_dialog(v->frame, status,
                                 http_get_failure_text(status, http_last_system_error));
            return -1;
        }
        if (!body || length <= 0) {
            free(body);
            ui_show_error_dialog(v->frame, 0, "Save data is empty (may be corrupt)");
            return -1;
        }
        int w = 0, h = 0;
        // A trial reading of the data: the picture itself is thrown away, but data that cannot be
        // painted is rejected now and not when the player opens it.
        uint32_t *painted = save_render_preview((const uint8_t *)body, length, &w, &h);
        if (!painted) {
            free(body);
            ui_show_error_dialog(v->frame, 0, "Save may be from a newer version");
            return -1;
        }
        free(painted);
        // The body is kept without copying and is freed with the view unless the save is opened.
        v->data = (uint8_t *)body;
        v->data_size = length;
        v->data_ready = 1;
    }
    if (v->info_req && http_poll_request(v->info_req)) {
        int status = 0;
        char *body = finish(&v->info_req, &status, NULL);
        if (status != 200) {
            free(body);
            ui_show_error_dialog(v->frame, status,
                                 http_get_failure_text(status, http_last_system_error));
            return -1;
        }
        int parsed = online_parse_save_info(body, v->info);
        free(body);
        if (parsed < 1) {
            ui_show_error_dialog(v->frame, 0, "Save info not found");
            return -1;
        }
        snprintf(v->views, sizeof(v->views), "%d", v->info->downloads);
        v->info_ready = 1;
        v->mine = session.signed_in && v->info->author &&
                  !strcmp(v->info->author, session.user_name);
        v->may_remove = session.signed_in && (session.admin || session.moderator);
        // The list is drawn only once the info is there, since the author's name decides the
        // colours.
        v->comments_changed = 1;
    }
    if (v->preview_req && http_poll_request(v->preview_req)) {
        int status = 0, length = 0;
        char *body = finish(&v->preview_req, &status, &length);
        if (status == 200 && body && length > 0) {
            uint32_t *large = decode_preview((const uint8_t *)body, length);
            if (large) {
                free(v->large_preview);
                v->large_preview = large;
            }
        }
        free(body);
    }
    // A comment reply that arrives early waits for the info, because both are stored in the same
    // save_info record.
    if (v->info_ready && v->comment_req && http_poll_request(v->comment_req)) {
        int status = 0;
        char *body = finish(&v->comment_req, &status, NULL);
        if (status == 200 && online_read_comment_page(v->info, v->comment_start, body))
            v->comments_changed = 1;
        free(body);
    }
    return 0;
}

static void draw_glyph(uint32_t *buf, int x, int y, int code, int r, int g, int b, int a)
{
    char text[2] = {(char)code, 0};
    gfx_draw_text(buf, x, y, text, r, g, b, a);
}

struct view_button {
    int x, w, glyph;
};

// The order must match the button enum below, which indexes this table. The buttons adjoin each
// other, and the last one ends at 250 + 107 = 357, where the side column begins.
static const view_button view_buttons[5] = {
    {50, 50, 0x81}, {100, 50, 0xCC}, {150, 50, 0xE4}, {200, 50, 0xAA}, {250, 107, 0x81},
};

enum { button_open, button_fav, button_report, button_delete, button_browser };

static int button_active(const view_state *v, int i)
{
    switch (i) {
    case button_fav:
        return session.signed_in;
    case button_report:
        return v->info_ready && session.signed_in;
    case button_delete:
        // Both flags are set when the info arrives, so the button stays inactive until then.
        return v->mine || v->may_remove;
    default:
        return 1;
    }
}

static int button_under(int mx, int my)
{
    // Tests the inside of the boxes, which start at y 356 and are 18 high, so a click on a border
    // line hits no button.
    if (my < 357 || my > 373)
        return -1;
    for (int i = 0; i < 5; i++)
        if (mx >= view_buttons[i].x + 1 && mx <= view_buttons[i].x + view_buttons[i].w - 1)
            return i;
    return -1;
}

static void draw_buttons(view_state *v, int mx, int my)
{
    uint32_t *f = v->frame;
    // Before the info arrives, or without a sign-in, the label reads "Fav.".
    int faved = v->info_ready && v->info->my_favourite && session.signed_in;
    const char *labels[5] = {"Open", faved ? "Unfav." : "Fav.", "Report", "Delete",
                             "Open in Browser"};
    int hovered = button_under(mx, my);
    for (int i = 0; i < 5; i++) {
        const view_button *b = &view_buttons[i];
        int active = button_active(v, i);
        int a = active ? 255 : 150;
        gfx_draw_rect(f, b->x, 356, b->w, 18, 255, 255, 255, 255);
        if (active && hovered == i)
            gfx_fill_rect(f, b->x, 356, b->w, 18, 255, 255, 255, 40);
        draw_glyph(f, b->x + 4, 361, b->glyph, 255, 255, 255, a);
        if (i == button_fav && faved)
            gfx_draw_text(f, b->x + 17, 361, labels[i], 255, 230, 230, a);
        else
            gfx_draw_text(f, b->x + 17, 361, labels[i], 255, 255, 255, a);
    }
}

static void draw_comment_box(view_state *v)
{
    uint32_t *f = v->frame;
    text_box *box = &v->comment;
    int e = gfx_measure_wrapped_text(box->text, 194);
    if (e < 12)
        e = 12;
    // The box grows upwards with its text while its lower edge stays at 355: a height of 12 gives
    // y 341 and h 14, and 36 gives y 317 and h 38. ui_handle_textbox works with this position
    // later in the same pass.
    box->y = 353 - e;
    box->h = e + 2;
    gfx_clear_rect(f, 357, 347 - e, 222, e + 27);
    gfx_draw_rect(f, 357, box->y - 6, 222, box->h + 25, 200, 200, 200, 255);
    gfx_draw_rect(f, 361, box->y - 3, 214, box->h, 255, 255, 255, 200);
    ui_draw_textbox(f, box);
    gfx_draw_rect(f, 529, 356, 50, 18, 255, 255, 255, 255);
    gfx_draw_text(f, 539, 361, "Submit", 255, 255, 255, 255);
}

static void draw_progress(view_state *v)
{
    int total = 0, received = 0, t, r;
    if (v->data_req) {
        http_get_progress(v->data_req, &t, &r);
        total += t;
        received += r;
    } else if (v->data) {
        total += v->data_size;
        received += v->data_size;
    }
    if (v->info_req) {
        http_get_progress(v->info_req, &t, &r);
        total += t;
        received += r;
    }
    // Nothing is drawn while no size is known yet or once everything has arrived.
    if (total <= 0 || received >= total)
        return;
    float fraction = (float)received / (float)total;
    uint32_t *f = v->frame;
    gfx_clear_rect(f, 51, 229, 306, 14);
    gfx_fill_rect(f, 51, 230, (int)(fraction * 305), 12, 255, 200, 0, 255);
    int x = 51 + (306 - gfx_measure_text("Downloading")) / 2;
    // The centred text turns black once the bright bar has passed the middle, to stay readable.
    int c = fraction > 0.5f ? 0 : 255;
    gfx_draw_text(f, x, 232, "Downloading", c, c, c, 255);
}

static void darken(uint32_t *frame, int a)
{
    gfx_fill_rect(frame, -1, -1, screen_width + 1, screen_height + 1, 0, 0, 0, a);
}

// A button's action; 1 when the view must end with result *result.
static int press_button(view_state *v, int i, int *result)
{
    uint32_t *f = v->frame;
    if (!button_active(v, i))
        return 0;
    switch (i) {
    case button_open:
        // Only a request: run_view loads the save as soon as the data and the info are both there,
        // which may be several passes later.
        v->open_requested = 1;
        return 0;
    case button_fav: {
        int faved = v->info_ready && v->info->my_favourite;
        darken(f, 192);
        ui_show_busy_box(f, faved ? "Removing from favourites..." : "Adding to favourites...");
        int ok = faved ? online_post_unfavourite(f, v->id) : online_post_favourite(f, v->id);
        // The local mark is flipped on success, so the label changes without fetching the info
        // again.
        if (ok && v->info_ready)
            v->info->my_favourite = !faved;
        return 0;
    }
    case button_report:
        // A sent report closes the view with result 0; a dialog that was left returns here and the
        // view goes on.
        if (online_show_report_dialog(f, v->id)) {
            *result = 0;
            return 1;
        }
        return 0;
    case button_delete: {
        int ok;
        // The wording alone differs: both branches send the same delete request below. The warning
        // about permanent loss is for the player's own saves and unpublished ones, and the softer
        // text is for a moderator acting on a public save.
        if (v->mine || !v->info->publish) {
            ok = ui_show_confirm_dialog(f, "Are you sure you wish to delete this?",
                                        "You will not be able recover it.", "Delete");
            if (ok) {
                darken(f, 192);
                ui_show_busy_box(f, "Deleting...");
            }
        } else {
            ok = ui_show_confirm_dialog(f, "Are you sure?",
                                        "This save will be removed from the search index.",
                                        "Remove");
            if (ok) {
                darken(f, 192);
                ui_show_busy_box(f, "Removing...");
            }
        }
        // A refusal or an "INFO: " reply yields 0, and the view stays open.
        if (ok && online_post_delete(f, v->id)) {
            *result = 0;
            return 1;
        }
        return 0;
    }
    case button_browser: {
        char path[online_url_size] = "/Browse/View.html?ID=";
        char url[online_url_size];
        if (util_append_url_encoded(path, sizeof(path), v->id) &&
            online_make_server_url(url, sizeof(url), path))
            online_open_url(url);
        return 0;
    }
    }
    return 0;
}

// Clicks on the comment rows; 1 when the view hands over to the browser.
static int click_comment(view_state *v, int mx, int my)
{
    save_info *info = v->info;
    for (int i = 0; i < v->rows_shown; i++) {
        // A row reacts on its name line alone, 10 pixels high. The last test passes over rows that
        // were not drawn.
        if (my < v->row_top[i] || my > v->row_top[i] + 10 || v->row_top[i] < 0)
            continue;
        const char *user = info->comment_users[i];
        int on_name = mx >= comment_x && mx <= v->row_name_end[i];
        if (on_name && user && (input_state.modifiers & mod_ctrl)) {
            char path[online_url_size] = "/User.html?Name=";
            char url[online_url_size];
            if (util_append_url_encoded(path, sizeof(path), user) &&
                online_make_server_url(url, sizeof(url), path))
                online_open_url(url);
        } else if (on_name && user && (input_state.modifiers & mod_shift)) {
            char search[300];
            // Names were cut to 63 bytes on reading, so "user:" and the name fit easily.
            snprintf(search, sizeof(search), "user:%s", user);
            online_browser_set_search(search);
            online_show_save_browser(v->frame);
            return 1;
        } else if (mx > v->row_name_end[i] + 4 && mx < 575) {
            // show_ids is a global setting, so the choice between ids and dates outlasts this
            // view.
            show_ids = !show_ids;
            v->comments_changed = 1;
        }
        // A click belongs to one row, so the search ends with the first match.
        return 0;
    }
    return 0;
}

// The preview area and side column behind everything, with "Loading...".
static void build_backdrop(view_state *v)
{
    uint32_t *b = v->backdrop;
    // The backdrop already holds a copy of the caller's screen, which stays visible but dimmed
    // around the view.
    darken(b, 192);
    gfx_fill_rect(b, 50, 50, 529, 324, 0, 0, 0, 255);
    gfx_draw_rect(b, 50, 50, 529, 324, 255, 255, 255, 255);
    gfx_draw_rect(b, 50, 50, 307, 193, 255, 255, 255, 155);
    gfx_draw_rect(b, 357, 50, 222, 324, 155, 155, 155, 255);
    gfx_draw_text(b, 203 - gfx_measure_text("Loading...") / 2, 146, "Loading...", 255, 255, 255,
                  128);
}

static int run_view(view_state *v)
{
    uint32_t *f = v->frame;
    int prev = 0, result = 0;
    for (;;) {
        if (ui_poll_events())
            return 0;
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        if (poll_downloads(v) < 0)
            return 0;
        // The small picture stands in until the large one arrives. If the large one is already
        // drawn, the small one must not cover it.
        if (v->small_preview && !v->small_drawn && !v->large_drawn) {
            gfx_draw_image(v->backdrop, v->small_preview, 51, 51, preview_w, preview_h, 255);
            v->small_drawn = 1;
        }
        if (v->large_preview && !v->large_drawn) {
            gfx_draw_image(v->backdrop, v->large_preview, 51, 51, preview_w, preview_h, 255);
            v->large_drawn = 1;
        }
        // Drawn once: the texts are blended, and painting them again on the lasting backdrop would
        // make them denser.
        if (v->info_ready && !v->info_drawn) {
            draw_info(v);
            v->info_drawn = 1;
        }
        if (v->info_ready && v->comments_changed) {
            v->comments_changed = 0;
            draw_comments(v);
        }
        memcpy(f, v->backdrop, sizeof(uint32_t) * screen_words);

        if (session.signed_in)
            draw_comment_box(v);
        ui_handle_copy_box(mx, my, mb, prev, &v->id_box);
        gfx_draw_text(f, v->id_box.x - gfx_measure_text("Save ID: ") - 1, 409, "Save ID: ", 255,
                      255, 255, 255);
        ui_draw_copy_box(f, &v->id_box);
        draw_buttons(v, mx, my);
        draw_progress(v);

        // True in the pass where a button goes down, so holding it does not repeat an action.
        int fresh = mb && !prev;
        // Copied before clicks are handled, because posting a favourite or comment polls events
        // itself. An Escape that ended such a wait then does not close the view in the same pass.
        int key = input_state.key_down;
        // The area ends at 347, above the usual place of the comment box, so a click there does
        // not reach the list.
        if (fresh && v->info_ready && mx > 357 && mx < 579 && my > 50 && my < 347 &&
            click_comment(v, mx, my))
            return 1;
        if (fresh && mb == 1) {
            int b = button_under(mx, my);
            if (b >= 0 && press_button(v, b, &result))
                return result;
            if (session.signed_in && mx >= 529 && mx <= 579 && my >= 356 && my <= 374 &&
                v->info_ready && v->comment.text[0]) {
                darken(f, 192);
                ui_show_busy_box(f, "Submitting Comment...");
                // The draft is cleared only after a success, so a failed or cancelled comment can
                // be sent again.
                if (online_post_comment(f, v->id, v->comment.text)) {
                    v->comment.text[0] = 0;
                    v->comment.cursor = v->comment.anchor = 0;
                }
            }
        }
        int typing = session.signed_in && v->comment.focused;
        // Enter opens, except while a comment is being typed: opening would
        // replace the simulation and drop the text.
        if (key == key_enter && !(typing && v->comment.text[0]))
            v->open_requested = 1;
        int wheel = input_state.wheel;
        // While a comment is being typed, wheel movement that comes together with a plus or minus
        // key is ignored, so typing those characters does not scroll the list.
        if (wheel && !(typing && (key == key_plus || key == key_minus))) {
            v->scroll += wheel * 3;
            v->comments_changed = 1;
        }
        if (!typing && key == '[') {
            v->scroll += 10;
            v->comments_changed = 1;
        }
        if (!typing && key == ']') {
            v->scroll -= 10;
            v->comments_changed = 1;
        }
        // 0 is the top of the list; a positive value would leave a gap above the first comment.
        if (v->scroll > 0)
            v->scroll = 0;
        // A click outside the box closes the view, but not while an opening is pending.
        if (fresh && !v->open_requested && (mx <= 50 || mx >= 579 || my <= 50 || my > 373))
            return 0;
        if (key == key_escape)
            return 0;

        // In quick mode the save opens by itself once both downloads are there, without a button
        // press.
        if (v->open_requested || v->quick) {
            if (!v->info_ready || !v->data_ready) {
                darken(f, 190);
                gfx_draw_text(f, 306 - gfx_measure_text("Loading...") / 2, 190, "Loading...", 255,
                              255, 255, 255);
            } else {
                int loaded = save_load(v->data, v->data_size, load_open, 0, 0, wall_map,
                                       velocity_x_map, velocity_y_map, pressure_map, fan_vx_map,
                                       fan_vy_map, signs, parts, particle_map);
                if (loaded == load_ok) {
                    fill_current_save(v);
                    // Waits until the mouse button is up, so the press that opened the save is
                    // over when the caller goes on.
                    ui_wait_for_release(NULL);
                    return 1;
                }
                clear_current_save();
                ui_show_error_dialog(f, 0, "An Error Occurred");
                // Both wishes are dropped, otherwise the same load would fail again on every pass.
                v->open_requested = 0;
                v->quick = 0;
            }
        }
        if (!v->info_ready)
            ui_draw_busy_box(f, "Loading");
        gfx_blit_screen(0, 0, screen_width, screen_height, f, screen_width);
        // The shown frame is replaced by the plain backdrop, so an error box from the next pass's
        // downloads is drawn without the old buttons and overlays.
        memcpy(f, v->backdrop, sizeof(uint32_t) * screen_words);
        // Handled after the frame has been shown, so typed text appears in the next pass.
        if (session.signed_in)
            ui_handle_textbox(mx, my, mb, prev, &v->comment);
        prev = mb;
    }
}

int online_show_save_view(uint32_t *frame, const char *id, const char *date, int quick)
{
    if (!id || !id[0])
        return 0;
    // Zeroed memory is the starting state: no requests, nothing drawn, no scrolling and empty
    // text.
    view_state *v = (view_state *)calloc(1, sizeof(view_state));
    if (!v)
        return 0;
    v->info = (save_info *)calloc(1, sizeof(save_info));
    v->backdrop = (uint32_t *)malloc(sizeof(uint32_t) * screen_words);
    // Either allocation may have failed; free accepts NULL, so both can be released without a
    // test.
    if (!v->info || !v->backdrop) {
        free(v->info);
        free(v->backdrop);
        free(v);
        return 0;
    }
    v->frame = frame;
    v->id = id;
    v->date = date && date[0] ? date : NULL;
    v->quick = quick;
    memcpy(v->backdrop, frame, sizeof(uint32_t) * screen_words);
    build_backdrop(v);

    text_box *c = &v->comment;
    c->x = 364;
    c->y = 306;
    c->w = 208;
    c->h = 48;
    c->multiline = 1;
    c->limit = 1023;
    c->placeholder = "Add comment";
    c->focused = 1;
    copy_box *box = &v->id_box;
    snprintf(box->text, sizeof(box->text), "%s", id);
    box->w = gfx_measure_text(box->text) + 12;
    box->h = 17;
    int label = gfx_measure_text("Save ID: ");
    // Centres the label and the box as a pair; run_view draws the label just left of this x.
    box->x = (screen_width - (label + box->w)) / 2 + label;
    box->y = 404;

    int result = 0;
    // If the program is ending, no request is started and the cleanup below runs alone.
    if (!ui_wait_for_release(NULL)) {
        char key[online_url_size];
        // The cache key is the plain id, with '_' and the date when there is one, such as
        // "2198_77"; unlike in the address, nothing is URL-encoded.
        snprintf(key, sizeof(key), "%s%s%s", id, v->date ? "_" : "", v->date ? v->date : "");
        uint8_t *thumb = NULL;
        int thumb_size = 0;
        if (online_find_thumbnail(key, &thumb, &thumb_size)) {
            v->small_preview = decode_preview(thumb, thumb_size);
            free(thumb);
        }
        v->data_req = start_static(v, ".cgs", 1);
        v->info_req = start_static(v, ".info", 1);
        // Quick mode opens the save straight away, so the large preview and the comments are not
        // fetched.
        if (!quick) {
            v->preview_req = start_static(v, "_large.gvi", 0);
            start_comment_page(v, 0);
        }
        result = run_view(v);
        // When a save was opened, run_view has already waited for the release; this covers closing
        // by a click.
        if (!result)
            ui_wait_for_release(NULL);
    }
    // Leaving never waits for a reply nobody will see.
    http_cancel_request(v->data_req);
    http_cancel_request(v->info_req);
    http_cancel_request(v->preview_req);
    http_cancel_request(v->comment_req);
    // Frees the texts inside the record, so it must come before the record itself is freed.
    online_free_save_info(v->info);
    free(v->info);
    // NULL after a successful opening, since current_save then owns the bytes.
    free(v->data);
    free(v->small_preview);
    free(v->large_preview);
    free(v->backdrop);
    free(v);
    return result;
}
