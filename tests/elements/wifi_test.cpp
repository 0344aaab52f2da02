// WIFI: channels from temperature and sparks passed between transmitters on
// one channel in the next frame.
#include "tests/elements/electricity_fixture.h"

namespace {

// Checks WIFI at three levels: the plain mapping from temperature to channel, whole frames in
// which one transmitter lights the surroundings of a distant one, and a single update with the
// channel switched on by hand. The transmitters meet only through wireless_channels, where a spark
// fed in one frame becomes active in the next, so the stepped test counts frames while the direct
// one sets active itself.
typedef ElectricityTest WifiTest;

TEST_F(WifiTest, ChannelFromTemperature)
{
    // Channels are 100 degrees wide: 274 and 373.15 both give 3, 373.2 gives 4. Extreme
    // temperatures clamp to 0 and 100.
    const struct {
        float temp;
        int channel;
    } cases[] = {
        {273.15f, 2}, {274.0f, 3}, {295.15f, 3}, {173.15f, 1}, {373.15f, 3}, {373.2f, 4},
        {0.0f, 0},    {73.15f, 1}, {9999.0f, 100}, {-1000.0f, 0}, {1e30f, 100},
    };
    for (const auto &c : cases)
        EXPECT_EQ(wifi_channel(c.temp), c.channel) << c.temp;
}

TEST_F(WifiTest, SameChannelPassesSparkInTheNextFrame)
{
    const struct {
        int sender, fed;
    } cases[] = {{EL_METL, 1}, {EL_NSCN, 0}};
    for (const auto &c : cases) {
        sim_reset();
        int from = place(100, 100, EL_WIFI);
        spark(99, 100, c.sender, 4);
        int same = place(300, 100, EL_WIFI);
        int other = place(400, 100, EL_WIFI);
        // 300 maps to channel 3 and 500 to channel 5, so the stranger must stay dark.
        parts[from].temp = parts[same].temp = 300.0f;
        parts[other].temp = 500.0f;
        const int receivers[3] = {place(301, 100, EL_PSCN), place(300, 99, EL_INWR),
                                  place(299, 101, EL_NSCN)};
        int stranger = place(401, 100, EL_PSCN);
        int first[3] = {-1, -1, -1};
        for (int f = 1; f <= 6; f++) {
            step();
            for (int k = 0; k < 3; k++)
                if (first[k] < 0 && parts[receivers[k]].type == EL_SPRK)
                    first[k] = f;
            EXPECT_NE(parts[stranger].type, EL_SPRK) << f;
        }
        // Frame 1 feeds the channel and frame 2 delivers; -1 means no spark in six frames.
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(first[k], c.fed ? 2 : -1) << c.sender << " receiver " << k;
        EXPECT_EQ(parts[same].tmp, 3);
        EXPECT_EQ(parts[other].tmp, 5);
    }
}

TEST_F(WifiTest, ActiveChannelSparksOnlySiliconAndInwr)
{
    // A neighbour that still has life, like the PSCN at 2, is not sparked.
    const struct {
        int neighbour, life, sparked;
    } cases[] = {
        {EL_PSCN, 0, 1}, {EL_NSCN, 0, 1}, {EL_INWR, 0, 1}, {EL_PSCN, 2, 0}, {EL_METL, 0, 0}, {EL_WATR, 0, 0},
    };
    for (const auto &c : cases) {
        sim_reset();
        int w = place(100, 100, EL_WIFI);
        parts[w].temp = 300.0f;
        wireless_channels[3].active = 1;
        int n = place(101, 101, c.neighbour);
        parts[n].life = c.life;
        EXPECT_EQ(run(wifi_update, w), 0);
        EXPECT_EQ(parts[n].type == EL_SPRK, c.sparked) << c.neighbour;
        EXPECT_EQ(wireless_channels[3].next, 0);
    }
}

} // namespace
