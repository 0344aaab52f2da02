// One round of play with the real program under Xvfb, driven through the
// mouse and keyboard alone: paint, burn, spark a wire, pause and resume,
// save to disk, clear, open the save again and quit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../program_session.h"

namespace {

// Writes "selected_left particles wood fire_seen wire sprk_seen checksum
// frame" every frame: WOOD in the strip x 95..205, y 95..105, the most FIRE
// seen at once above it, METL and SPRK on row 250 from x 95 to 305, the most
// SPRK seen there, a checksum of that row that changes while its sparks move,
// and a frame counter showing the line is fresh.
const char play_script[] =
    "local fire_seen, sprk_seen, frame = 0, 0, 0\n"
    "local function report()\n"
    "  frame = frame + 1\n"
    "  local wood, fire = 0, 0\n"
    "  for y = 40, 105 do\n"
    "    for x = 95, 205 do\n"
    "      local t = gvx.get_property('type', x, y)\n"
    "      if t == 17 and y >= 95 then wood = wood + 1 end\n"
    "      if t == 4 then fire = fire + 1 end\n"
    "    end\n"
    "  end\n"
    "  local wire, sprk, sum = 0, 0, 0\n"
    "  for x = 95, 305 do\n"
    "    local t = gvx.get_property('type', x, 250)\n"
    "    if t == 14 or t == 15 then wire = wire + 1 end\n"
    "    if t == 15 then sprk = sprk + 1 end\n"
    "    if t ~= 0 then\n"
    "      sum = (sum * 31 + t * 7 + gvx.get_property('life', x, 250) + x) % 1000000007\n"
    "    end\n"
    "  end\n"
    "  if fire > fire_seen then fire_seen = fire end\n"
    "  if sprk > sprk_seen then sprk_seen = sprk end\n"
    "  local f = io.open('state.txt', 'w')\n"
    "  f:write(string.format('%d %d %d %d %d %d %d %d\\n', gvx.selectedl, gvx.get_numOfParts(),\n"
    "                        wood, fire_seen, wire, sprk_seen, sum, frame))\n"
    "  f:close()\n"
    "end\n"
    "gvx.register_step(report)\n";

enum { st_left, st_parts, st_wood, st_fire_seen, st_wire, st_sprk_seen, st_sum, st_frame, st_size };

struct frame_dump {
    int ok = 0;
    std::vector<unsigned char> rgb; // 612 x 384 x 3
    // Pixels of the rectangle (both ends included) the test accepts.
    template <class F> int count(int x0, int y0, int x1, int y1, F accept) const
    {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                const unsigned char *p = &rgb[((size_t)y * 612 + x) * 3];
                n += accept(p[0], p[1], p[2]) ? 1 : 0;
            }
        return n;
    }
};

struct PlayRound : testing::Test {
    program_session s;
    int dumps = 0;

    std::vector<long> state()
    {
        std::vector<long> v = s.state();
        v.resize(st_size, -1);
        return v;
    }

    // The state once the step function has run a few frames past now.
    std::vector<long> fresh_state()
    {
        long frame = state()[st_frame];
        std::vector<long> v;
        for (int tries = 0; tries < 100; tries++) {
            v = state();
            if (v[st_frame] >= frame + 3)
                break;
            xvfb_display::sleep_ms(30);
        }
        return v;
    }

    // Waits up to `seconds` for the state to satisfy the test.
    template <class F> std::vector<long> wait_state(int seconds, F done)
    {
        std::vector<long> v;
        for (int k = 0; k < seconds * 10; k++) {
            v = state();
            if (done(v))
                break;
            xvfb_display::sleep_ms(100);
        }
        return v;
    }

    // "p" writes the simulation area as the next frame%04d.ppm.
    frame_dump dump()
    {
        char name[32];
        snprintf(name, sizeof(name), "frame%04d.ppm", dumps++);
        s.move(400, 330);
        s.xdo("key p");
        frame_dump d;
        const std::string header = "P6\n612 384\n255\n";
        std::string data;
        for (int tries = 0; tries < 50; tries++) {
            data = s.read_file(name);
            if (data.size() == header.size() + 612 * 384 * 3)
                break;
            xvfb_display::sleep_ms(100);
        }
        EXPECT_EQ(data.substr(0, header.size()), header) << name;
        if (data.size() != header.size() + 612 * 384 * 3) {
            ADD_FAILURE() << name << " has " << data.size() << " bytes";
            return d;
        }
        d.rgb.assign(data.begin() + header.size(), data.end());
        d.ok = 1;
        return d;
    }

    // Picks the element through the search box: "e", its name, Enter.
    void search_element(const char *name)
    {
        s.move(400, 330);
        s.xdo("key e", 10);
        s.xdo(std::string("type --delay 40 ") + name, 4);
        s.xdo("key Return", 10);
    }

    // A left-button stroke along row y from x0 to x1.
    void stroke(int x0, int x1, int y)
    {
        s.move(x0, y);
        s.press(1);
        for (int x = x0 + 20; x < x1; x += 20)
            s.xdo("mousemove --window " + s.window + " " + std::to_string(x) + " " + std::to_string(y), 2);
        s.move(x1, y);
        s.release(1);
    }

    // A left click on the bar with a Ctrl key held.
    void ctrl_click(int x, int y)
    {
        s.move(x, y);
        s.xdo("keydown ctrl", 2);
        s.press(1);
        s.release(1);
        s.xdo("keyup ctrl", 10);
    }
};

int lit(int r, int g, int b) { return r + g + b > 0; }

// White pixels of the window's rectangle, both ends included.
int white_pixels(const std::vector<uint32_t> &px, int x0, int y0, int x1, int y1)
{
    if (px.size() != (size_t)629 * 424)
        return -1;
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            n += px[(size_t)y * 629 + x] == 0xFFFFFFu;
    return n;
}

// Samples of the wire's checksum, 200 ms apart.
std::vector<long> checksums(PlayRound &t, int n)
{
    std::vector<long> v;
    for (int k = 0; k < n; k++) {
        v.push_back(t.fresh_state()[st_sum]);
        xvfb_display::sleep_ms(200);
    }
    return v;
}

TEST_F(PlayRound, PaintBurnSparkSaveOpenQuit)
{
    ASSERT_EQ(s.start(play_script), 1) << "the program did not start: " << s.read_file("stderr.txt");

    // Paint a strip of WOOD; it stays where it was drawn.
    search_element("wood");
    ASSERT_EQ(state()[st_left], 17) << "the search box picks WOOD";
    stroke(100, 200, 100);
    std::vector<long> st = wait_state(5, [](const std::vector<long> &v) { return v[st_wood] > 400; });
    long wood = st[st_wood];
    EXPECT_GT(wood, 400) << "a 5-pixel-wide strip of 101 columns";
    frame_dump painted = dump();
    if (painted.ok) {
        // WOOD's brown, 0xA0703C, with room for the renderer's shading.
        int brown = painted.count(100, 99, 200, 101, [](int r, int g, int b) {
            return abs(r - 0xA0) < 40 && abs(g - 0x70) < 40 && abs(b - 0x3C) < 40;
        });
        EXPECT_GT(brown, 250) << "the frame dump shows the strip";
        EXPECT_EQ(painted.count(300, 200, 400, 300, lit), 0) << "and nothing where nothing was painted";
    }

    // FIRE from the Explosives section of the menu, drawn along the top of
    // the strip: the wood catches and burns away.
    s.move(618, 152 + 16 * 5 + 7);
    s.move(400, 392);
    s.move(591, 392); // the first item of the row
    s.press(1);
    s.release(1);
    ASSERT_EQ(state()[st_left], 4) << "the menu item picks FIRE";
    stroke(110, 190, 95);
    st = wait_state(15, [&](const std::vector<long> &v) { return v[st_wood] < wood - 20; });
    EXPECT_GT(st[st_fire_seen], 0);
    EXPECT_LT(st[st_wood], wood - 20) << "the wood burns";

    // A METL wire with a battery at its left end: sparks run along it.
    search_element("metl");
    ASSERT_EQ(state()[st_left], 14);
    stroke(100, 300, 250);
    search_element("btry");
    ASSERT_EQ(state()[st_left], 53);
    s.click(97, 250, 1);
    st = wait_state(10, [](const std::vector<long> &v) { return v[st_sprk_seen] > 0; });
    EXPECT_GT(st[st_wire], 190) << "the wire is 201 columns long";
    EXPECT_GT(st[st_sprk_seen], 0) << "the battery sparks the wire";

    // Space pauses: the sparks stand still; Space again and they move on.
    s.move(400, 330);
    s.xdo("key space", 10);
    std::vector<long> held = checksums(*this, 5);
    for (size_t k = 1; k < held.size(); k++)
        EXPECT_EQ(held[k], held[0]) << "sample " << k << " while paused";
    long parts_paused = state()[st_parts];
    int lit_paused = white_pixels(s.screenshot("paused"), 613, 406, 628, 423);
    s.xdo("key space", 10);
    int lit_running = white_pixels(s.screenshot("running"), 613, 406, 628, 423);
    EXPECT_GT(lit_paused, lit_running + 40) << "the bar's pause button is lit while paused";
    std::vector<long> moving = checksums(*this, 5);
    int changes = 0;
    for (size_t k = 1; k < moving.size(); k++)
        changes += moving[k] != moving[k - 1];
    EXPECT_GE(changes, 2) << "the sparks move again after the second Space";

    // Ctrl+click on the save button: the save-to-disk dialog, a name, Save.
    ctrl_click(100, 410);
    s.xdo("type --delay 40 round", 6);
    std::vector<uint32_t> px = s.screenshot("save_dialog");
    ASSERT_EQ(px.size(), (size_t)629 * 424);
    int frame = 0;
    for (int x = 204; x < 424; x++)
        frame += px[116 * 629 + x] == 0xC0C0C0u;
    EXPECT_GT(frame, 200) << "the dialog's grey frame";
    s.click(300, 300, 1);
    s.wait_frames(20);
    std::string saved;
    for (int tries = 0; tries < 30 && saved.empty(); tries++) {
        saved = s.read_file("Saves/round.cgs");
        if (saved.empty())
            xvfb_display::sleep_ms(100);
    }
    ASSERT_GT(saved.size(), 16u) << "Saves/round.cgs written";
    st = fresh_state();
    EXPECT_GE(st[st_parts], parts_paused / 2) << "saving left the simulation in place";

    // The clear button empties the simulation.
    s.click(490, 410, 1);
    st = wait_state(5, [](const std::vector<long> &v) { return v[st_parts] == 0; });
    EXPECT_EQ(st[st_parts], 0);
    EXPECT_EQ(st[st_wire], 0);
    s.wait_frames(60); // the fire layer's glow fades
    frame_dump cleared = dump();
    if (cleared.ok) {
        EXPECT_LT(cleared.count(100, 248, 300, 252, lit), 10) << "the wire is gone from the screen";
    }

    // Ctrl+click on the open button: the local browser lists the one save;
    // clicking its thumbnail brings the wire and the battery back.
    ctrl_click(10, 410);
    s.wait_frames(20); // the thumbnail is made
    px = s.screenshot("save_browser");
    ASSERT_EQ(px.size(), (size_t)629 * 424);
    frame = 0;
    for (int x = 90; x < 538; x++)
        frame += px[62 * 629 + x] == 0xC0C0C0u;
    EXPECT_GT(frame, 400) << "the browser's grey frame";
    s.click(150, 140, 1);
    st = wait_state(5, [](const std::vector<long> &v) { return v[st_wire] > 190; });
    EXPECT_GT(st[st_wire], 190) << "the wire is back";
    EXPECT_GT(st[st_parts], 900);
    s.wait_frames(10);
    frame_dump opened = dump();
    if (opened.ok) {
        EXPECT_GT(opened.count(100, 248, 300, 252, lit), 500) << "and shows again";
    }
    // The loaded wire's sparks can hold one pattern on row 250 for a
    // second or more between waves, so watch for a change a while.
    long first = fresh_state()[st_sum];
    bool changed = false;
    for (int k = 0; k < 25 && !changed; k++) {
        xvfb_display::sleep_ms(200);
        changed = fresh_state()[st_sum] != first;
    }
    EXPECT_TRUE(changed) << "the opened save runs, its battery sparking the wire";

    // Escape asks; Enter confirms; the program ends normally and keeps the
    // preferences.
    s.move(400, 330);
    s.xdo("key Escape", 15);
    s.xdo("key Return", 5);
    int status = program_wait_exit(&s.pid, 20);
    EXPECT_EQ(status, 0) << s.read_file("stderr.txt");
    std::string prefs = s.read_file("grovix.pref");
    EXPECT_FALSE(prefs.empty()) << "grovix.pref written at shutdown";
    EXPECT_EQ(prefs.substr(0, 1), "{");
}

} // namespace
