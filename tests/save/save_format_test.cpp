// Save format: the header and the byte encodings of saved fields.
#include "save/save_format.h"

#include <gtest/gtest.h>

#include <math.h>

#include "sim/wall_table.h"

// Checks the 12-byte header and the number encodings as plain functions, with no simulation state.
// Tables pair each input with its stored value, and some values are decoded again to show what a
// round trip loses. Out-of-range and NaN inputs are included because each encoder must give a
// defined result for them.
TEST(SaveFormat, HeaderRoundTrip)
{
    // The body size is stored low byte first, so 0xA1B2C3D4 ends the header as D4 C3 B2 A1.
    save_header h = {{'O', 'G', 'M'}, '1', 83, 4, 153, 96, 0xA1B2C3D4u};
    uint8_t bytes[12];
    save_write_header(bytes, &h);
    const uint8_t want[12] = {'O', 'G', 'M', '1', 83, 4, 153, 96, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(0, memcmp(want, bytes, 12));
    save_header back;
    ASSERT_EQ(0, save_read_header(bytes, 12, &back));
    EXPECT_EQ(0xA1B2C3D4u, back.body_size);
    EXPECT_EQ(153, back.width);
    EXPECT_EQ(-1, save_read_header(bytes, 11, &back));
}

TEST(SaveFormat, VelocityFanAndPressureEncodings)
{
    // Velocity is stored as v x 16 + 127 and fan speed as v x 64 + 127, clamped to 0..255. For 1.0
    // that gives 143 and 191; -8.0 gives -1 as a velocity and is clamped to 0.
    struct { float v; int velocity, fan; } cases[] = {
        {0.0f, 127, 127}, {-8.0f, 0, 0}, {8.0f, 255, 255}, {9.0f, 255, 255},
        {1.0f, 143, 191}, {-1.0f, 111, 63}, {NAN, 0, 0}, {1e30f, 255, 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.velocity, save_encode_velocity(c.v));
        EXPECT_EQ(c.fan, save_encode_fan(c.v));
    }
    // The clamp costs a little: -8.0 is stored as 0 and comes back as -7.9375.
    EXPECT_FLOAT_EQ(-127 / 16.0f, save_decode_velocity(0));
    EXPECT_FLOAT_EQ(1.0f, save_decode_fan(191));
    // Pressure is clamped to -255..255 and stored as (p + 256) x 128, so 1.5 becomes 257.5 x 128 =
    // 32960. NaN is stored as zero pressure here, not as the lowest value.
    struct { float p; int stored; float back; } pressures[] = {
        {-300.0f, 128, -255.0f}, {300.0f, 65408, 255.0f}, {0.0f, 32768, 0.0f},
        {1.5f, 32960, 1.5f}, {NAN, 32768, 0.0f},
    };
    for (const auto &c : pressures) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(c.stored, save_encode_pressure(c.p));
        EXPECT_FLOAT_EQ(c.back, save_decode_pressure((uint16_t)c.stored));
    }
}

TEST(SaveFormat, FloatToIntSaturates)
{
    // Fractions are cut toward zero. A plain cast of an out-of-range float is undefined in C++,
    // hence the saturation.
    EXPECT_EQ(2, save_float_to_int(2.9f));
    EXPECT_EQ(-2, save_float_to_int(-2.9f));
    EXPECT_EQ(INT32_MAX, save_float_to_int(3e9f));
    EXPECT_EQ(INT32_MIN, save_float_to_int(-3e9f));
    EXPECT_EQ(0, save_float_to_int(NAN));
}

TEST(SaveFormat, OldWallIdsAndElementIdFixUps)
{
    const int codes[16] = {0, 122, 123, 124, 125, 127, 128, 129, 131, 132, 133, 134, 135, 140, 142, 145};
    for (int b = 0; b < 16; b++)
        EXPECT_EQ(codes[b], save_map_old_wall(b)) << b;
    EXPECT_EQ(16, save_map_old_wall(16));
    EXPECT_EQ(200, save_map_old_wall(200));
    struct { int v, first; } versions[] = {{50, 161}, {81, 161}, {82, 162}, {83, 163}, {84, 165}};
    for (const auto &c : versions)
        EXPECT_EQ(c.first, save_first_fixed_id(c.v)) << c.v;
    // Ids below the first fixed id stay. From 161 on they move up by 4, so 176 becomes 180, while
    // a first id of 165 means no shift.
    EXPECT_EQ(160, save_fix_id(160, 161));
    EXPECT_EQ(165, save_fix_id(161, 161));
    EXPECT_EQ(180, save_fix_id(176, 161));
    EXPECT_EQ(170, save_fix_id(170, 165));
}

TEST(SaveFormat, DocumentLimitHoldsAFullGridAndCannotWrap)
{
    EXPECT_GT((int64_t)save_max_document_size, (int64_t)max_parts * (save_max_record_bytes + 4 * 257));
    // The decoder allocates limit + 1 and the encoder 12 + 2 x limit bytes.
    EXPECT_LT(12 + 2 * (int64_t)save_max_document_size, (int64_t)UINT32_MAX);
}
