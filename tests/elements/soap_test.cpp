// SOAP: joining bubbles, linking, the grace period, popping and merging,
// springs, the decoration wash, and links that must not be followed.
#include "tests/elements/element_grid_fixture.h"

#include <math.h>

#include <vector>

#include "elements/absorbent.h"
#include "sim/wall_table.h"

namespace {

// Builds soap particles by hand, linked or loose, runs soap_update on them and checks the links,
// speeds and colours that result. In ctype bit 1 marks a bubble particle, bit 2 a valid next
// partner in tmp and bit 4 a valid previous partner in tmp2, so a closed ring has 7 throughout.
// life is the grace period, during which a ring of two holds together. The helpers set and walk
// these links: each tmp must be answered by the partner's tmp2, and a link that is not answered
// must be dropped without touching its target.
class SoapTest : public ElementGridTest {
protected:
    // A ring of n SOAP particles on a circle, linked in order, grace over.
    static std::vector<int> make_ring(int cx, int cy, int n, float radius)
    {
        std::vector<int> ring;
        for (int k = 0; k < n; k++) {
            float a = 6.2831853f * (float)k / (float)n;
            ring.push_back(place(cx + (int)lroundf(radius * cosf(a)), cy + (int)lroundf(radius * sinf(a)), EL_SOAP));
        }
        for (int k = 0; k < n; k++) {
            particle &p = parts[ring[k]];
            p.ctype = 7;
            p.life = 0;
            p.tmp = ring[(k + 1) % n];
            // Adding n keeps the index from going negative: for k = 0 of 12 the previous member is
            // 11.
            p.tmp2 = ring[(k + n - 1) % n];
        }
        return ring;
    }
    // Members of the ring through `first`, or -1 when a link on the way is
    // not a consistent ring link.
    static int ring_length(int first)
    {
        int n = 0, i = first;
        do {
            const particle &p = parts[i];
            // The range of tmp is checked before it is used as an index. Demanding ctype 7 also
            // makes an open chain count as broken.
            if (p.type != EL_SOAP || p.ctype != 7 || p.tmp < 0 || p.tmp >= max_parts)
                return -1;
            const particle &next = parts[p.tmp];
            if (next.type != EL_SOAP || next.tmp2 != i)
                return -1;
            i = p.tmp;
            // The count bounds the walk in case the links never lead back to the first member.
            n++;
        } while (i != first && n <= max_parts);
        return n;
    }
    // Links a and b as a ring of two, each being both the next and the previous partner of the
    // other.
    static int pair(int a, int b, int life)
    {
        parts[a].ctype = parts[b].ctype = 7;
        parts[a].tmp = parts[a].tmp2 = b;
        parts[b].tmp = parts[b].tmp2 = a;
        parts[a].life = parts[b].life = life;
        return a;
    }
};

// The pressure must exceed 0.5 in size, with either sign; exactly 0.5 is not enough. Joining sets
// the bubble bit and a grace period of 10.
TEST_F(SoapTest, FreeSoapJoinsABubbleUnderPressure)
{
    const struct {
        float pressure;
        int joins;
    } cases[] = {{0.6f, 1}, {0.5f, 0}, {-0.6f, 1}, {-0.5f, 0}, {0.0f, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_SOAP);
        pressure_at(100, 100) = c.pressure;
        run(soap_update, s);
        EXPECT_EQ(parts[s].ctype, c.joins) << c.pressure;
        EXPECT_EQ(parts[s].life, c.joins ? 10 : 0) << c.pressure;
    }
}

TEST_F(SoapTest, BubbleParticleLinksToEveryLooseBubbleParticleAround)
{
    int a = place(100, 100, EL_SOAP);
    int c = place(100, 102, EL_SOAP); // met first in the scan
    int b = place(102, 100, EL_SOAP);
    int free_one = place(101, 101, EL_SOAP);
    for (int i : {a, b, c}) {
        parts[i].ctype = 1;
        parts[i].life = 10;
    }
    run(soap_update, a);
    EXPECT_EQ(parts[a].ctype, 3);
    EXPECT_EQ(parts[a].tmp, b); // the last match
    for (int i : {b, c}) {
        // Both neighbours record a as their previous partner, 1 + 4 = 5, although a can keep only
        // one of them as its next, 1 + 2 = 3.
        EXPECT_EQ(parts[i].ctype, 5) << i;
        EXPECT_EQ(parts[i].tmp2, a) << i;
    }
    EXPECT_EQ(parts[free_one].ctype, 0);
}

TEST_F(SoapTest, RingOfTwoBreaksWhenTheGracePeriodEnds)
{
    int a = place(100, 100, EL_SOAP), b = place(103, 100, EL_SOAP);
    pair(a, b, 5);
    run(soap_update, a);
    run(soap_update, b);
    EXPECT_EQ(ring_length(a), 2);
    // Ends the grace period by hand, so that the same two updates now break the ring.
    parts[a].life = parts[b].life = 0;
    run(soap_update, a);
    run(soap_update, b);
    EXPECT_EQ(parts[a].ctype, 0);
    EXPECT_EQ(parts[b].ctype, 0);
}

// Twelve members on radius 6 stand about 3.1 pixels apart, close to the spring's rest length of 3,
// so the ring starts almost without tension.
TEST_F(SoapTest, RingStaysLinkedWhileItFloats)
{
    std::vector<int> ring = make_ring(300, 200, 12, 6.0f);
    ASSERT_EQ(ring_length(ring[0]), 12);
    for (int f = 0; f < 200; f++) {
        frames(1);
        ASSERT_EQ(ring_length(ring[0]), 12) << "frame " << f;
    }
    EXPECT_EQ(count(EL_SOAP), 12);
}

TEST_F(SoapTest, RingPopsOnWallsAndSolidsButNotOnGasGlassOrWhenFrozen)
{
    const struct {
        int obstacle; // element beside the member, or a wall code
        float temp;
        int popped;
    } cases[] = {
        {0, 295.0f, 0},      {EL_STNE, 295.0f, 1}, {EL_WATR, 295.0f, 1}, {EL_GLAS, 295.0f, 0},
        {EL_GAS, 295.0f, 0}, {WL_WALL, 295.0f, 1}, {EL_STNE, 0.0f, 0},   {WL_WALL, 0.0f, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        std::vector<int> ring = make_ring(300, 200, 12, 6.0f);
        int m = ring[0]; // at (306, 200)
        parts[m].temp = c.temp;
        parts[m].vx = 1.0f;
        // Values from WL_ELECWALL up are taken as wall codes and lower ones as elements. The wall
        // cell begins at x = 308, the pixel where an element would stand, so both kinds of
        // obstacle are equally far from the member at 306.
        if (c.obstacle >= WL_ELECWALL)
            wall_map[200 / cell_size][309 / cell_size] = (uint8_t)c.obstacle;
        else if (c.obstacle)
            place(308, 200, c.obstacle);
        run(soap_update, m);
        EXPECT_EQ(parts[m].ctype == 0, c.popped) << c.obstacle << " at " << c.temp;
        // Popping one member breaks the links of its neighbours, so a walk from ring[1] fails as
        // well.
        EXPECT_EQ(ring_length(ring[1]), c.popped ? -1 : 12) << c.obstacle << " at " << c.temp;
    }
}

// Each update lifts the particle by 0.1 and then halves its speed: (-1 - 0.1) / 2 = -0.55. At
// temperature 0 neither happens.
TEST_F(SoapTest, BubblesRiseDampedUnlessFrozen)
{
    const struct {
        float temp;
        float vx, vy;
    } cases[] = {{295.0f, 0.5f, -0.55f}, {0.0f, 1.0f, -1.0f}};
    for (const auto &c : cases) {
        sim_reset();
        int s = place(100, 100, EL_SOAP);
        parts[s].ctype = 1;
        parts[s].life = 5;
        parts[s].temp = c.temp;
        parts[s].vx = 1.0f;
        parts[s].vy = -1.0f;
        run(soap_update, s);
        EXPECT_FLOAT_EQ(parts[s].vx, c.vx) << c.temp;
        EXPECT_FLOAT_EQ(parts[s].vy, c.vy) << c.temp;
    }
}

// The loose particle is inserted between m and its old next partner. ring_length also proves the
// back links, since it returns 13 only if each of them was rewritten.
TEST_F(SoapTest, RingTakesInALooseBubbleParticleItTouches)
{
    std::vector<int> ring = make_ring(300, 200, 12, 6.0f);
    int m = ring[0];
    int next = parts[m].tmp;
    int loose = place(308, 200, EL_SOAP);
    parts[loose].ctype = 1;
    run(soap_update, m);
    EXPECT_EQ(ring_length(m), 13);
    EXPECT_EQ(parts[m].tmp, loose);
    EXPECT_EQ(parts[loose].tmp, next);
}

// Partners closer than 3 push each other apart and those farther away pull together, by equal and
// opposite amounts. At exactly 3 no force acts.
TEST_F(SoapTest, SpringKeepsPartnersThreeApart)
{
    const struct {
        int dx;
        int sign; // of the first particle's vx change
    } cases[] = {{1, -1}, {2, -1}, {3, 0}, {5, 1}};
    for (const auto &c : cases) {
        sim_reset();
        int a = place(100, 100, EL_SOAP), b = place(100 + c.dx, 100, EL_SOAP);
        parts[a].ctype = 3;
        parts[a].tmp = b;
        parts[a].life = 5;
        parts[b].ctype = 5;
        parts[b].tmp2 = a;
        run(soap_update, a);
        float vx = parts[a].vx;
        EXPECT_EQ(vx > 1e-6f ? 1 : (vx < -1e-6f ? -1 : 0), c.sign) << c.dx;
        EXPECT_FLOAT_EQ(parts[b].vx, -vx) << c.dx;
    }
}

// Each kind is a link that fails a different check: an index past the store or below 0, a dead
// slot, a slot holding another element, and a soap particle whose tmp2 does not point back. Both
// life values are tried, so the links are tested during the grace period and after it.
TEST_F(SoapTest, BrokenLinksAreDroppedNeverFollowed)
{
    enum { far_out, negative, freed, reused, not_back };
    for (int kind : {far_out, negative, freed, reused, not_back}) {
        for (int life : {0, 5}) {
            sim_reset();
            int a = place(100, 100, EL_SOAP);
            int other = place(102, 100, EL_SOAP);
            parts[other].tmp2 = other; // a previous partner that is not a
            int bad = other;
            if (kind == far_out)
                bad = max_parts + 5;
            else if (kind == negative)
                bad = -7;
            if (kind == freed || kind == reused)
                sim_kill_particle(other);
            if (kind == reused) {
                // The test needs the new particle to land in the slot just freed; otherwise the
                // old link would not point at it.
                ASSERT_EQ(place(102, 100, EL_CLNE), other);
                // With tmp and tmp2 also set to a, the CLNE looks like a proper partner in
                // everything but its type.
                parts[other].ctype = EL_STNE; // has the previous-partner bit
                parts[other].tmp = a;
                parts[other].tmp2 = a;
            }
            if (kind == not_back)
                parts[other].ctype = 7;
            // Taken after the setup and before a is linked, so that later differences come from
            // the update or the removal. An index outside the store has no particle to copy.
            particle before = bad == other ? parts[other] : particle{};
            parts[a].ctype = 7;
            parts[a].tmp = bad;
            parts[a].tmp2 = bad;
            parts[a].life = life;
            run(soap_update, a);
            EXPECT_EQ(parts[a].ctype & 2, 0) << kind << " life " << life;
            run(soap_update, a);
            parts[a].ctype = 7; // removal does not follow them either
            sim_kill_particle(a);
            if (bad == other) {
                EXPECT_EQ(parts[other].type, before.type) << kind;
                EXPECT_EQ(parts[other].ctype, before.ctype) << kind;
                EXPECT_EQ(parts[other].tmp, before.tmp) << kind;
                EXPECT_EQ(parts[other].tmp2, before.tmp2) << kind;
                // In a freed slot life is the link to the next free slot, so a stray write here
                // would damage the free list.
                EXPECT_EQ(parts[other].life, before.life) << kind;
                EXPECT_EQ(parts[other].vx, before.vx) << kind;
            }
        }
    }
}

TEST_F(SoapTest, WashesDecorationOffItsNeighbours)
{
    int s = place(100, 100, EL_SOAP);
    int stone = place(102, 99, EL_STNE);
    int other = place(99, 100, EL_SOAP);
    parts[stone].dcolour = 0xFF808001;
    parts[other].dcolour = 0xFF808080;
    run(soap_update, s);
    // Each colour byte is scaled by 0.85 and cut to a whole number: FF to D8, 80 to 6C and 01 to
    // 00.
    EXPECT_EQ(parts[stone].dcolour, 0xD86C6C00u);
    EXPECT_EQ(parts[other].dcolour, 0xFF808080u);
    for (int k = 0; k < 40; k++)
        run(soap_update, s);
    // Because the fractions are dropped, repeated washing reaches exactly 0 instead of only
    // approaching it.
    EXPECT_EQ(parts[stone].dcolour, 0u);
}

// The soap's own lift and damping come first, then both particles take the average speed. vx goes
// from 1 to 0.5 and averages with 0 to 0.25; vy goes from 0 to -0.05 and averages with 1 to 0.475.
TEST_F(SoapTest, FreeSoapClingsToOil)
{
    int s = place(100, 100, EL_SOAP), o = place(101, 100, EL_OIL);
    parts[s].vx = 1.0f;
    parts[o].vy = 1.0f;
    run(soap_update, s);
    EXPECT_FLOAT_EQ(parts[s].vx, 0.25f);
    EXPECT_FLOAT_EQ(parts[s].vy, 0.475f);
    EXPECT_FLOAT_EQ(parts[o].vx, 0.25f);
    EXPECT_FLOAT_EQ(parts[o].vy, 0.475f);
}

} // namespace
