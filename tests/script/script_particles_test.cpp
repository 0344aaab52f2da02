// Scripted particle access: creation and deletion, property reads and
// writes with their target forms, the parts proxy, the index walk, the
// bubble ring, the drawing tools and maxframes.
#include "script_fixture.h"

#include <limits.h>
#include <math.h>
#include <string.h>

#include "app/app_state.h"
#include "script/script_particles.h"
#include "sim/element_table.h"
#include "sim/particles.h"
#include "sim/wall_table.h"
#include "ui/ui_state.h"

namespace {

// Runs short pieces of Lua through the fixture and holds the outcome against the simulation's own
// arrays. A test usually places particles with make or from the script, runs code that works on
// them, then reads either Lua globals or parts, part_types and particle_map. Slot numbers come out
// of the free list, so they are spliced into the Lua text at run time instead of being written as
// constants. Refused calls go through expect_error, and several tests look at the particle again
// afterwards to show that the refusal changed nothing.
class ParticlesTest : public ScriptTest {
protected:
    // Places a particle straight through the simulation, so a test's starting state does not
    // depend on gvx.create. The check is non-fatal because googletest's fatal ones need a function
    // returning void.
    int make(int x, int y, int t)
    {
        int i = sim_create_particle(create_normal, x, y, t);
        EXPECT_GE(i, 0);
        return i;
    }
    // Accepts the message anywhere in the error text, so a position put in front of it does not
    // matter. The code and the full text are printed on a mismatch, which identifies the failing
    // call in a long run of them.
    void expect_error(const char *code, const char *message)
    {
        std::string e = error_of(code);
        EXPECT_NE(e.find(message), std::string::npos) << code << ": " << e;
    }
};

TEST_F(ParticlesTest, CreateChecksCoordinatesAndElements)
{
    // The second dust finds its pixel taken and yields -1 instead of an error. The third call
    // drops the signs, so (-5, -7) becomes (5, 7).
    run("a = gvx.create(100, 100, 'dust') b = gvx.create(100, 100, 'dust') c = gvx.create(-5, -7, 2)"
        " d = gvx.create(20, 20, 'C4')");
    EXPECT_GE(global_number("a"), 0);
    EXPECT_EQ(global_number("b"), -1);
    ASSERT_GE(global_number("c"), 0);
    EXPECT_EQ(parts[(int)global_number("c")].x, 5.0f) << "absolute values";
    EXPECT_EQ(parts[(int)global_number("c")].type, EL_WATR);
    EXPECT_EQ(parts[(int)global_number("d")].type, EL_C4);
    // The grid is 612 by 384, so 611 and 383 are the last valid coordinates and these two calls
    // are the first beyond each edge.
    expect_error("gvx.create(612, 0)", "Coordinates out of range (612,0)");
    expect_error("gvx.create(0, 384)", "Coordinates out of range (0,384)");
    // The lowest 32-bit integer has no positive counterpart. The expected text shows it becoming
    // 2147483647, which then fails the range check like any large coordinate.
    expect_error("gvx.create(-2147483648, 0)", "Coordinates out of range (2147483647,0)");
    expect_error("gvx.create(10, 10, 181)", "Unrecognised element number '181'");
    expect_error("gvx.create(10, 10, -1)", "Unrecognised element number '-1'");
    expect_error("gvx.create(10, 10, 'nope')", "Unrecognised element 'nope'");
    // A disabled element is refused with the same words as a number outside the table. The flag is
    // put back by hand straight after the check.
    element_table[EL_GOO].enabled = 0;
    expect_error("gvx.create(10, 10, 12)", "Unrecognised element number '12'");
    element_table[EL_GOO].enabled = 1;
    run("e = gvx.create(30, 30)");
    EXPECT_EQ(parts[(int)global_number("e")].type, EL_DUST) << "default element";
}

TEST_F(ParticlesTest, DeleteByIndexOrPixel)
{
    int i = make(10, 10, EL_DUST), j = make(20, 30, EL_WATR);
    // Covers the index form, the pixel form and an index holding no particle. Signs are dropped in
    // both forms: -i means slot i, and (20, -30) means (20, 30).
    run(("gvx.delete(-" + std::to_string(i) + ") gvx.delete(20, -30) gvx.delete(5000)").c_str());
    EXPECT_EQ(parts[i].type, 0);
    EXPECT_EQ(parts[j].type, 0);
    // The head is noted after the first deletions. Freeing a slot that is already free would put
    // it into the free list a second time, and the head would move.
    int head = free_head;
    run("gvx.delete(5000)");
    EXPECT_EQ(free_head, head) << "a free slot stays unchanged";
    expect_error("gvx.delete(700, 10)", "Invalid coordinates or particle ID");
    // 235008 is 612 * 384, one past the last particle index.
    expect_error("gvx.delete(235008)", "Invalid coordinates or particle ID");
    expect_error("gvx.delete(-2147483648)", "Invalid coordinates or particle ID");
}

TEST_F(ParticlesTest, GetPropertyForms)
{
    int i = make(10, 20, EL_DUST);
    parts[i].life = 77;
    parts[i].dcolour = 0xFF112233;
    std::string idx = std::to_string(i);
    // At the empty pixel (50, 50) the type reads as 0, while the same pixel asked for life below
    // is an error. Scripts can therefore test for a particle by its type.
    run(("a = gvx.get_property('life', " + idx + ") b = gvx.get_property('life', 10, 20)"
         " c = gvx.get_property('type', 50, 50) d = gvx.get_property('id', 10, 20)"
         " e = gvx.get_property('dcolour', " + idx + ") f = gvx.get_property('x', 10, 20)")
            .c_str());
    EXPECT_EQ(global_number("a"), 77);
    EXPECT_EQ(global_number("b"), 77);
    EXPECT_EQ(global_number("c"), 0);
    EXPECT_EQ(global_number("d"), i);
    // 0xFF112233 has its top bit set. The value has to arrive unsigned, as 4279312947; taken as a
    // signed int it would be -15654349.
    EXPECT_EQ(global_number("e"), 4279312947.0);
    EXPECT_EQ(global_number("f"), 10);
    expect_error("gvx.get_property('life', 50, 50)", "Particle does not exist");
    expect_error(("gvx.get_property('foo', " + idx + ")").c_str(), "Invalid property 'foo'");
    expect_error("gvx.get_property('life', 612, 0)", "Coordinates out of range (612,0)");
    // Reading does not drop signs the way create and delete do: -5 here and the index -3 below are
    // refused and reported as given.
    expect_error("gvx.get_property('life', 0, -5)", "Coordinates out of range (0,-5)");
    expect_error("gvx.get_property('life', 235008)", "Invalid particle ID '235008'");
    expect_error("gvx.get_property('life', -3)", "Invalid particle ID '-3'");
}

TEST_F(ParticlesTest, SetPropertyTargets)
{
    // The placing makes the targets tell apart: b is two pixels right of and below a, c is the one
    // water particle, and d is dust far from the others.
    int a = make(10, 20, EL_DUST), b = make(12, 22, EL_DUST), c = make(100, 100, EL_WATR);
    int d = make(300, 300, EL_DUST);
    // Each row gives a call and which of the four particles it must change. Sizes count pixels
    // from the corner: 10, 20, 5, 5 covers x 10 to 14 and y 20 to 24 and so reaches b at (12, 22),
    // while 2, 2 ends at (11, 21) and misses it. Position and element must both match, so 'dust'
    // at the water's pixel changes nothing, and 'none' leaves the element open.
    struct {
        const char *code;
        int changed[4]; // a, b, c, d
    } cases[] = {
        {"gvx.set_property('temp', 500)", {1, 1, 1, 1}},
        {"gvx.set_property('temp', 500, IDX_B)", {0, 1, 0, 0}},
        {"gvx.set_property('temp', 500, -IDX_B)", {0, 1, 0, 0}},
        {"gvx.set_property('temp', 500, 10, 20)", {1, 0, 0, 0}},
        {"gvx.set_property('temp', 500, 10, 20, 5, 5)", {1, 1, 0, 0}},
        {"gvx.set_property('temp', 500, 10, 20, 2, 2)", {1, 0, 0, 0}},
        {"gvx.set_property('temp', 500, 'dust')", {1, 1, 0, 1}},
        {"gvx.set_property('temp', 500, 'none')", {1, 1, 1, 1}},
        {"gvx.set_property('temp', 500, 100, 100, 'dust')", {0, 0, 0, 0}},
        {"gvx.set_property('temp', 500, 0, 0, 612, 384, 'watr')", {0, 0, 1, 0}},
        {"gvx.set_property('temp', 500, 'x', 'y')", {0, 0, 0, 0}},
    };
    int ids[4] = {a, b, c, d};
    for (const auto &cs : cases) {
        // Back to 300 before each row, so that a 500 found afterwards can only come from that
        // row's call.
        for (int k = 0; k < 4; k++)
            parts[ids[k]].temp = 300;
        std::string code = cs.code;
        // b's slot is known only at run time, so the row holds a five-letter marker that is
        // replaced here. The minus sign in front of one of the markers stays in place.
        size_t p = code.find("IDX_B");
        if (p != std::string::npos)
            code.replace(p, 5, std::to_string(b));
        // This is the one row that must fail. The temperature check below still runs for it and
        // shows that the refused call wrote to none of the four.
        if (strstr(cs.code, "'x', 'y'")) {
            expect_error(code.c_str(), "Unrecognised element 'y'");
        } else {
            run(code.c_str());
        }
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(parts[ids[k]].temp, cs.changed[k] ? 500.0f : 300.0f) << cs.code << " particle " << k;
    }
}

TEST_F(ParticlesTest, SetPropertyValuesAndErrors)
{
    int i = make(10, 10, EL_DUST);
    std::string idx = std::to_string(i);
    // An element property takes a name as well as a number, a negative index means its positive
    // slot, and 2.7 is rounded to 3, not cut to 2.
    run(("gvx.set_property('ctype', 'watr', " + idx + ") gvx.set_property('life', 5, -" + idx +
         ") gvx.set_property('tmp', 2.7, " + idx + ")").c_str());
    EXPECT_EQ(parts[i].ctype, EL_WATR);
    EXPECT_EQ(parts[i].life, 5);
    EXPECT_EQ(parts[i].tmp, 3) << "the interpreter's integer conversion";
    // Without a target these calls would apply to every particle, so the value has to be checked
    // before the first write.
    expect_error("gvx.set_property('type', 181)", "Unrecognised element number '181'");
    expect_error("gvx.set_property('type', 'nope')", "Unrecognised element 'nope'");
    expect_error("gvx.set_property('id', 3)", "Invalid property 'id'");
    expect_error("gvx.set_property('bogus', 3)", "Invalid property 'bogus'");
    expect_error("gvx.set_property('life', 3, 235008)", "Invalid particle ID '235008'");
    expect_error("gvx.set_property('life', 3, 612, 0)", "Coordinates out of range (612,0)");
    expect_error("gvx.set_property('life', 3, 0, 0, 'nope')", "Unrecognised element 'nope'");
    EXPECT_EQ(parts[i].life, 5) << "nothing changes before an error";
    run(("gvx.set_property('type', 'watr', " + idx + ")").c_str());
    EXPECT_EQ(parts[i].type, EL_WATR);
    EXPECT_EQ(part_types[i], EL_WATR) << "the type byte beside the record follows it";
    // The proxy is a second way to write the type, and it has to keep the separate type byte in
    // step just as set_property does.
    run(("gvx.parts[" + idx + "].type = " + std::to_string(EL_SAND)).c_str());
    EXPECT_EQ(parts[i].type, EL_SAND);
    EXPECT_EQ(part_types[i], EL_SAND);
}

// Positions written by a script stay on the grid, types within the table.
TEST_F(ParticlesTest, WritesKeepTypeAndPositionValid)
{
    int i = make(50, 50, EL_DUST);
    std::string idx = std::to_string(i);
    // Positions are cut to the nearest edge and not refused: 5000 becomes 611. The sign is not
    // dropped here, so -40 becomes 0, not 40.
    run(("gvx.set_property('x', 5000, " + idx + ") gvx.set_property('y', -40, " + idx + ")").c_str());
    EXPECT_EQ(parts[i].x, 611.0f);
    EXPECT_EQ(parts[i].y, 0.0f);
    // NaN gives no position: the particle stays where it was.
    run(("p = gvx.parts[" + idx + "] p.x = 0/0 p.y = 1e30").c_str());
    EXPECT_EQ(parts[i].x, 611.0f);
    EXPECT_EQ(parts[i].y, 383.0f);
    // A type outside the table would later be used as an index into it, so the proxy refuses it
    // and the particle keeps its old type.
    expect_error(("gvx.parts[" + idx + "].type = 181").c_str(), "Unrecognised element number '181'");
    expect_error(("gvx.parts[" + idx + "].type = -1").c_str(), "Unrecognised element number '-1'");
    EXPECT_EQ(parts[i].type, EL_DUST);
    // The free list runs through the life of free slots: never written.
    int head = free_head, link = parts[head].life;
    run(("gvx.parts[" + std::to_string(head) + "].life = 99999999 gvx.parts[" + std::to_string(head) +
         "].type = 1")
            .c_str());
    EXPECT_EQ(parts[head].life, link);
    EXPECT_EQ(parts[head].type, 0);
    // Draws three more slots from the free list after the ignored writes. Had 99999999 been stored
    // as a link, these creations would follow it.
    for (int k = 0; k < 3; k++)
        make(60 + k, 60, EL_DUST);
}

TEST_F(ParticlesTest, PartsTableAndSharedProxy)
{
    int a = make(10, 10, EL_DUST), b = make(20, 10, EL_WATR);
    // Different values in the two particles reveal which slot a read through the proxy really
    // reaches.
    parts[a].tmp = 11;
    parts[b].tmp = 22;
    std::string sa = std::to_string(a), sb = std::to_string(b);
    // Looking up slot b also redirects p, which was fetched for slot a. The second p.tmp reads 22,
    // and the write to p.tmp2 lands in b, so a script can't hold two particles at once this way.
    run(("p = gvx.parts[" + sa + "] t1 = p.tmp q = gvx.parts[" + sb + "] t2 = p.tmp id = p.id"
         " p.tmp2 = 5 free = gvx.parts[1000].type")
            .c_str());
    EXPECT_EQ(global_number("t1"), 11);
    EXPECT_EQ(global_number("t2"), 22) << "only the latest index counts";
    EXPECT_EQ(global_number("id"), b);
    EXPECT_EQ(parts[b].tmp2, 5);
    EXPECT_EQ(global_number("free"), 0);
    // The index is checked at the lookup, before a property is named. A key that is not a number,
    // such as foo, gets the same error.
    expect_error("x = gvx.parts[235008]", "array index out of bounds");
    expect_error("x = gvx.parts[-1]", "array index out of bounds");
    expect_error("x = gvx.parts.foo", "array index out of bounds");
    expect_error("gvx.parts[1] = 0", "table readonly");
    expect_error("x = gvx.parts[1].foo", "Invalid property");
    // The id could be read above but can't be written, as it is the slot's own number and not a
    // stored field.
    expect_error("gvx.parts[1].id = 3", "Invalid property");
    expect_error("gvx.parts[1][7] = 3", "Invalid property");
}

TEST_F(ParticlesTest, IndexWalkVisitsLiveIndicesInOrder)
{
    int ids[3] = {make(10, 10, EL_DUST), make(11, 10, EL_DUST), make(12, 10, EL_DUST)};
    // Leaves a hole between two live slots, which the walk has to step over.
    sim_kill_particle(ids[1]);
    // next_getPartIndex moves first and then reports whether it found a particle, so the index is
    // read inside the loop. The second loop goes on without a new start, from where the finished
    // walk left the position.
    run("seen = '' gvx.start_getPartIndex() while gvx.next_getPartIndex() do"
        " seen = seen .. gvx.getPartIndex() .. ' ' end after = gvx.getPartIndex()"
        " again = '' while gvx.next_getPartIndex() do again = again .. gvx.getPartIndex() .. ' ' end");
    std::string expected = std::to_string(ids[0]) + " " + std::to_string(ids[2]) + " ";
    EXPECT_EQ(global_string("seen"), expected);
    EXPECT_EQ(global_number("after"), 0);
    // A finished walk rests at 0 and the next step looks from 1 on. With slots 0, 1 and 2 and slot
    // 1 killed, the first walk gives "0 2 " and the second "2 ". If the first particle is not in
    // slot 0, both walks agree.
    std::string skipping = ids[0] == 0 ? std::to_string(ids[2]) + " " : expected;
    EXPECT_EQ(global_string("again"), skipping) << "a walk begun without start skips index 0";
    // Before the first step the position reads as 0, so this value does not mean that slot 0 holds
    // a particle.
    run("gvx.start_getPartIndex() g = gvx.getPartIndex()");
    EXPECT_EQ(global_number("g"), 0);
}

TEST_F(ParticlesTest, ElementNamesAndNumbers)
{
    // A number gives the name and a name gives the number, whatever the case of its letters. With
    // no argument the answer is 1, dust.
    run("a = gvx.element(2) b = gvx.element('WaTr') c = gvx.element() d = gvx.element('c5')");
    EXPECT_EQ(global_string("a"), "WATR");
    EXPECT_EQ(global_number("b"), 2);
    EXPECT_EQ(global_number("c"), 1);
    EXPECT_EQ(global_number("d"), 130);
    expect_error("gvx.element(181)", "Unrecognised element number '181'");
    expect_error("gvx.element('zzz')", "Unrecognised element 'zzz'");
}

TEST_F(ParticlesTest, ResetTempAndSparks)
{
    int d = make(10, 10, EL_DUST), s = make(20, 10, EL_METL), bad = make(30, 10, EL_METL);
    parts[d].temp = 1000;
    // The sparks are made by writing the records directly. A spark keeps the element it runs
    // through in ctype, and reset_spark turns it back into that.
    parts[s].type = EL_SPRK;
    parts[s].ctype = EL_METL;
    parts[s].life = 3;
    parts[bad].type = EL_SPRK;
    // 5000 names no element, so there is nothing to turn back into and the particle is removed.
    parts[bad].ctype = 5000;
    run("gvx.reset_temp() gvx.reset_spark()");
    EXPECT_FLOAT_EQ(parts[d].temp, element_table[EL_DUST].heat);
    EXPECT_EQ(parts[s].type, EL_METL);
    EXPECT_EQ(parts[s].life, 0);
    EXPECT_EQ(parts[bad].type, 0);
}

TEST_F(ParticlesTest, BubbleRingIsCentredAndClosed)
{
    run("gvx.bubble(100, 50)");
    // The ring's first point lies at angle 0 with radius 18, hence x = 118 on row 50. The map is
    // indexed by row first, and an entry packs the element together with the particle index.
    int first = map_index(particle_map[50][118]);
    ASSERT_EQ(map_elem(particle_map[50][118]), EL_SOAP);
    int count = 0, i = first;
    double sx = 0, sy = 0;
    // Follows tmp from bubble to bubble and checks that tmp2 of the next one points back. The
    // limit of 40 ends the loop if the links never return to the first.
    do {
        ASSERT_EQ(parts[i].type, EL_SOAP);
        EXPECT_EQ(parts[i].ctype, 7);
        EXPECT_EQ(parts[parts[i].tmp].tmp2, i);
        sx += parts[i].x;
        sy += parts[i].y;
        i = parts[i].tmp;
        count++;
    } while (i != first && count < 40);
    // Points are 0.2 radian apart, and 31 such steps span 6.2, just short of a full turn of about
    // 6.28. Rounding to whole pixels and this small gap are why the centre below is compared with
    // a tolerance.
    EXPECT_EQ(count, 31);
    EXPECT_NEAR(sx / count, 100.0, 3.0);
    EXPECT_NEAR(sy / count, 50.0, 3.0);
    // The point at angle 1.0: 100 + 18 * cos(1) is 109.7 and 50 + 18 * sin(1) is 65.1, so a bubble
    // is expected at pixel (109, 65).
    EXPECT_EQ(map_elem(particle_map[(int)(50 + 18 * sin(0.2 * 5))][(int)(100 + 18 * cos(0.2 * 5))]), EL_SOAP);
}

// Refused particles are left out of the ring's links.
TEST_F(ParticlesTest, BubbleRingLinksOnlyCreatedParticles)
{
    // Fills the free pixels left of the ring's centre, so that bubbles can be created only on the
    // right part of the circle.
    for (int y = 0; y < grid_height; y++)
        for (int x = 0; x < 100; x++)
            if (!particle_map[y][x])
                sim_create_particle(create_normal, x, y, EL_DMND);
    run("gvx.bubble(100, 50)");
    int n = 0;
    // The ring may begin anywhere now, so the whole particle array is searched. Both links of a
    // bubble must lead to another bubble, not to a slot that a refused point left unset.
    for (int i = 0; i < max_parts; i++) {
        if (parts[i].type != EL_SOAP)
            continue;
        n++;
        ASSERT_EQ(parts[parts[i].tmp].type, EL_SOAP);
        ASSERT_EQ(parts[parts[i].tmp2].type, EL_SOAP);
        EXPECT_EQ(parts[parts[i].tmp].tmp2, i);
    }
    // More than 5 shows that the open side was drawn, fewer than 31 that the diamond did keep some
    // points out.
    EXPECT_GT(n, 5);
    EXPECT_LT(n, 31);
    // Centres at the integer limits and in the grid's corner put ring points off the grid. The
    // calls just have to finish without an error.
    run("gvx.bubble(-2147483648, 2147483647) gvx.bubble(610, 383)");
}

TEST_F(ParticlesTest, DrawingToolsCheckTheirArguments)
{
    run("r = gvx.create_parts(100, 100, 2, 2, 'watr')");
    EXPECT_EQ(global_number("r"), 1);
    EXPECT_EQ(map_elem(particle_map[101][101]), EL_WATR);
    run("gvx.create_line(20, 200, 60, 200, 0, 0, 1)");
    EXPECT_EQ(map_elem(particle_map[200][40]), EL_DUST);
    // A wall is chosen by its number plus tool_code_offset, which keeps it apart from element
    // numbers. The wall map counts cells, so the pixel position is divided by cell_size.
    run(("gvx.create_parts(300, 50, 3, 3, " + std::to_string(WL_WALL + tool_code_offset) + ")").c_str());
    EXPECT_EQ(wall_map[50 / cell_size][300 / cell_size], WL_WALL);
    EXPECT_EQ(brush_shape, 0);
    // These tools accept one step past the last pixel on each axis, unlike gvx.create. The first
    // refused values are 613 and 385.
    run("gvx.create_parts(612, 384) gvx.floodfill(612, 384)");
    expect_error("gvx.create_parts(613, 0)", "coordinates out of range (613,0)");
    expect_error("gvx.create_parts(-1, 0)", "coordinates out of range (-1,0)");
    expect_error("gvx.floodfill(10, 385)", "coordinates out of range (10,385)");
    expect_error("gvx.create_line(700, 0, 1, 1)", "Starting coordinates out of range (700,0)");
    expect_error("gvx.create_line(0, 0, 1, -1)", "Ending coordinates out of range (1,-1)");
    // Numbers that stand for no tool, among them the first past the elements, 181, and values too
    // large for a byte. Both tools must refuse each of them.
    const char *bad[] = {"-1", "181", "221", "253", "255", "65536", "2147483647"};
    for (const char *code : bad) {
        expect_error(("gvx.create_parts(10, 10, 1, 1, " + std::string(code) + ")").c_str(),
                     ("Unrecognised element number '" + std::string(code) + "'").c_str());
        expect_error(("gvx.floodfill(10, 10, " + std::string(code) + ")").c_str(),
                     "Unrecognised element number");
    }
    // The code is 846: the low byte, 78, chooses the element, and the 3 above it is carried along.
    // The check looks at the element alone.
    run("gvx.create_parts(200, 200, 1, 1, 78 + 256 * 3)");
    EXPECT_EQ(map_elem(particle_map[200][200]), EL_LIFE);
    // Starts from a shape other than 0, so that putting the old shape back can be told from
    // resetting it to 0.
    brush_shape = 1;
    run("gvx.create_parts(400, 300, 4, 4, 'dust', 1, 2)");
    EXPECT_EQ(brush_shape, 1) << "the shape is restored";
    run("f = gvx.floodfill(300, 200, 'watr')");
    EXPECT_EQ(global_number("f"), 1);
    EXPECT_EQ(map_elem(particle_map[200][300]), EL_WATR);
    // (580, 300) is far from the starting pixel, so the water there shows that the fill spread
    // through the connected empty space.
    EXPECT_EQ(map_elem(particle_map[300][580]), EL_WATR);
}

TEST_F(ParticlesTest, MaxframesRemakesAnimations)
{
    run("n = gvx.maxframes()");
    EXPECT_EQ(global_number("n"), 25);
    int i = make(40, 40, EL_ANIM);
    EXPECT_EQ(sim_frames_length(parts[i].frames), 25);
    // A position between pixels marks this particle. After the change it is back at exactly 40,
    // which shows it was made anew and not merely given longer frames.
    parts[i].x = 40.4f;
    run("gvx.maxframes(100)");
    EXPECT_EQ(max_frames, 100);
    ASSERT_EQ(map_elem(particle_map[40][40]), EL_ANIM);
    // The slot is looked up again from the map, as the remade particle need not have the old
    // index.
    int j = map_index(particle_map[40][40]);
    EXPECT_EQ(sim_frames_length(parts[j].frames), 100);
    EXPECT_EQ(parts[j].x, 40.0f);
    // 1 and 256 are the ends of the accepted range, so these are the nearest values outside it.
    expect_error("gvx.maxframes(0)", "must be between 1 and 256");
    expect_error("gvx.maxframes(257)", "must be between 1 and 256");
}

} // namespace
