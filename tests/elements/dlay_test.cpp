// DLAY: the delay between a PSCN spark and the sparking of NSCN, stepped
// through the pass.
#include "tests/elements/electricity_fixture.h"

namespace {

typedef ElectricityTest DlayTest;

TEST_F(DlayTest, FiresItsNscnAfterItsDelay)
{
    const struct {
        float temp;
        int delay; // -1: never fires
    } cases[] = {{284.0f, 10}, {283.15f, 9}, {274.15f, -1}, {200.0f, -1}, {280.0f, 6}};
    for (const auto &c : cases) {
        sim_reset();
        int d = place(100, 100, EL_DLAY);
        parts[d].temp = c.temp;
        int n = place(102, 100, EL_NSCN);
        place(98, 100, EL_PSCN);
        sim_create_particle(create_normal, 98, 100, EL_SPRK);
        int touched = -1, fired = -1;
        for (int f = 1; f <= 30; f++) {
            step();
            if (touched < 0 && parts[d].life != 0)
                touched = f;
            if (fired < 0 && parts[n].type == EL_SPRK)
                fired = f;
        }
        if (c.delay < 0) {
            EXPECT_EQ(fired, -1) << c.temp;
        } else {
            EXPECT_EQ(touched, 1) << c.temp;
            EXPECT_EQ(fired - touched, c.delay) << c.temp;
        }
    }
}

TEST_F(DlayTest, LineSharesOneCountdownAndClampsItsTemperature)
{
    int a = place(100, 100, EL_DLAY);
    int b = place(102, 100, EL_DLAY);
    int c = place(104, 100, EL_DLAY);
    parts[b].life = 5;
    run(dlay_update, a);
    EXPECT_EQ(parts[a].life, 4); // b comes later in the pass and counts down still
    run(dlay_update, c);
    EXPECT_EQ(parts[c].life, 5);

    sim_reset();
    a = place(100, 100, EL_DLAY);
    b = place(102, 100, EL_DLAY);
    parts[a].life = 6;
    run(dlay_update, a);
    EXPECT_EQ(parts[b].life, 6); // 5 for a, plus one for b's coming decrement

    // INSL midway keeps two lines apart.
    sim_reset();
    a = place(100, 100, EL_DLAY);
    place(101, 100, EL_INSL);
    b = place(102, 100, EL_DLAY);
    parts[b].life = 5;
    run(dlay_update, a);
    EXPECT_EQ(parts[a].life, 0);

    const struct {
        float temp, kept;
    } temps[] = {{20000.0f, 10272.15f}, {100.0f, 274.15f}, {300.0f, 300.0f}};
    for (const auto &t : temps) {
        sim_reset();
        a = place(100, 100, EL_DLAY);
        parts[a].temp = t.temp;
        run(dlay_update, a);
        EXPECT_FLOAT_EQ(parts[a].temp, t.kept);
    }
}

} // namespace
