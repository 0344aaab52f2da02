// Widgets: text box editing (colour codes, limits, width and line rules,
// hidden boxes, mouse selection), check box, radio button, copy box, the
// closed drop-down and the display-option icons.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "app/util_clipboard.h"
#include "online/session.h"
#include "render/font.h"
#include "render/frame_buffer.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace {

// Calls the widget handlers and drawing functions directly, one frame per call, and checks the
// widget's fields, the clipboard or the pixels in video_buffer. No window or event loop is
// involved: the mouse position and the button's present and previous state are arguments, so 1, 0
// is a fresh press and 1, 1 a held button. Keys travel through the shared input_state, which
// press() fills for one call and clears again; type() sends a string through press() byte by byte.
// The fixture zeroes input, session, frame and clipboard, so tests start signed out on a black
// frame.
enum { k_backspace = 8, k_delete = 127, k_right = 275, k_left = 276, k_home = 278, k_end = 279 };

struct Widgets : testing::Test {
    void SetUp() override
    {
        memset(&input_state, 0, sizeof(input_state));
        // A zeroed session means signed out, the state the colour-code test starts from.
        memset(&session, 0, sizeof(session));
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        util_set_clipboard_text(NULL);
    }
};

// Builds a focused box with the caret behind the last byte and nothing selected, so keys act on it
// at once. The text is copied without a length check and must fit the box's buffer; limit is only
// stored and does not cut it.
text_box make_box(const char *text, int w = 200, int limit = 255)
{
    text_box b;
    memset(&b, 0, sizeof(b));
    b.x = 100;
    b.y = 100;
    b.w = w;
    b.margin = 1;
    b.limit = limit;
    strcpy(b.text, text);
    // Equal cursor and anchor mean no selection; tests that want one move them apart.
    b.cursor = b.anchor = (int)strlen(text);
    b.focused = 1;
    return b;
}

// One frame with no mouse button and this key.
void press(text_box *b, int key, int ch = 0, int mods = 0)
{
    input_state.key_down = key;
    input_state.key_char = ch;
    input_state.modifiers = mods;
    // With no button down the call cannot count as a press outside the box, so the box keeps its
    // focus.
    ui_handle_textbox(0, 0, 0, 0, b);
    // Cleared at once, or a later mouse-only call to ui_handle_textbox would handle the same key
    // again.
    input_state.key_down = input_state.key_char = input_state.modifiers = 0;
}

void type(text_box *b, const char *s)
{
    for (; *s; s++)
        press(b, *s, *s);
}

uint32_t pixel(int x, int y)
{
    return video_buffer[y * screen_width + x];
}

TEST_F(Widgets, ColourCodeMovesAndDeletesAsOneUnit)
{
    // The text "a\brbc" is five bytes: a, the escape, its letter r, b and c. The colour code fills
    // offsets 1 and 2, so the caret may stand at 1 or 3 but should not stop at 2. Ctrl with
    // backspace takes the three bytes before offset 3 and leaves "bc"; ctrl with delete takes the
    // two behind it. Modifier bits 0x40 and 0x80 are SDL's left and right ctrl.
    struct {
        const char *name;
        int cursor, key, mods;
        const char *text_after;
        int cursor_after;
    } cases[] = {
        {"right over a code", 1, k_right, 0, "a\brbc", 3},
        {"left over a code", 3, k_left, 0, "a\brbc", 1},
        {"backspace behind the letter", 3, k_backspace, 0, "abc", 1},
        {"backspace after a plain byte", 4, k_backspace, 0, "a\brc", 3},
        {"delete on the escape", 1, k_delete, 0, "abc", 1},
        {"delete on a plain byte", 0, k_delete, 0, "\brbc", 0},
        {"ctrl backspace", 3, k_backspace, 0x40, "bc", 0},
        {"ctrl delete", 3, k_delete, 0x80, "a\br", 3},
        {"home", 3, k_home, 0, "a\brbc", 0},
        {"end", 0, k_end, 0, "a\brbc", 5},
    };
    for (auto &c : cases) {
        // A new box for each case, since the edits change the text.
        text_box b = make_box("a\brbc");
        b.cursor = b.anchor = c.cursor;
        press(&b, c.key, 0, c.mods);
        EXPECT_STREQ(b.text, c.text_after) << c.name;
        EXPECT_EQ(b.cursor, c.cursor_after) << c.name;
        // No case may leave a selection behind, or the next typed key would replace text.
        EXPECT_EQ(b.anchor, b.cursor) << c.name;
    }
}

TEST_F(Widgets, RightStopsAtALoneTrailingEscape)
{
    // The escape is the last of three bytes and has no letter. A step over a whole code would put
    // the caret at 4, behind the terminator; it must stop at 3.
    text_box b = make_box("ab\b");
    b.cursor = b.anchor = 2;
    press(&b, k_right);
    EXPECT_EQ(b.cursor, 3);
}

TEST_F(Widgets, TypingRespectsLimitAndWidth)
{
    // Three bytes with a limit of 3: the box is full although it is wide enough for more.
    text_box full = make_box("abc", 200, 3);
    type(&full, "d");
    EXPECT_STREQ(full.text, "abc");

    // "AAAA" and one more "A" measure 23 + 5 = 28: refused unless w - 13 > 28.
    ASSERT_EQ(gfx_measure_text("AAAA") + gfx_measure_text("A"), 28);
    // 41 - 13 = 28 is not greater than 28, so the letter is refused; one pixel more in the next
    // box lets it in.
    text_box tight = make_box("AAAA", 41);
    type(&tight, "A");
    EXPECT_STREQ(tight.text, "AAAA");
    text_box roomy = make_box("AAAA", 42);
    type(&roomy, "A");
    EXPECT_STREQ(roomy.text, "AAAAA");

    text_box ctl = make_box("ab");
    press(&ctl, 'x', 24, 0x40); // Ctrl+x gives a control character
    // 'q' - 96 is 17, a control character like the 24 above; neither may end up in the text.
    press(&ctl, 'q', 'q' - 96, 0x40);
    EXPECT_STREQ(ctl.text, "ab");
}

TEST_F(Widgets, TypedCharacterReplacesTheSelectionAtTheCaret)
{
    // Offsets 1 to 4 select "ell". The X takes its place, and the caret lands behind it at 1 + 1 =
    // 2.
    text_box b = make_box("hello");
    b.anchor = 1;
    b.cursor = 4;
    type(&b, "X");
    EXPECT_STREQ(b.text, "hXo");
    EXPECT_EQ(b.cursor, 2);
    EXPECT_EQ(b.anchor, 2);
}

TEST_F(Widgets, MultilineHeightRuleAndItsUnlimitedForm)
{
    text_box limited = make_box("", 100, 255);
    limited.multiline = 1;
    limited.h = 12;
    // Copied before the limit changes, so both boxes share width and height and differ only in the
    // height rule.
    text_box open = limited;
    // This special limit value turns the height check off, so all 80 letters get in although the
    // box is one line high.
    open.limit = text_box_no_height;
    for (int k = 0; k < 80; k++) {
        type(&limited, "W");
        type(&open, "W");
    }
    // Two lines of 86 pixels would need a height of 24.
    EXPECT_LT(gfx_measure_text(limited.text), 2 * 86 + 8);
    // A lower bound as well, so a box that refused every letter would not pass.
    EXPECT_GT((int)strlen(limited.text), 10);
    EXPECT_EQ((int)strlen(open.text), 80);
}

TEST_F(Widgets, CopyOfHiddenBoxGivesOnlyMaskGlyphs)
{
    // Nothing is selected, and copying then takes the whole text: six mask bytes for six letters.
    text_box b = make_box("secret");
    b.hidden = 1;
    press(&b, 'c', 3, 0x40);
    ASSERT_NE(util_held_clipboard_text(), nullptr);
    EXPECT_EQ(std::string(util_held_clipboard_text()), std::string(6, '\x8D'));

    // With a selection only that part counts: offsets 1 to 3 give two mask bytes.
    b.anchor = 1;
    b.cursor = 3;
    press(&b, 'c', 3, 0x40);
    EXPECT_EQ(std::string(util_held_clipboard_text()), std::string(2, '\x8D'));

    // A visible box copies its real bytes, which shows that the masking hangs on the hidden flag.
    text_box plain = make_box("public");
    plain.anchor = 0;
    plain.cursor = 3;
    press(&plain, 'c', 3, 0x40);
    EXPECT_STREQ(util_held_clipboard_text(), "pub");
}

TEST_F(Widgets, PasteOverASelectionRemovesIt)
{
    // The clipboard is empty here, so the paste inserts nothing, yet the selected "bcd" still goes
    // and the caret drops to the start of the gap.
    text_box b = make_box("abcdef");
    b.anchor = 1;
    b.cursor = 4;
    press(&b, 'v', 22, 0x40);
    EXPECT_STREQ(b.text, "aef");
    EXPECT_EQ(b.cursor, 1);
}

TEST_F(Widgets, SelectAll)
{
    text_box b = make_box("abc");
    b.cursor = b.anchor = 1;
    press(&b, 'a', 1, 0x40);
    EXPECT_EQ(b.anchor, 0);
    EXPECT_EQ(b.cursor, 3);
    // Typing shows that the selection is a real one: z replaces all three letters.
    type(&b, "z");
    EXPECT_STREQ(b.text, "z");
}

TEST_F(Widgets, ColourCodesOnlyForStaffAndNotBehindAnotherCode)
{
    text_box b = make_box("ab");
    // Ctrl+r arrives as character 18, the letter's place in the alphabet.
    press(&b, 'r', 18, 0x40);
    EXPECT_STREQ(b.text, "ab") << "not signed in";

    session.signed_in = 1;
    session.moderator = 1;
    // The code goes in as two bytes, the escape and the letter, so the caret moves from 2 to 4.
    press(&b, 'r', 18, 0x40);
    EXPECT_STREQ(b.text, "ab\br");
    EXPECT_EQ(b.cursor, 4);
    press(&b, 'g', 7, 0x40);
    EXPECT_STREQ(b.text, "ab\br") << "right behind a colour code";
    press(&b, 'q', 17, 0x40);
    EXPECT_STREQ(b.text, "ab\br") << "not a colour letter";
}

// The handler must bring a broken record back into range before it edits. Limit, cursor and anchor
// all point far past the array, and the text has no terminator.
TEST_F(Widgets, EditsStayInsideTheBufferWhateverTheRecordSays)
{
    session.signed_in = session.admin = 1;
    text_box b = make_box("");
    memset(b.text, 'a', sizeof(b.text)); // not terminated
    b.limit = 5000;
    b.cursor = 4000;
    b.anchor = 9999;
    press(&b, 'b', 'b');
    press(&b, 'r', 18, 0x40);
    press(&b, 'v', 22, 0x40);
    // strlen can measure the text only because the handler has put a terminator into the last
    // byte.
    EXPECT_EQ((int)strlen(b.text), text_box_size - 1);
    EXPECT_LE(b.cursor, text_box_size - 1);
    EXPECT_GE(b.anchor, 0);

    text_box near = make_box("");
    // text_box_size - 2 letters and a terminator leave room for exactly one more byte.
    memset(near.text, 'a', text_box_size - 2);
    near.text[text_box_size - 2] = 0;
    // Limit and width are set far too high to matter, so the buffer size alone decides what fits.
    near.limit = 5000;
    near.w = 100000;
    near.cursor = near.anchor = 3;
    press(&near, 'r', 18, 0x40); // a two-byte code no longer fits
    EXPECT_EQ((int)strlen(near.text), text_box_size - 2);
    // One plain byte still fits and goes in at the caret, offset 3, pushing the rest back to fill
    // the buffer.
    type(&near, "c");
    EXPECT_EQ((int)strlen(near.text), text_box_size - 1);
    EXPECT_EQ(near.text[3], 'c');
}

TEST_F(Widgets, FreshPressOnClearGlyphEmptiesAndFocuses)
{
    text_box b = make_box("something");
    b.focused = 0;
    b.cursor = b.anchor = 0;
    // The clear glyph sits at the right end of the box; x = 100 + 200 - 5 = 295 hits it. One press
    // both empties the text and takes the focus.
    ui_handle_textbox(b.x + b.w - 5, b.y, 1, 0, &b);
    EXPECT_STREQ(b.text, "");
    EXPECT_EQ(b.focused, 1);
    EXPECT_EQ(b.cursor, 0);

    text_box held = make_box("kept");
    held.focused = 0;
    ui_handle_textbox(held.x + held.w - 5, held.y, 1, 1, &held);
    EXPECT_STREQ(held.text, "kept") << "a held button is no fresh press";
}

TEST_F(Widgets, PressFocusesDragSelectsAndLeavingKeepsFocus)
{
    text_box b = make_box("abcdefgh", 200);
    b.focused = 0;
    int x0 = b.x + gfx_measure_text("ab");
    ui_handle_textbox(x0, b.y, 1, 0, &b);
    ASSERT_EQ(b.focused, 1);
    // The exact offset depends on how the handler rounds to a glyph, so it is remembered here and
    // later checks are relative to it.
    int press_at = b.cursor;
    EXPECT_EQ(b.anchor, press_at);
    EXPECT_GT(press_at, 0);

    int x1 = b.x + gfx_measure_text("abcdef");
    // While the button is held the anchor stays where the press was and only the cursor follows
    // the mouse.
    ui_handle_textbox(x1, b.y, 1, 1, &b);
    int inside = b.cursor;
    EXPECT_GT(inside, press_at);
    EXPECT_EQ(b.anchor, press_at);
    // Dragging to the right makes the anchor the selection's start, and its length is the distance
    // to the cursor.
    EXPECT_EQ(b.sel_start, press_at);
    EXPECT_EQ(b.sel_len, inside - press_at);

    // Leaving the box with the button held must neither drop the focus nor change the selection;
    // only a new press outside takes the focus away.
    ui_handle_textbox(b.x + 150, b.y + 40, 1, 1, &b); // dragged out below
    EXPECT_EQ(b.focused, 1);
    EXPECT_EQ(b.cursor, inside);
    EXPECT_EQ(b.anchor, press_at);

    ui_handle_textbox(b.x + 150, b.y + 40, 1, 0, &b); // a fresh press outside
    EXPECT_EQ(b.focused, 0);
}

TEST_F(Widgets, KeysReachOnlyAFocusedBox)
{
    text_box b = make_box("ab");
    b.focused = 0;
    type(&b, "c");
    EXPECT_STREQ(b.text, "ab");
}

TEST_F(Widgets, DrawsCaretPlaceholderAndClearGlyph)
{
    text_box b = make_box("");
    b.cursor = b.anchor = 0;
    ui_draw_textbox(video_buffer, &b);
    // Cursor 0 measures -1: the caret stands at x - 1 from y - 3 to y + 8.
    for (int y = b.y - 3; y <= b.y + 8; y++)
        EXPECT_EQ(pixel(b.x - 1, y), 0xFFFFFFu) << y;
    // The rows just above and below must stay black, which fixes the caret's height at 12 pixels.
    EXPECT_EQ(pixel(b.x - 1, b.y - 4), 0u);
    EXPECT_EQ(pixel(b.x - 1, b.y + 9), 0u);

    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    b.focused = 0;
    // An empty box without focus shows its placeholder in grey; the absence of white proves that
    // no caret is drawn.
    b.placeholder = "[name]";
    ui_draw_textbox(video_buffer, &b);
    int grey = 0, white = 0;
    for (int y = b.y; y < b.y + 10; y++)
        for (int x = b.x; x < b.x + 40; x++) {
            // A comparison adds 0 or 1, so the sums count matching pixels.
            grey += pixel(x, y) == 0x808080u;
            white += pixel(x, y) == 0xFFFFFFu;
        }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(white, 0);

    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    text_box t = make_box("x");
    t.focused = 0;
    ui_draw_textbox(video_buffer, &t);
    int clear_glyph = 0;
    // Looks at the last 11 columns of the box, well to the right of the single letter, so any lit
    // pixel there belongs to the clear glyph.
    for (int y = t.y - 1; y < t.y + 9; y++)
        for (int x = t.x + t.w - 11; x < t.x + t.w; x++)
            clear_glyph += pixel(x, y) != 0;
    EXPECT_GT(clear_glyph, 0);
}

TEST_F(Widgets, CheckBoxTogglesOnFreshPressOnly)
{
    // The box covers 13 pixels each way: x 50 to 62 and y 60 to 72.
    check_box c = {50, 60, 0, 0};
    struct { int mx, my, mb, prev, checked, hover; } steps[] = {
        {55, 65, 0, 0, 0, 1},  // hover
        {55, 65, 1, 0, 1, 1},  // fresh press toggles, hover kept
        {55, 65, 1, 1, 1, 1},  // held: no toggle
        {62, 72, 1, 0, 0, 1},  // far corner is inside
        {63, 72, 0, 0, 0, 0},  // one past it is not
        {63, 72, 1, 0, 0, 0},  // press outside
    };
    // One box goes through all the steps, so their order matters: the fourth step clears the check
    // that the second one set.
    for (auto &s : steps) {
        ui_handle_checkbox(s.mx, s.my, s.mb, s.prev, &c);
        EXPECT_EQ(c.checked, s.checked) << s.mx << "," << s.my;
        EXPECT_EQ(c.hover, s.hover) << s.mx << "," << s.my;
    }
}

TEST_F(Widgets, CheckBoxAndRadioButtonLook)
{
    check_box c = {50, 60, 1, 1};
    ui_draw_checkbox(video_buffer, &c);
    EXPECT_EQ(pixel(50, 60), 0xFFFFFFu);
    EXPECT_EQ(pixel(62, 72), 0xFFFFFFu);
    EXPECT_EQ(pixel(63, 72), 0u);

    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    check_box r = {100, 100, 0, 1};
    ui_draw_radio_button(video_buffer, &r);
    EXPECT_EQ(pixel(106, 106), 0x808080u);    // centre, i = j = 0
    EXPECT_EQ(pixel(109, 106), 0x808080u);    // i = 3: 9
    EXPECT_EQ(pixel(110, 106), 0u);           // i = 4: 16, between dot and ring
    EXPECT_EQ(pixel(112, 105), 0x808080u);    // ring: 36 + 1
    EXPECT_EQ(pixel(106 + 6, 106 + 6), 0u);   // 72: outside the ring
}

TEST_F(Widgets, CopyBoxCopiesOnce)
{
    copy_box c;
    memset(&c, 0, sizeof(c));
    c.x = 100, c.y = 100, c.w = 50, c.h = 18;
    strcpy(c.text, "12345");
    // Hovering alone must not touch the clipboard.
    ui_handle_copy_box(120, 110, 0, 0, &c);
    EXPECT_EQ(c.hover, 1);
    EXPECT_EQ(util_held_clipboard_text(), nullptr);
    ui_handle_copy_box(120, 110, 1, 0, &c);
    EXPECT_EQ(c.copied, 1);
    EXPECT_STREQ(util_held_clipboard_text(), "12345");

    // Different text in the clipboard shows whether the second click writes again. Once copied,
    // the box ignores the mouse and no longer hovers.
    util_set_clipboard_text("other");
    ui_handle_copy_box(120, 110, 0, 0, &c);
    ui_handle_copy_box(120, 110, 1, 0, &c);
    EXPECT_STREQ(util_held_clipboard_text(), "other");
    EXPECT_EQ(c.hover, 0);

    ui_draw_copy_box(video_buffer, &c);
    EXPECT_EQ(pixel(100, 100), 0xBEFFBEu); // the copied outline
}

TEST_F(Widgets, DropDownIndexEqualToCountShowsPlaceholder)
{
    static const char *const entries[] = {"one", "two"};
    drop_down d;
    memset(&d, 0, sizeof(d));
    d.x = 100, d.y = 100, d.w = 80, d.h = 16;
    d.entries = entries;
    d.count = 2;
    d.placeholder = "[pick]";
    // With two entries 0 and 1 are valid. Negative values, the count itself and anything above it
    // all become -1.
    struct { int selected, after; } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, -1}, {7, -1}, {-3, -1}};
    for (auto &c : cases) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        d.selected = c.selected;
        // Drawing itself writes the corrected index back, so d.selected is set anew for each case.
        ui_draw_dropdown(video_buffer, &d);
        EXPECT_EQ(d.selected, c.after) << c.selected;
        int grey = 0, white = 0;
        // The area covers the label inside the box: grey pixels there come from the placeholder,
        // white ones from an entry.
        for (int y = 105; y < 115; y++)
            for (int x = 104; x < 150; x++) {
                grey += pixel(x, y) == 0xC0C0C0u;
                white += pixel(x, y) == 0xFFFFFFu;
            }
        EXPECT_EQ(grey > 0, c.after == -1) << c.selected;
        EXPECT_EQ(white > 0, c.after != -1) << c.selected;
    }
}

TEST_F(Widgets, ModeIconsDrawTheirGlyphColours)
{
    struct { int icon; uint32_t colour; } cases[] = {
        {152, 0x80A0FF}, {191, 0x37FF37}, {222, 0xFFFFFF}, {225, 0xFFFFA0},
    };
    for (auto &c : cases) {
        memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
        ui_draw_mode_icon(video_buffer, 20, 20, c.icon);
        int found = 0;
        for (int y = 20; y < 32; y++)
            for (int x = 20; x < 34; x++)
                found += pixel(x, y) == c.colour;
        EXPECT_GT(found, 0) << c.icon;
    }
    memset(video_buffer, 0, sizeof(uint32_t) * screen_words);
    // An icon number that has no drawing must leave the whole frame untouched.
    ui_draw_mode_icon(video_buffer, 20, 20, 160);
    // ASSERT stops at the first wrong pixel; EXPECT would report every one of them.
    for (int i = 0; i < screen_words; i++)
        ASSERT_EQ(video_buffer[i], 0u);
}

} // namespace
