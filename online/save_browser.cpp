// The online save browser: a search line with filters, a grid of saves with
// their preview images, paging, and on the front page the popular tags and
// the message of the day. One kept search request and three preview
// downloads are polled each frame, so the grid fills in while the user types.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "app/prefs.h"
#include "base/util.h"
#include "online/http_client.h"
#include "online/online_dialogs.h"
#include "online/save_browser.h"
#include "online/save_server.h"
#include "online/save_view.h"
#include "online/server_replies.h"
#include "online/session.h"
#include "online/thumbnail_cache.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "render/image_resample.h"
#include "render/preview_images.h"
#include "render/primitives.h"
#include "render/window.h"
#include "ui/dialogs.h"
#include "ui/event_pump.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// Runs a frame loop in which the typed text, filters and page become a search address, the reply
// becomes the global search rows, and these are drawn as cells and tested against the mouse.
// run_browser polls before it draws and handles clicks last, so a click acts on the rows just
// shown. The page, filters and last text live in file variables and outlast a visit; requests, cut
// texts and pictures belong to the browser_state that online_show_save_browser creates and frees.
// Clicks and paging ask for a search through refresh_now, and start_search sends it once none is
// pending.
enum {
    search_text_size = 256,
    // Frames that refresh counts before changed text is searched for without being forced.
    refresh_due = 100,
    slot_count = 3,
    key_size = 160,
    idle_close_seconds = 10,
    still_frames_for_popup = 20,
    // Also the length of tag_cut, so draw_tags must not run past it.
    tags_shown = 36,
    cut_size = 80,
    message_size = 200,
};

// Top left corners of a grid of 5 by 4 cells. Cell 7 has column 7 % 5 = 2 and row 7 / 5 = 1, so it
// starts at 248, 126.
static const int cell_columns[5] = {4, 126, 248, 370, 492};
static const int cell_rows[4] = {32, 126, 220, 314};

// Kept for the whole run.
static char last_search[search_text_size];
// keep_filters_valid lets at most one of mine and favs stand, and neither when signed out.
static int filter_mine, filter_favs, sort_by_date;
// Counts from 0. start_search sets it back to 0 when text, filters or order differ from the last
// started search.
static int browser_page;
static int front_layout_full; // 1: the front page shows 20 saves and no tags

// text cut to the field of size bytes.
static void copy_text(char *dest, int size, const char *text)
{
    // Reads no further than the field can hold and leaves a byte for the zero; size must be at
    // least 1.
    size_t n = strnlen(text, (size_t)size - 1);
    memcpy(dest, text, n);
    dest[n] = 0;
}

void online_browser_set_search(const char *text)
{
    // A null text counts as an empty one. The text of a browser already open stays as it is, since
    // its box is filled from last_search on opening.
    copy_text(last_search, sizeof(last_search), text ? text : "");
    browser_page = 0;
}

// One walk that stops where the text reaches width: the prefix widths only
// grow, so the first prefix too wide ends the search. An escape pair adds
// no width (a lone escape at the end neither).
int online_browser_cut_length(const char *text, int width)
{
    if (width < 0)
        return 0;
    const unsigned char *s = (const unsigned char *)text;
    int sum = 0, i = 0;
    while (s[i]) {
        if (s[i] == colour_escape) {
            i += s[i + 1] ? 2 : 1;
            continue;
        }
        // The last glyph counts one pixel less than its width. With width 107 and a sum of 100, a
        // glyph of 7 still fits (106), but one of 8 reaches 107 and ends the text before it.
        if (sum + gfx_glyph_width(s[i]) - 1 >= width)
            return i;
        sum += gfx_glyph_width(s[i]);
        i++;
    }
    return i;
}

// A name 113 pixels or wider cut where it reaches 107 pixels, with "...".
static void cut_name(char *out, int size, const char *text, int wide, int cut)
{
    if (gfx_measure_text(text) < wide) {
        snprintf(out, (size_t)size, "%s", text);
        return;
    }
    int n = online_browser_cut_length(text, cut);
    // Leaves room for three dots and the zero, which the second memcpy brings along as its fourth
    // byte.
    if (n > size - 4)
        n = size - 4;
    memcpy(out, text, (size_t)n);
    memcpy(out + n, "...", 4);
}

// Length in pixels, 0 to 33, of one vote bar. Both bars are scaled by the larger of up and down,
// so they stay comparable; the early return also keeps m from being a zero divisor.
int online_vote_length(int count, int up, int down)
{
    int m = up > down ? up : down;
    if (m <= 0 || count <= 0)
        return 0;
    float length;
    // Above 32 votes the larger side fills the bar: 33 votes of 66 give 33 / 2 = 16.5, cut to 16.
    if (m > 32) {
        length = (float)count / ((float)m * 0.030303031f);
    } else {
        float factor = 33.0f / (float)m;
        // Few votes make a shorter bar, so that a single vote does not fill it: with m = 1 the
        // factor is 33 / 7, giving 4 pixels, and with m = 4 it is 8.25 / 4, giving 8.
        if (m <= 7)
            factor /= (float)(8 - m);
        length = (float)count * factor;
    }
    int n = (int)length;
    return n > 33 ? 33 : n;
}

// Builds the address for one page and returns 0 when it does not fit. Each count asks for one row
// more than the page shows; the extra row tells run_browser that a further page exists. page_size
// is set to the rows shown, even on failure.
int online_search_address(char *out, int size, const char *text, int mine, int favs, int sort,
                          int page, int front_full, const char *user, int show_votes,
                          int *page_size)
{
    const char *votes = show_votes ? "&ShowVotes=true" : "";
    *page_size = 20;
    char path[online_url_size];
    if (mine || sort || favs || text[0]) {
        snprintf(path, sizeof(path), "/Search.api?Start=%d&Count=%d%s&Query=", page * 20, 21, votes);
    } else if (page == 0) {
        *page_size = front_full ? 20 : 15;
        snprintf(path, sizeof(path), "/Search.api?Start=%d&Count=%d&t=%d%s&Query=", 0,
                 front_full ? 21 : 16, 30, votes);
    } else {
        // The front page with tags shows 15 saves, so page 1 starts at 1 * 20 - 5 = 15 and page 2
        // at 35.
        snprintf(path, sizeof(path), "/Search.api?Start=%d&Count=%d%s&Query=", page * 20 - 5, 21,
                 votes);
    }
    // A failed append is remembered in fits, so a cut query is reported as a failure instead of
    // searching for something else.
    int fits = util_append_url_encoded(path, sizeof(path), text);
    if (mine) {
        fits &= util_append_url_encoded(path, sizeof(path), " user:");
        fits &= util_append_url_encoded(path, sizeof(path), user);
    }
    if (favs)
        fits &= util_append_url_encoded(path, sizeof(path), " cat:favs");
    if (sort)
        fits &= util_append_url_encoded(path, sizeof(path), " sort:date");
    return fits && online_make_server_url(out, size, path);
}

namespace {

// One preview download. req outlives its download and is handed to the next one; busy tells
// whether a reply is still awaited, and key names the row it belongs to.
struct image_slot {
    http_request *req;
    int busy;
    char key[key_size];
};

struct browser_state {
    uint32_t *frame;
    uint32_t *backdrop;
    text_box search;
    http_request *search_req;
    int search_pending;
    char *query;           // text of the search in flight, until its reply is read
    // Noted when the search starts. The reply must be read with the scores and page size it was
    // asked for, even if rights or layout have changed since.
    int query_mine, query_favs, query_sort, query_scores, query_page_size;
    // When a search was last started or answered; poll_search closes the idle request by it.
    time_t last_activity;
    int results;           // rows parsed, 21 when more came
    int page_size;         // of the shown results
    int with_scores;       // the shown results carry scores
    // Frames since the last start or first new edit, held at refresh_due.
    int refresh;
    // Set to search again even though text and filters are unchanged, as after paging or deleting.
    int forced;
    image_slot slots[slot_count];
    link_line motd;
    int drawn[search_row_limit]; // the row's preview went into the backdrop
    int hover_row;
    uint32_t *hover_image;
    // Row for which hover_image was made, -1 for none. It is set even when decoding gives no
    // image, so that a failure is not repeated each frame.
    int hover_image_row;
    // Frames in a row without mouse movement.
    int still;
    int last_mx, last_my;
    int hover_name_width;
    // Cut once per reply, not per frame: texts from the server may be long.
    char cut_names[search_row_limit][cut_size];
    char cut_users[search_row_limit][cut_size];
    int tag_cut[tags_shown];
    // What the message line shows instead of the message of the day: that a
    // search is running, or why the last one failed.
    char message[message_size];
    int message_is_error;
};

// What the last started search was made with, kept between openings so that
// reopening the browser keeps its page.
char started_text[search_text_size];
// No filter has the value -1, so the first search of a run counts as changed and starts at page 0.
int started_mine = -1, started_favs, started_sort;

} // namespace

// Key that ties a download to its row. The date is added when there is one, so an old version and
// the current one of the same save do not share a preview.
static void row_key(char *out, int size, const search_row *row)
{
    if (row->date)
        snprintf(out, (size_t)size, "%s_%s", row->id, row->date);
    else
        snprintf(out, (size_t)size, "%s", row->id);
}

// Looks at the box as typed, not at the last search, so the tags vanish with the first letter,
// before a reply arrives.
static int front_page(const browser_state *b)
{
    return !filter_mine && !filter_favs && !sort_by_date && !b->search.text[0];
}

// True when the shown reply was asked for with 15 saves, which leaves the top row of cells to the
// tags.
static int tags_layout(const browser_state *b)
{
    return b->page_size < 20;
}

static int may_see_scores(void)
{
    return session.admin || session.moderator || (unlock_flags & unlock_show_votes);
}

static void keep_filters_valid(void)
{
    // Both filters depend on a user, so signing out while the browser is open drops them on the
    // next frame.
    if (!session.signed_in)
        filter_mine = filter_favs = 0;
    if (filter_favs)
        filter_mine = 0;
}

// Skips the typing delay. The search still waits for a pending one to finish, and forced stays set
// until start_search clears it.
static void refresh_now(browser_state *b)
{
    b->refresh = refresh_due;
    b->forced = 1;
}

static void start_search(browser_state *b)
{
    const char *text = b->search.text;
    // A page number has meaning only within one search. Paging leaves these four values alone, so
    // browser_page survives then.
    if (strcmp(text, started_text) != 0 || filter_mine != started_mine ||
        filter_favs != started_favs || sort_by_date != started_sort)
        browser_page = 0;
    // Scores are also asked for when users list their own saves, whatever their rights.
    int scores = filter_mine || may_see_scores();
    char url[online_url_size];
    int page_size = 20;
    if (!online_search_address(url, sizeof(url), text, filter_mine, filter_favs, sort_by_date,
                               browser_page, front_layout_full, session.user_name, scores,
                               &page_size))
        url[0] = 0;
    // The previous request, or null after an idle close, is passed in and replaced by the result,
    // so search_req must not be used through an older copy.
    b->search_req = http_start_request(b->search_req, url, NULL, 0, 1);
    if (session.signed_in)
        http_add_auth_headers(b->search_req, session.user_id, NULL, session.session_key);
    free(b->query);
    b->query = strdup(text);
    b->query_mine = filter_mine;
    b->query_favs = filter_favs;
    b->query_sort = sort_by_date;
    b->query_scores = scores;
    b->query_page_size = page_size;
    // From here on the box counts as searched. Without this copy run_browser would see a
    // difference and repeat the search each time the delay ran out.
    copy_text(started_text, sizeof(started_text), text);
    started_mine = filter_mine;
    started_favs = filter_favs;
    started_sort = sort_by_date;
    b->search_pending = 1;
    b->last_activity = time(NULL);
    b->refresh = 0;
    b->forced = 0;
    snprintf(b->message, sizeof(b->message), "Loading...");
    b->message_is_error = 0;
}

// Previews are painted into the backdrop once, so new rows need an empty one and cleared drawn
// flags. The popup's image goes too, because row numbers now mean other saves.
static void clear_backdrop(browser_state *b)
{
    memset(b->backdrop, 0, sizeof(uint32_t) * screen_words);
    memset(b->drawn, 0, sizeof(b->drawn));
    free(b->hover_image);
    b->hover_image = NULL;
    b->hover_image_row = -1;
}

static void set_links_line(browser_state *b)
{
    // About half of the replies have their message replaced by the line of links.
    if (rand() & 1) {
        const char *h = online_server_host;
        char line[4 * online_host_size + 256];
        snprintf(line, sizeof(line),
                 "\bgLinks: \bt{a:http://%s/|Grovix}\bg, \bt{a:http://%s/Discussions.html|Forums}"
                 "\bg, \bt{a:http://%s/Code/Game.html|Game code}\bg, "
                 "\bt{a:http://%s/Code/Server.html|Server code}",
                 h, h, h, h);
        copy_text(search_motd, sizeof(search_motd), line);
    }
    online_parse_motd_links(search_motd, &b->motd);
    int w = gfx_measure_text(b->motd.visible);
    // Centres the visible text, without its link markup, on a page 612 pixels wide: a width of 200
    // starts at x = 206.
    b->motd.x = (612 - (w < 0 ? 0 : w)) / 2;
    b->motd.y = 33;
}

// Must run after each change of the search rows and tags, because drawing relies on these cuts.
// Missing names become empty strings and missing tags get length 0.
static void cut_texts(browser_state *b)
{
    for (int i = 0; i < search_row_limit; i++) {
        const search_row *row = &search_rows[i];
        cut_name(b->cut_users[i], cut_size, row->user ? row->user : "", 113, 107);
        cut_name(b->cut_names[i], cut_size, row->name ? row->name : "", 113, 107);
    }
    for (int i = 0; i < tags_shown; i++)
        b->tag_cut[i] = i < search_tag_count && search_tags[i]
                            ? online_browser_cut_length(search_tags[i], 97)
                            : 0;
}

// A failed search empties the page and says why, so that neither the old
// query's saves nor an empty page stand there as its answer.
static void show_search_failure(browser_state *b, int status)
{
    // The rows go first, since cut_texts reads them and would otherwise keep the old names.
    online_clear_search_results();
    b->results = 0;
    clear_backdrop(b);
    cut_texts(b);
    snprintf(b->message, sizeof(b->message), "Search failed: %03d %s", status,
             http_get_failure_text(status, http_last_system_error));
    b->message_is_error = 1;
}

static void poll_search(browser_state *b)
{
    // The pending flag is cleared as soon as the reply is taken, on success and failure alike;
    // otherwise no further search could start.
    if (b->search_pending && http_poll_request(b->search_req)) {
        int status = 0;
        char *body = http_finish_request(b->search_req, &status, NULL);
        b->search_pending = 0;
        b->last_activity = time(NULL);
        if (status == 200) {
            b->results = online_parse_search_results(body, b->query_scores);
            b->with_scores = b->query_scores;
            b->page_size = b->query_page_size;
            clear_backdrop(b);
            set_links_line(b);
            cut_texts(b);
            b->message[0] = 0;
        } else {
            show_search_failure(b, status);
        }
        free(body);
        free(b->query);
        b->query = NULL;
    }
    // Closes a request unused for more than 10 seconds. The null tells start_search that there is
    // none to reuse.
    if (b->search_req && !b->search_pending &&
        time(NULL) - b->last_activity > idle_close_seconds) {
        http_close_request(b->search_req);
        b->search_req = NULL;
    }
}

// Keeps two slots from fetching the same preview at once.
static int slot_fetching(const browser_state *b, const char *key)
{
    for (int s = 0; s < slot_count; s++)
        if (b->slots[s].busy && !strcmp(b->slots[s].key, key))
            return 1;
    return 0;
}

// For each slot, first takes in a finished download and then, if the slot is free, starts the next
// one. A slot can therefore do both within a frame, and previews arrive in row order at most three
// at a time.
static void poll_images(browser_state *b)
{
    for (int s = 0; s < slot_count; s++) {
        image_slot *slot = &b->slots[s];
        if (slot->busy && http_poll_request(slot->req)) {
            int status = 0, length = 0;
            char *body = http_finish_request(slot->req, &status, &length);
            uint8_t *data = (uint8_t *)body;
            // A failed download becomes four zero bytes. The row then has a thumbnail and is not
            // asked for again on the next frame.
            if (status != 200 || !body) {
                free(body);
                data = (uint8_t *)calloc(1, 4);
                length = 4;
            }
            if (data) {
                online_store_thumbnail(slot->key, data, length);
                int given = 0;
                // The rows may have been replaced during the download, so the owner is looked up
                // by key. The first match without a preview takes over data; with no match it is
                // freed here.
                for (int i = 0; i < search_row_limit && search_rows[i].id; i++) {
                    char key[key_size];
                    row_key(key, sizeof(key), &search_rows[i]);
                    if (!search_rows[i].thumbnail && !strcmp(key, slot->key)) {
                        search_rows[i].thumbnail = data;
                        search_rows[i].thumbnail_size = length;
                        given = 1;
                        break;
                    }
                }
                if (!given)
                    free(data);
            }
            slot->busy = 0;
        }
        if (slot->busy)
            continue;
        int taken = 0;
        // Picks the first row that has no preview and is not being fetched by another slot.
        for (int i = 0; i < search_row_limit && search_rows[i].id; i++) {
            char key[key_size];
            row_key(key, sizeof(key), &search_rows[i]);
            if (search_rows[i].thumbnail || slot_fetching(b, key))
                continue;
            char url[online_url_size];
            if (!online_make_static_url(url, sizeof(url), search_rows[i].id, search_rows[i].date,
                                        "_small.gvi"))
                url[0] = 0;
            snprintf(slot->key, sizeof(slot->key), "%s", key);
            slot->req = http_start_request(slot->req, url, NULL, 0, 1);
            slot->busy = 1;
            taken = 1;
            break;
        }
        // Nothing is left to fetch, so the kept request is closed rather than held idle.
        if (!taken && slot->req) {
            http_close_request(slot->req);
            slot->req = NULL;
        }
    }
}

static void draw_glyph(uint32_t *buf, int x, int y, int code, int r, int g, int bl)
{
    char text[2] = {(char)code, 0};
    gfx_draw_text(buf, x, y, text, r, g, bl, 255);
}

static void draw_centred(uint32_t *buf, int cx, int y, const char *text, int r, int g, int bl)
{
    gfx_draw_text(buf, cx - gfx_measure_text(text) / 2, y, text, r, g, bl, 255);
}

// What the mouse is on in this frame's grid.
struct grid_hit {
    int row;     // save under the mouse, -1 none
    int user;    // its user name
    int del;     // a delete mark
    int history; // a history mark
    int cell_x, cell_y;
};

// Delete and history marks appear for the owner, an administrator or a moderator while signed in,
// with the unlock flag, or in the favourites list, where the delete mark removes a favourite.
static int marks_shown(const search_row *row)
{
    int own = session.signed_in && row->user && !strcmp(row->user, session.user_name);
    return (session.signed_in && (own || session.admin || session.moderator)) ||
           (unlock_flags & unlock_show_votes) || filter_favs;
}

// Draws the score from font glyphs in three layers: a badge, its outline and the digits. The badge
// grows by one middle glyph for each digit after the first, so a score of 25 uses BB BC B9 BA.
static void draw_score(uint32_t *f, int x, int y, int score)
{
    char digits[16];
    snprintf(digits, sizeof(digits), "%d", score);
    int n = (int)strlen(digits);
    unsigned char badge[24], top[24], shown[16];
    int k = 0;
    badge[k++] = 0xBB;
    for (int i = 1; i < n && k < 20; i++)
        badge[k++] = 0xBC;
    badge[k++] = 0xB9;
    badge[k++] = 0xBA;
    badge[k] = 0;
    // Each outline glyph lies 14 codes below its badge glyph, as BB and AD; the zero byte is
    // copied as the end.
    for (int i = 0; i <= k; i++)
        top[i] = badge[i] ? (unsigned char)(badge[i] - 14) : 0;
    // The small digits lie 127 codes above the ASCII ones: '2' is 50 and becomes 177. A minus sign
    // is moved in the same way.
    for (int i = 0; i <= n; i++)
        shown[i] = digits[i] ? (unsigned char)(digits[i] + 127) : 0;
    // Aligned by its right edge, so longer scores grow to the left.
    int bx = x + 106 - gfx_measure_text((const char *)badge);
    gfx_draw_text(f, bx, y + 59, (const char *)badge, 16, 72, 16, 255);
    gfx_draw_text(f, bx, y + 59, (const char *)top, 192, 192, 192, 255);
    gfx_draw_text(f, bx + 3, y + 59, (const char *)shown, 255, 255, 255, 255);
}

// Draws one save and notes in hit what the mouse is on. Corners of the grid's cells are x and y,
// and the areas are tested in the order marks, user name, picture, because they overlap.
static void draw_cell(browser_state *b, int i, int x, int y, int mx, int my, grid_hit *hit)
{
    uint32_t *f = b->frame;
    search_row *row = &search_rows[i];
    const char *user = b->cut_users[i], *name = b->cut_names[i];
    int uw = gfx_measure_text(user);
    int on_user = uw > 0 && mx >= x + 57 - uw / 2 && mx <= x + 57 - uw / 2 + uw && my >= y + 88 &&
                  my <= y + 101;
    int on_cell = mx >= x + 4 && mx <= x + 111 && my >= y + 4 && my <= y + 100;
    int marks = marks_shown(row);
    int on_del = marks && mx >= x + 104 && mx <= x + 114 && my >= y && my <= y + 10;
    // The history mark belongs to current saves; a row with a date is already an old version.
    int on_history = marks && !row->date && mx >= x && mx <= x + 10 && my >= y + 66 && my <= y + 76;
    if (on_del || on_history) {
        hit->del = on_del;
        hit->history = on_history;
        hit->row = i;
    } else if (on_user) {
        hit->user = 1;
        hit->row = i;
    } else if (on_cell) {
        hit->row = i;
        hit->cell_x = x;
        hit->cell_y = y;
    }
    if (on_cell && !on_user)
        gfx_draw_rect(f, x + 4, y + 4, 105, 67, 160, 160, 192, 255);
    else
        gfx_draw_rect(f, x + 4, y + 4, 105, 67, 128, 128, 128, 255);
    // Decoding happens once for each row and reply. The picture goes into the backdrop for later
    // frames and also into this frame, whose copy of the backdrop was made earlier.
    if (row->thumbnail && !b->drawn[i]) {
        // Set before decoding, so data that cannot be decoded is not tried again each frame.
        b->drawn[i] = 1;
        int w = 0, h = 0;
        uint32_t *image = gvi_decode(row->thumbnail, row->thumbnail_size, &w, &h);
        uint32_t *small = image ? gfx_resize_image_nearest(image, w, h, 102, 64) : NULL;
        if (small) {
            gfx_draw_image(b->backdrop, small, x + 6, y + 6, 102, 64, 255);
            gfx_draw_image(f, small, x + 6, y + 6, 102, 64, 255);
        }
        free(small);
        free(image);
    }
    draw_centred(f, x + 57, y + 77, name, 192, 192, 192);
    if (on_user)
        draw_centred(f, x + 57, y + 90, user, 128, 128, 160);
    else
        draw_centred(f, x + 57, y + 90, user, 128, 128, 128);
    if (row->votes_up >= 1 || row->votes_down >= 1) {
        gfx_fill_rect(f, x + 111, y + 4, 6, 34, 0, 107, 10, 255);
        gfx_fill_rect(f, x + 111, y + 37, 6, 34, 107, 10, 0, 255);
        gfx_draw_rect(f, x + 111, y + 4, 6, 67, 128, 128, 128, 255);
        int up = online_vote_length(row->votes_up, row->votes_up, row->votes_down);
        int down = online_vote_length(row->votes_down, row->votes_up, row->votes_down);
        // The up bar grows upwards from the middle and the down bar downwards: up = 10 covers y +
        // 28 to y + 37.
        gfx_fill_rect(f, x + 112, y + 38 - up, 4, up, 57, 187, 57, 255);
        gfx_fill_rect(f, x + 112, y + 37, 4, down, 187, 57, 57, 255);
    }
    if (b->with_scores || may_see_scores())
        draw_score(f, x, y, row->score);
    if (!row->published) {
        draw_glyph(f, x, y, 0xCD, 255, 255, 255);
        draw_glyph(f, x, y, 0xCE, 212, 151, 81);
    }
    if (marks) {
        if (on_del)
            draw_glyph(f, x + 104, y, 0x86, 255, 48, 32);
        else
            draw_glyph(f, x + 104, y, 0x86, 160, 48, 32);
        draw_glyph(f, x + 104, y, 0x85, 255, 255, 255);
        if (!row->date) {
            gfx_fill_rect(f, x, y + 66, 8, 9, 255, 255, 255, 255);
            if (on_history)
                draw_glyph(f, x, y + 66, 0xA6, 200, 100, 80);
            else
                draw_glyph(f, x, y + 66, 0xA6, 160, 70, 50);
        }
    }
}

static void draw_filters(browser_state *b)
{
    uint32_t *f = b->frame;
    gfx_draw_text(f, 11, 13, "Search:", 192, 192, 192, 255);
    // The mark turns yellow while the box differs from what was searched. During a search it is
    // compared with the text in flight, otherwise with the last started text.
    int changed = !b->query && strcmp(b->search.text, started_text) != 0;
    if (b->query)
        changed = strcmp(b->search.text, b->query) != 0;
    if (changed)
        draw_glyph(f, 51, 11, 0x8E, 192, 160, 32);
    else
        draw_glyph(f, 51, 11, 0x8E, 32, 64, 160);
    draw_glyph(f, 51, 11, 0x8F, 255, 255, 255);
    gfx_draw_rect(f, 48, 8, 430, 16, 192, 192, 192, 255);

    if (!session.signed_in || filter_favs) {
        gfx_draw_rect(f, 564, 8, 56, 16, 96, 96, 96, 255);
        draw_glyph(f, 567, 11, 0x94, 96, 96, 96);
        draw_glyph(f, 567, 11, 0x93, 96, 96, 96);
        gfx_draw_text(f, 582, 13, "My Own", 96, 96, 96, 255);
    } else if (filter_mine) {
        gfx_fill_rect(f, 563, 7, 58, 18, 255, 255, 255, 255);
        draw_glyph(f, 567, 11, 0x94, 0, 0, 0);
        draw_glyph(f, 567, 11, 0x93, 0, 0, 0);
        gfx_draw_text(f, 582, 13, "My Own", 0, 0, 0, 255);
    } else {
        gfx_draw_rect(f, 564, 8, 56, 16, 192, 192, 192, 255);
        draw_glyph(f, 567, 11, 0x94, 255, 255, 255);
        draw_glyph(f, 567, 11, 0x93, 255, 255, 255);
        gfx_draw_text(f, 582, 13, "My Own", 255, 255, 255, 255);
    }
    if (filter_favs) {
        gfx_fill_rect(f, 477, 7, 18, 18, 255, 255, 255, 255);
        draw_glyph(f, 482, 11, 0xCC, 0, 0, 0);
    } else if (!session.signed_in) {
        gfx_draw_rect(f, 478, 8, 16, 16, 120, 120, 120, 255);
        draw_glyph(f, 482, 11, 0xCC, 120, 120, 120);
    } else {
        gfx_draw_rect(f, 478, 8, 16, 16, 192, 192, 192, 255);
        draw_glyph(f, 482, 11, 0xCC, 255, 255, 255);
    }
    const char *sort = sort_by_date ? "By date" : "By votes";
    int sx = 499 + (60 - gfx_measure_text(sort)) / 2;
    if (filter_favs) {
        gfx_draw_rect(f, 499, 8, 60, 16, 96, 96, 96, 255);
        gfx_draw_text(f, sx, 13, sort, 96, 96, 96, 255);
    } else if (sort_by_date) {
        gfx_fill_rect(f, 498, 7, 62, 18, 255, 255, 255, 255);
        gfx_draw_text(f, sx, 13, sort, 0, 0, 0, 255);
    } else {
        gfx_draw_rect(f, 499, 8, 60, 16, 192, 192, 192, 255);
        gfx_draw_text(f, sx, 13, sort, 255, 255, 255, 255);
    }
}

// The popular tags; returns the tag under the mouse or -1.
static int draw_tags(browser_state *b, int mx, int my)
{
    uint32_t *f = b->frame;
    draw_centred(f, 306, 49, "Popular tags:", 255, 192, 64);
    int hovered = -1;
    // The first tag's count sets the scale; 1 stands in for a missing or non-positive count, so
    // that the division below holds.
    int first = search_tag_count > 0 && search_tag_counts[0] > 0 ? search_tag_counts[0] : 1;
    for (int i = 0; i < search_tag_count && i < 36; i++) {
        if (!search_tags[i])
            continue;
        // Six tags to a line: tag 7 stands in column 1 at y = 75, centred on x = 153.
        int column = i % 6, y = 62 + 13 * (i / 6);
        char tag[80];
        int n = b->tag_cut[i];
        if (n > (int)sizeof(tag) - 1)
            n = (int)sizeof(tag) - 1;
        memcpy(tag, search_tags[i], (size_t)n);
        tag[n] = 0;
        // The counts come from the server: 64 bits hold 128 times any of them.
        long long wide = 127 + 128LL * search_tag_counts[i] / first;
        // With a first count of 200, a tag counted 50 times gets 127 + 32 = 159, and the first
        // gets 255. The limits matter because a later tag may have a larger count than the first.
        int level = wide > 255 ? 255 : wide < 0 ? 0 : (int)wide;
        int cx = 51 + 102 * column, w = gfx_measure_text(tag);
        int over = mx >= cx - w / 2 && mx <= cx - w / 2 + w && my >= y && my <= y + 11;
        if (over) {
            hovered = i;
            draw_centred(f, cx, y, tag, level * 5 / 6, level * 5 / 6, level);
        } else {
            draw_centred(f, cx, y, tag, level, level, level);
        }
    }
    // The message and the message of the day share one line, so only one is drawn.
    if (!b->message[0])
        gfx_draw_text(f, b->motd.x, b->motd.y, b->motd.visible, 255, 255, 255, 255);
    return hovered;
}

static void draw_popup(browser_state *b, int row, int cx, int cy)
{
    uint32_t *f = b->frame;
    search_row *r = &search_rows[row];
    // Image and name width are made once for each hovered row; clear_backdrop sets the row to -1,
    // which forces them to be made anew after a reply.
    if (b->hover_image_row != row) {
        free(b->hover_image);
        b->hover_image = NULL;
        b->hover_image_row = row;
        int w = 0, h = 0;
        uint32_t *image = r->thumbnail ? gvi_decode(r->thumbnail, r->thumbnail_size, &w, &h) : NULL;
        if (image)
            b->hover_image = gfx_resize_image_bilinear(image, w, h, 204, 128);
        free(image);
        b->hover_name_width = gfx_measure_text(r->name ? r->name : "");
    }
    const char *name = r->name ? r->name : "";
    const char *user = r->user ? r->user : "";
    int nw = b->hover_name_width;
    // Wide enough for the picture of 204 pixels or the name with its margins, up to 607.
    int bw = nw > 203 ? nw + 4 : 208;
    if (bw > 607)
        bw = 607;
    int bh = 128 + 30;
    // Centred on the cell, then pushed back onto the page: at cx = 492 a box of 208 would start at
    // 445 and end at 653, so it moves to 401.
    int bx = cx + 57 - bw / 2;
    if (bx < 2)
        bx = 2;
    if (bx + bw > 609)
        bx = 609 - bw;
    int by = cy - 20;
    if (by < 30)
        by = 30;
    if (by + bh > 398)
        by = 398 - bh;
    gfx_clear_rect(f, bx, by, bw, bh);
    gfx_draw_rect(f, bx, by, bw, bh, 160, 160, 192, 255);
    if (b->hover_image)
        gfx_draw_image(f, b->hover_image, bx + bw / 2 - 102, by + 2, 204, 128, 255);
    gfx_draw_text_clipped(f, bx + 2, by + 133, bw - 4, name, 192, 192, 192, 255);
    gfx_draw_text_clipped(f, bx + 2, by + 145, bw - 4, user, 128, 128, 128, 255);
}

// On the message line, where the page has no saves in its first row.
static void draw_message(browser_state *b, int with_tags)
{
    // The first row of cells starts at y = 32, so without tags the line is free only while there
    // are no results.
    if (!b->message[0] || (!with_tags && b->results > 0))
        return;
    if (b->message_is_error)
        draw_centred(b->frame, 306, 33, b->message, 255, 64, 32);
    else
        draw_centred(b->frame, 306, 33, b->message, 192, 192, 192);
}

static void draw_paging(browser_state *b, int front)
{
    uint32_t *f = b->frame;
    // On the front page the left arrow does not go back but switches between the layouts with 15
    // and 20 saves.
    if (browser_page > 0 || (front && b->results >= 10)) {
        draw_glyph(f, 4, 408, 0x96, 255, 255, 255);
        gfx_draw_rect(f, 1, 404, 16, 16, 255, 255, 255, 255);
    }
    if (b->results >= 10) {
        draw_glyph(f, 597, 408, 0x95, 255, 255, 255);
        gfx_draw_rect(f, 594, 404, 16, 16, 255, 255, 255, 255);
    }
    if (b->results > 0) {
        char text[32];
        snprintf(text, sizeof(text), "Page %i", browser_page + 1);
        draw_centred(f, 306, 414, text, 255, 255, 255);
    }
}

// Opens one row and returns the view's answer; in the click and enter paths non-zero ends the
// browser.
static int open_row(browser_state *b, int row, int quick)
{
    copy_text(last_search, sizeof(last_search), b->search.text);
    char id[64], date[64];
    snprintf(id, sizeof(id), "%s", search_rows[row].id ? search_rows[row].id : "");
    snprintf(date, sizeof(date), "%s", search_rows[row].date ? search_rows[row].date : "");
    int r = online_show_save_view(b->frame, id, date[0] ? date : NULL, quick);
    // The popup must wait for its full count of still frames after the view closes.
    b->still = 0;
    return r;
}

static void set_search(browser_state *b, const char *prefix, const char *text)
{
    snprintf(b->search.text, sizeof(b->search.text), "%s%s", prefix, text ? text : "");
    // started_text holds 255 characters. A longer box text would be cut in that copy, differ from
    // it for good and be searched for over and over.
    if ((int)strlen(b->search.text) > 255)
        b->search.text[255] = 0;
    b->search.cursor = b->search.anchor = (int)strlen(b->search.text);
    refresh_now(b);
}

// Returns 1 when a save was opened, and 0 after escape or when ui_poll_events ends the loop.
static int run_browser(browser_state *b)
{
    uint32_t *f = b->frame;
    int prev = 0;
    while (!ui_poll_events()) {
        int mx, my;
        int mb = ui_get_mouse(&mx, &my);
        keep_filters_valid();
        if (b->refresh < refresh_due)
            b->refresh++;
        int differs = strcmp(b->search.text, started_text) != 0 || filter_mine != started_mine ||
                      filter_favs != started_favs || sort_by_date != started_sort;
        // One search at a time: edits made while a reply is awaited are picked up after it
        // arrives.
        if (b->refresh >= refresh_due && !b->search_pending && (b->forced || differs))
            start_search(b);
        poll_search(b);
        // The flag is cleared before the view opens, so it acts once. The browser ends here
        // whatever the view returns.
        if (search_open_at_once && search_rows[0].id) {
            search_open_at_once = 0;
            open_row(b, 0, 0);
            return 1;
        }
        poll_images(b);

        // Starts from the previews painted so far; everything else is drawn anew, so nothing of
        // the last frame or its popup remains.
        memcpy(f, b->backdrop, sizeof(uint32_t) * screen_words);
        draw_filters(b);
        int front = front_page(b) && browser_page == 0;
        int with_tags = front && tags_layout(b);
        grid_hit hit = {-1, 0, 0, 0, 0, 0};
        int hovered_tag = -1;
        if (with_tags)
            hovered_tag = draw_tags(b, mx, my);
        // With tags the saves begin in the second row of cells. Row 0 goes to cell 5 at 4, 126,
        // and the sixteenth row, fetched to detect a further page, falls on cell 20 and is left
        // out.
        int first_cell = with_tags ? 5 : 0;
        for (int i = 0; i < search_row_limit && i < b->results && search_rows[i].id; i++) {
            int cell = i + first_cell;
            if (cell >= 20)
                break;
            draw_cell(b, i, cell_columns[cell % 5], cell_rows[cell / 5], mx, my, &hit);
        }
        draw_message(b, with_tags);
        draw_paging(b, front);
        if (mx == b->last_mx && my == b->last_my)
            b->still++;
        else
            b->still = 0;
        b->last_mx = mx;
        b->last_my = my;
        // The popup is drawn after the whole grid so that it covers neighbouring cells.
        if (hit.row >= 0 && !hit.user && !hit.del && !hit.history && my <= 398 &&
            b->still >= still_frames_for_popup)
            draw_popup(b, hit.row, hit.cell_x, hit.cell_y);
        ui_draw_textbox(f, &b->search);
        gfx_blit_screen(0, 0, screen_width, screen_height, f, screen_width);
        char before[search_text_size];
        copy_text(before, sizeof(before), b->search.text);
        ui_handle_textbox(mx, my, mb, prev, &b->search);
        // The first change after a quiet spell waits the whole 100 frames, so
        // that a word typed quickly makes one search.
        if (strcmp(before, b->search.text) != 0 && !b->forced && b->refresh >= refresh_due)
            b->refresh = 0;

        // True in the frame the button goes down, so holding it does not repeat an action.
        int click = mb && !prev;
        int key = input_state.key_down;
        int wheel = input_state.wheel;
        input_state.wheel = 0;
        // '+' and '-' arrive as wheel steps too; typed into the box they only type.
        if (b->search.focused && (key == key_plus || key == key_minus))
            wheel = 0;
        prev = mb;
        int on_left = mx >= 1 && mx <= 17 && my >= 404 && my <= 419;
        int on_right = mx >= 594 && mx <= 611 && my >= 404 && my <= 419;
        // The branches run from the page controls to the cells, and the first match takes the
        // click. A wheel step shares the arrows' paths but does not switch the front layout on
        // page 0.
        if ((click && on_left) || wheel > 0) {
            if (browser_page > 0)
                browser_page--;
            else if (wheel <= 0 && front_page(b))
                front_layout_full = !front_layout_full;
            refresh_now(b);
        } else if ((click && on_right) || wheel < 0) {
            // True when the extra row came, for example 21 results on a page of 20.
            if (b->results > b->page_size) {
                browser_page++;
                refresh_now(b);
            }
        } else if (click && my >= 8 && my <= 24 && mx >= 499 && mx <= 563) {
            if (!filter_favs)
                sort_by_date = !sort_by_date;
            refresh_now(b);
        } else if (click && my >= 8 && my <= 24 && mx >= 564 && mx <= 620) {
            if (session.signed_in && !filter_favs)
                filter_mine = !filter_mine;
            refresh_now(b);
        } else if (click && my >= 8 && my <= 24 && mx >= 478 && mx <= 494) {
            if (session.signed_in) {
                filter_favs = !filter_favs;
                // The favourites list shuts out the other two settings, and both stay off when it
                // is switched off again.
                filter_mine = sort_by_date = 0;
            }
            refresh_now(b);
        } else if (click && hit.row >= 0 && hit.del) {
            const search_row *row = &search_rows[hit.row];
            char id[64];
            snprintf(id, sizeof(id), "%s", row->id);
            const char *name = row->name ? row->name : "";
            if (filter_favs) {
                if (ui_show_confirm_dialog(f, "Remove from favourites?", name, "Remove")) {
                    ui_show_busy_box(f, "Removing from favourites...");
                    online_post_unfavourite(f, id);
                }
            } else if (ui_show_confirm_dialog(f, "Do you want to delete?", name, "Delete")) {
                ui_show_busy_box(f, "Deleting...");
                online_post_delete(f, id);
            }
            // The list is asked for again whether or not the question was confirmed.
            refresh_now(b);
        } else if (click && hit.row >= 0 && hit.history) {
            set_search(b, "history:", search_rows[hit.row].id);
        } else if (click && hovered_tag >= 0) {
            set_search(b, "", search_tags[hovered_tag]);
        } else if (click && hit.row >= 0 && hit.user) {
            set_search(b, "user:", search_rows[hit.row].user);
        } else if (click && with_tags && !b->message[0] &&
                   online_click_motd_link(mx, my, click, 0, &b->motd)) {
            // the link's page opened in the desktop's browser
        } else if (click && hit.row >= 0 && !on_left && !on_right) {
            // Button value 4 opens the view with its quick argument set. When the view returns 0,
            // the grid goes on.
            if (open_row(b, hit.row, mb == 4))
                return 1;
            ui_wait_for_release(&prev);
            prev = 0;
        }
        if (key == key_enter) {
            // Enter on an unchanged search with a single result opens that save; otherwise it
            // searches at once, even for the same text.
            int same = !strcmp(b->search.text, started_text) && filter_mine == started_mine &&
                       filter_favs == started_favs && sort_by_date == started_sort;
            if (same && b->results == 1 && search_rows[0].id) {
                if (open_row(b, 0, 0))
                    return 1;
            } else {
                refresh_now(b);
            }
        }
        if (key == key_escape)
            break;
    }
    copy_text(last_search, sizeof(last_search), b->search.text);
    return 0;
}

int online_show_save_browser(uint32_t *frame)
{
    browser_state *b = (browser_state *)calloc(1, sizeof(browser_state));
    if (!b)
        return 0;
    b->backdrop = (uint32_t *)calloc(screen_words, sizeof(uint32_t));
    if (!b->backdrop) {
        free(b);
        return 0;
    }
    b->frame = frame;
    b->hover_image_row = -1;
    // No tags are laid out until a front page reply sets 15.
    b->page_size = 20;
    b->last_mx = b->last_my = -1;
    // The rows are global, so leftovers must go before the first frame; results starts at 0 to
    // match.
    online_clear_search_results();
    keep_filters_valid();
    text_box *s = &b->search;
    s->x = 65;
    s->y = 13;
    s->w = 412;
    // The same limit as in set_search, so that the box always fits started_text.
    s->limit = 255;
    s->placeholder = "[search terms]";
    s->focused = 1;
    snprintf(s->text, sizeof(s->text), "%s", last_search);
    s->cursor = s->anchor = (int)strlen(s->text);
    // On reopening, text and filters may equal the last search, so without force nothing would be
    // fetched. As they are equal, start_search keeps the page.
    refresh_now(b);
    int result = 0;
    if (!ui_wait_for_release(NULL)) {
        result = run_browser(b);
        copy_text(last_search, sizeof(last_search), b->search.text);
    }
    // Leaving never waits for a reply nobody will see.
    http_cancel_request(b->search_req);
    for (int k = 0; k < slot_count; k++)
        http_cancel_request(b->slots[k].req);
    free(b->query);
    free(b->hover_image);
    // Frees the rows with the previews that poll_images handed over to them.
    online_clear_search_results();
    free(b->backdrop);
    free(b);
    return result;
}
