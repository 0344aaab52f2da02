// Fire weights, colour ramps and the fire layer's stamp, blur and decay.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "render/fire_layer.h"
#include "render/frame_buffer.h"
#include "render/render_state.h"
#include "sim/bands.h"
#include "sim/sim_state.h"

namespace {

uint32_t rgb(int r, int g, int b)
{
    return ((uint32_t)r << 16) | ((uint32_t)g << 8) | (uint32_t)b;
}

class FireLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        memset(fire_maps, 0, sizeof(fire_maps));
        find_mode = 0;
        render_init_fire_alpha(1.0f);
        frame.assign(screen_words, 0);
    }
    uint32_t at(int x, int y) const { return frame[y * screen_width + x]; }
    std::vector<uint32_t> frame;
};

TEST_F(FireLayerTest, WeightsAtFullIntensityAreThePrintedRows)
{
    const int32_t row0[12] = {0, 1, 4, 7, 9, 11, 11, 9, 6, 3, 1, 0};
    const int32_t row5[12] = {11, 33, 70, 121, 165, 193, 193, 165, 109, 59, 22, 0};
    const int32_t row8[12] = {6, 19, 40, 68, 94, 109, 109, 94, 62, 34, 12, 0};
    for (int c = 0; c < 12; c++) {
        EXPECT_EQ(fire_alpha[0][c], row0[c]) << c;
        EXPECT_EQ(fire_alpha[5][c], row5[c]) << c;
        EXPECT_EQ(fire_alpha[8][c], row8[c]) << c;
        EXPECT_EQ(fire_alpha[11][c], 0) << c;
        EXPECT_EQ(fire_alpha[c][11], 0) << c;
    }
    int largest = 0;
    for (int r = 0; r < 12; r++)
        for (int c = 0; c < 12; c++) {
            largest = fire_alpha[r][c] > largest ? fire_alpha[r][c] : largest;
            EXPECT_EQ(fire_alpha[r][c], fire_alpha[c][r]);
        }
    EXPECT_EQ(largest, 193);
}

TEST_F(FireLayerTest, IntensityScalesTheWeights)
{
    render_init_fire_alpha(0.5f);
    EXPECT_EQ(fire_alpha[5][5], 96);
    render_init_fire_alpha(0.0f);
    EXPECT_EQ(fire_alpha[5][5], 0);
}

// Strengths no player sets but a script may: no negative weight reaches the
// stamp's unsigned arithmetic, a huge one saturates the lit channels, and
// NaN leaves the pattern as it was.
TEST_F(FireLayerTest, HostileIntensitiesGiveBoundedWeights)
{
    struct {
        float intensity;
        int32_t centre; // fire_alpha[5][5] afterwards
    } cases[] = {
        {-1.0f, 0}, {-INFINITY, 0}, {1e30f, 65536}, {INFINITY, 65536}, {NAN, 193},
    };
    for (const auto &c : cases) {
        render_init_fire_alpha(1.0f);
        render_init_fire_alpha(c.intensity);
        EXPECT_EQ(fire_alpha[5][5], c.centre) << c.intensity;
        EXPECT_EQ(fire_alpha[11][11], 0) << c.intensity;
    }
    // A saturated spot lights a dark pixel fully in every channel that is lit.
    render_init_fire_alpha(INFINITY);
    fire_maps[0][10][10] = 1;
    fire_maps[2][10][10] = 200;
    render_fire(frame.data());
    EXPECT_EQ(at(10 * 4 + 1, 10 * 4 + 1), rgb(255, 0, 255));
}

TEST_F(FireLayerTest, FlameAndPlasmaRampsGiveThePrintedEntries)
{
    render_init_fire_gradients();
    struct {
        const uint8_t (*ramp)[3];
        int entry, r, g, b;
    } cases[] = {
        {flame_gradient, 50, 48, 24, 7},     {flame_gradient, 101, 97, 49, 16},
        {flame_gradient, 150, 175, 137, 75}, {flame_gradient, 199, 177, 160, 19},
        {plasma_gradient, 50, 48, 16, 64},   {plasma_gradient, 150, 127, 165, 195},
        {flame_gradient, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.ramp[c.entry][0], c.r) << c.entry;
        EXPECT_EQ(c.ramp[c.entry][1], c.g) << c.entry;
        EXPECT_EQ(c.ramp[c.entry][2], c.b) << c.entry;
    }
}

TEST_F(FireLayerTest, BuilderSortsItsStopsAndStopsShortOfTheLastColour)
{
    uint32_t colours[2] = {rgb(200, 100, 0), rgb(0, 0, 0)};
    float positions[2] = {1.0f, 0.0f};
    uint8_t *ramp = render_build_gradient(colours, positions, 2, 200);
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(positions[0], 0.0f);
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[1], rgb(200, 100, 0));
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[100 * 3], 100);
    EXPECT_EQ(ramp[100 * 3 + 1], 50);
    EXPECT_EQ(ramp[199 * 3], 199);    // 199/200 of the way
    EXPECT_EQ(ramp[199 * 3 + 1], 99); // 99.5 truncated
    free(ramp);
    EXPECT_EQ(render_build_gradient(colours, positions, 1, 200), nullptr);
}

TEST_F(FireLayerTest, LoneRedCellPeaksAt192AndSpreadsAsItFades)
{
    fire_maps[0][10][20] = 255;
    render_fire(frame.data());
    // Row and column 5 of the spot: pixel 4 * 20 + 1, 4 * 10 + 1.
    EXPECT_EQ(at(81, 41), rgb(192, 0, 0));
    EXPECT_EQ(at(82, 42), rgb(192, 0, 0));
    EXPECT_EQ(at(76, 36), rgb(0, 0, 0)); // row 0, column 0: weight 0
    EXPECT_EQ(at(77, 41), rgb(32, 0, 0)); // row 5, column 1: (255 * 33) >> 8
    // The cells above and to the left were blurred first and took light from
    // it: (19,9) has (255 >> 4) - 4 = 11, (20,9) sees that 11 too, and so on.
    EXPECT_EQ(fire_maps[0][9][19], 11);
    EXPECT_EQ(fire_maps[0][9][20], ((255 + 11) >> 4) - 4);
    int upper_left = fire_maps[0][9][19] + fire_maps[0][9][20] + fire_maps[0][9][21] +
                     fire_maps[0][10][19];
    EXPECT_EQ(fire_maps[0][10][20], ((8 * 255 + upper_left) >> 4) - 4);
    EXPECT_EQ(fire_maps[0][10][20], 126);
    EXPECT_GT(fire_maps[0][11][21], 0); // the glow spreads below and right too
    EXPECT_EQ(fire_maps[1][10][20], 0);
    EXPECT_EQ(fire_maps[0][10][24], 0); // too far to be reached in one pass
}

TEST_F(FireLayerTest, MapsAreBlurredInPlaceInVisitingOrder)
{
    fire_maps[2][30][40] = 255;
    fire_maps[2][30][41] = 255;
    render_fire(frame.data());
    // Each cell sees the new values of the cells above and to its left.
    int left_above = fire_maps[2][29][39] + fire_maps[2][29][40] + fire_maps[2][29][41] +
                     fire_maps[2][30][39];
    EXPECT_EQ(fire_maps[2][30][40], ((8 * 255 + 255 + left_above) >> 4) - 4);
    int right_above = fire_maps[2][29][40] + fire_maps[2][29][41] + fire_maps[2][29][42];
    EXPECT_EQ(fire_maps[2][30][41],
              ((8 * 255 + fire_maps[2][30][40] + right_above) >> 4) - 4);
}

TEST_F(FireLayerTest, EveryCellBlursWithItsNeighboursAsTheyStandWhenItIsReached)
{
    // Seeded values over whole maps, edges and corners included: each cell
    // must take the eight neighbours inside the maps, those above and to
    // its left already blurred, and lose 4 after the division by 16.
    srand(5);
    for (int ch = 0; ch < 3; ch++)
        for (int cy = 0; cy < cell_rows; cy++)
            for (int cx = 0; cx < cell_cols; cx++)
                fire_maps[ch][cy][cx] = (uint8_t)(rand() % 4 ? rand() % 256 : 0);
    static uint8_t want[3][cell_rows][cell_cols];
    memcpy(want, fire_maps, sizeof(want));
    for (int ch = 0; ch < 3; ch++)
        for (int cy = 0; cy < cell_rows; cy++)
            for (int cx = 0; cx < cell_cols; cx++) {
                int s = 8 * want[ch][cy][cx];
                for (int y = cy - 1; y <= cy + 1; y++)
                    for (int x = cx - 1; x <= cx + 1; x++)
                        if ((x != cx || y != cy) && y >= 0 && y < cell_rows && x >= 0 && x < cell_cols)
                            s += want[ch][y][x];
                s >>= 4;
                want[ch][cy][cx] = (uint8_t)(s > 4 ? s - 4 : 0);
            }
    render_fire(frame.data());
    for (int ch = 0; ch < 3; ch++)
        for (int cy = 0; cy < cell_rows; cy++)
            for (int cx = 0; cx < cell_cols; cx++)
                ASSERT_EQ(fire_maps[ch][cy][cx], want[ch][cy][cx]) << ch << " " << cx << "," << cy;
}

TEST_F(FireLayerTest, UniformFieldLosesFourAtTheFirstFullyEqualCell)
{
    memset(fire_maps[1], 100, sizeof(fire_maps[1]));
    render_fire(frame.data());
    // The top-left cell has only three neighbours: (800 + 300) >> 4 = 68, less 4.
    EXPECT_EQ(fire_maps[1][0][0], 64);
    // Bottom-right corner, whose neighbours above and left were updated first, fades faster
    // than the interior's 4 per frame.
    EXPECT_LT(fire_maps[1][95][152], 96);
}

TEST_F(FireLayerTest, EdgeCellsStampNoPixelLeftOfTheFrameAndReachBelowTheArea)
{
    for (int y = 0; y < screen_height; y++)
        frame[y * screen_width + 628] = rgb(1, 2, 3);
    fire_maps[0][5][0] = 255;
    fire_maps[0][95][10] = 255;
    render_fire(frame.data());
    for (int y = 0; y < screen_height; y++)
        EXPECT_EQ(at(628, y), rgb(1, 2, 3)) << y;
    EXPECT_NE(at(0, 21), 0u); // column 4 of the spot falls on x = 0
    EXPECT_NE(at(41, 386), 0u);
    EXPECT_EQ(at(41, 388), 0u);
}

TEST_F(FireLayerTest, FindModeHalvesTheSpotUnlessOnlyTheAlternateLookIsOn)
{
    struct {
        int find_mode;
        uint32_t peak;
    } cases[] = {{0, rgb(192, 0, 0)}, {1, rgb(95, 0, 0)}, {8, rgb(192, 0, 0)}, {9, rgb(95, 0, 0)}};
    for (const auto &c : cases) {
        frame.assign(screen_words, 0);
        memset(fire_maps, 0, sizeof(fire_maps));
        fire_maps[0][10][20] = 255;
        find_mode = c.find_mode;
        render_fire(frame.data());
        EXPECT_EQ(at(81, 41), c.peak) << c.find_mode; // (255 * 96) >> 8
    }
}

// Stamps overlap across every band edge and saturate, so each pixel must
// take them in the same order in bands as in one piece; the maps' blur is
// the same too.
TEST_F(FireLayerTest, BandsDrawTheLayerOfOnePiece)
{
    static uint8_t start[3][cell_rows][cell_cols];
    srand(11);
    for (int ch = 0; ch < 3; ch++)
        for (int y = 0; y < cell_rows; y++)
            for (int x = 0; x < cell_cols; x++)
                start[ch][y][x] = rand() % 3 == 0 ? 0 : (uint8_t)(rand() % 256);
    std::vector<uint32_t> background(screen_words);
    for (auto &c : background)
        c = (uint32_t)rand() & 0xFFFFFF;
    const int counts[] = {1, 2, 3, 5, 7, sim_bands_max};
    std::vector<uint32_t> one;
    static uint8_t one_maps[3][cell_rows][cell_cols];
    for (int n : counts) {
        sim_set_band_count(n);
        frame = background;
        memcpy(fire_maps, start, sizeof start);
        render_fire(frame.data());
        render_fire(frame.data());
        if (n == 1) {
            one = frame;
            memcpy(one_maps, fire_maps, sizeof one_maps);
            continue;
        }
        EXPECT_TRUE(frame == one) << n << " bands";
        EXPECT_EQ(memcmp(fire_maps, one_maps, sizeof one_maps), 0) << n << " bands";
    }
}

} // namespace
