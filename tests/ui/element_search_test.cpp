// Element search: what it finds by name and by description, the buffers a
// long scripted description meets, and choosing with Enter.
#include <gtest/gtest.h>

#include <SDL.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/frame_buffer.h"
#include "render/window.h"
#include "sim/element_table.h"
#include "ui/element_search.h"
#include "ui/event_pump.h"
#include "ui/frame_limiter.h"
#include "ui/ui_state.h"

namespace {

// Searches names when names is 1; with 0 descriptions count as well. The array has room for every
// element and its size is passed as the limit, so the result cannot overrun it.
std::vector<int> find(const char *pattern, int names)
{
    int ids[element_count];
    int n = ui_find_elements(pattern, names, ids, element_count);
    return std::vector<int>(ids, ids + n);
}

int holds(const std::vector<int> &v, int t)
{
    return std::find(v.begin(), v.end(), t) != v.end();
}

TEST(ElementSearch, FindsByNameAndByDescription)
{
    std::vector<int> names = find("wat", 1);
    EXPECT_TRUE(holds(names, EL_WATR));
    EXPECT_FALSE(holds(names, EL_OIL));
    std::vector<int> related = find("wat", 0);
    EXPECT_TRUE(holds(related, EL_OIL)); // "Floats on water."
    // Results come in ascending id order, so the first match, which Enter takes, is the one with
    // the lowest id.
    EXPECT_TRUE(std::is_sorted(related.begin(), related.end()));
    // The pattern is matched against lowercased text, so upper case never matches.
    EXPECT_TRUE(find("WAT", 1).empty());
    // An empty pattern matches any text, so enabled elements are found without typing.
    EXPECT_TRUE(holds(find("", 1), EL_WATR));
}

TEST(ElementSearch, DisabledElementsNeverAppear)
{
    int saved = element_table[EL_WATR].enabled;
    element_table[EL_WATR].enabled = 0;
    EXPECT_FALSE(holds(find("watr", 1), EL_WATR));
    // The empty pattern would match this element if the enabled flag were not checked, so this
    // tests the flag alone.
    EXPECT_FALSE(holds(find("", 0), EL_WATR));
    element_table[EL_WATR].enabled = saved;
}

TEST(ElementSearch, LongDescriptionsStayInsideTheBuffers)
{
    // One marker sits at 100, inside the searched part, and one at 2000, beyond it. They are upper
    // case in the text and lower case in the patterns, so finding the first also proves the
    // lowercasing.
    std::string text(3000, 'x');
    text.replace(100, 4, "ZQZQ");
    text.replace(2000, 4, "QJQJ");
    const char *saved = element_table[EL_OIL].description;
    element_table[EL_OIL].description = text.c_str();
    EXPECT_TRUE(holds(find("zqzq", 0), EL_OIL));
    EXPECT_FALSE(holds(find("qjqj", 0), EL_OIL)); // past the part that is searched
    // The table holds a bare pointer into text, which is destroyed when the test ends, so the old
    // description must be put back before that.
    element_table[EL_OIL].description = saved;

    // The last 8 bytes are a guard: the function is told the size is 16, so it may write 15
    // characters and a zero, and the 0x55 pattern after them must survive.
    char out[16 + 8];
    memset(out, 0x55, sizeof(out));
    ui_lowercase_into(out, 16, text.c_str());
    EXPECT_EQ(strlen(out), 15u);
    for (size_t k = 16; k < sizeof(out); k++)
        EXPECT_EQ((unsigned char)out[k], 0x55);
    // A missing description counts as an empty one.
    ui_lowercase_into(out, 16, NULL);
    EXPECT_STREQ(out, "");
}

void push_key(int sym, int unicode)
{
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = (SDLKey)sym;
    e.key.keysym.unicode = (Uint16)unicode;
    SDL_PushEvent(&e);
}

struct Typed {
    const char *text;
};

// Runs on SDL's timer thread while the dialog's loop runs on the main one. The pause of 40 ms
// spreads the letters over several polls, Enter ends the dialog, and returning 0 stops the timer
// from firing again.
Uint32 type_later(Uint32, void *param)
{
    const char *text = ((Typed *)param)->text;
    for (const char *c = text; *c; c++) {
        push_key(*c, *c);
        SDL_Delay(40);
    }
    push_key(key_enter, 13);
    return 0;
}

class ElementSearchDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gfx_open_window(), 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
        SDL_EnableUNICODE(1);
        memset(&input_state, 0, sizeof(input_state));
        frame_limiter.fps_cap = 0;
    }
    void TearDown() override { SDL_Quit(); }
    // The dialog blocks until it is closed, so the typing is scheduled first, 100 ms ahead. The
    // timer gets a pointer to the local t, which stays valid because this function waits in the
    // dialog meanwhile.
    void run(const char *text, int *left, int *right)
    {
        Typed t = {text};
        SDL_TimerID id = SDL_AddTimer(100, type_later, &t);
        ui_show_element_search(video_buffer, left, right);
        SDL_RemoveTimer(id);
    }
};

TEST_F(ElementSearchDialog, EnterTakesTheFirstMatchOrTheFirstRelated)
{
    struct {
        const char *text;
        int left;
    } cases[] = {
        {"watr", EL_WATR},
        {"floats on", EL_OIL}, // no name holds it; OIL's description does
        {"qqqqq", EL_DUST},    // nothing found: unchanged
    };
    for (const auto &c : cases) {
        // The right tool starts as WATR and must still be WATR after each case, as Enter sets only
        // the left one.
        int left = EL_DUST, right = EL_WATR;
        run(c.text, &left, &right);
        EXPECT_EQ(left, c.left) << c.text;
        EXPECT_EQ(right, EL_WATR) << c.text;
    }
}

} // namespace

#include "../ui/dialog_driver.h"
#include "render/font.h"
#include "render/primitives.h"

namespace {

TEST_F(DialogX11, ElementSearchRightClickSetsTheRightToolOnly)
{
    // The tools start with different values, neither of them WATR, so a click that set the wrong
    // one would be noticed.
    int left = EL_DUST, right = EL_NONE;
    std::atomic<int> done(0);
    // "watr" leaves WATR as the only match, the first button at (200, 108).
    std::thread t = drive("key --delay 100 w a t r;" + click(212, 114, 3), &done);
    ui_show_element_search(video_buffer, &left, &right);
    // The flag tells the driving thread that the dialog has returned, so it is set before the
    // join.
    done = 1;
    t.join();
    EXPECT_EQ(forced, 0);
    EXPECT_EQ(right, EL_WATR);
    EXPECT_EQ(left, EL_DUST);

    // The second run types nothing and moves the mouse to (10, 10), outside the box, so that no
    // button is hovered in the picture checked below.
    t = drive("mousemove --window @W 10 10;key Escape", &done);
    done = 0;
    ui_show_element_search(video_buffer, &left, &right);
    done = 1;
    t.join();
    std::vector<uint32_t> shown = window_picture();
    EXPECT_EQ(frame_at(shown.data(), 186, 42), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 194, 87), 0xC0C0C0u);
    EXPECT_EQ(frame_at(shown.data(), 186, 326), 0xC0C0C0u);
    // The expected text is drawn by the same font code into a black buffer. Only small rectangles
    // around each text are compared, since the rest of the reference stays empty.
    std::vector<uint32_t> ref(screen_words, 0);
    gfx_draw_text(ref.data(), 194, 50, "\xE6 Element Search", 255, 255, 255, 255);
    gfx_draw_text(ref.data(), 204, 94, "Matches:", 255, 255, 255, 180);
    gfx_draw_text(ref.data(), 191, 330, "Dismiss", 255, 255, 255, 255);
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 192, 48, 100, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 202, 92, 50, 12));
    EXPECT_TRUE(same_pixels(shown.data(), ref.data(), 189, 328, 50, 12));
    // An empty text fills the box with matches: no "Related:" fits.
    EXPECT_NE(frame_at(shown.data(), 201, 91 + 197 + 1), 0u); // a button on the last row
}

} // namespace
