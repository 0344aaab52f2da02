// BIZR, BIZG and BIZS: spreading their decoration and turning photons into
// electrons.
#include "tests/elements/element_grid_fixture.h"

#include "elements/crystals.h"

namespace {

typedef ElementGridTest BizrTest;

TEST_F(BizrTest, BlendsItsDecorationIntoOtherElements)
{
    const struct {
        // The results fit a blend of one twentieth of the own colour into the neighbour's, channel
        // by channel, alpha included. For 0xFF over 0 that is 255 / 20 = 12.75, cut to 12, or
        // 0x0C.
        uint32_t own, neighbour;
        int neighbour_type;
        uint32_t after;
    } cases[] = {
        {0xFF000000u, 0u, EL_STNE, 0x0C000000u},
        {0u, 0xFF804020u, EL_STNE, 0xFF804020u},         // no decoration: nothing spreads
        {0x00FF0000u, 0x00000000u, EL_BIZG, 0x00000000u}, // its own family is left alone
        {0xFFFFFFFFu, 0xFF000000u, EL_WATR, 0xFF0C0C0Cu},
    };
    for (const auto &c : cases) {
        sim_reset();
        int b = place(100, 100, EL_BIZR);
        parts[b].dcolour = c.own;
        // Two columns right and two rows up, a corner of the 5 x 5 block.
        int n = place(102, 98, c.neighbour_type);
        parts[n].dcolour = c.neighbour;
        run(bizr_update, b);
        EXPECT_EQ(parts[n].dcolour, c.after) << std::hex << c.own << " " << c.neighbour;
    }
}

TEST_F(BizrTest, PhotonOnItsPixelBecomesAnElectron)
{
    for (int t : {EL_BIZR, EL_BIZG, EL_BIZS}) {
        sim_reset();
        int b = place(100, 100, t);
        // Both fit on one pixel, because photons are kept in energy_map and the crystal in
        // particle_map.
        int ph = place(100, 100, EL_PHOT);
        // A nonzero ctype, so the check for 0 below proves that the change clears it.
        parts[ph].ctype = 0x3FFFFFFF;
        place(101, 100, EL_PHOT); // beside it: untouched
        run(bizr_update, b);
        EXPECT_EQ(parts[ph].type, EL_ELEC) << t;
        EXPECT_EQ(parts[ph].ctype, 0) << t;
        EXPECT_EQ(map_elem(energy_map[100][100]), EL_ELEC) << t;
        EXPECT_EQ(map_elem(energy_map[100][101]), EL_PHOT) << t;
        EXPECT_EQ(parts[b].type, t);
    }
}

} // namespace
