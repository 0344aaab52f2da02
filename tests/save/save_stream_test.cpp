// Particle stream reader: record layouts of older saves, SOAP links, and
// checking the whole stream before anything is placed.
#include "save_test_support.h"

#include "save/save_stream.h"

class SaveStream : public SaveTest {
protected:
    // A stream over a 1 x 1 cell area at the origin, counts per pixel.
    void setup(const bytes_t &records, const std::vector<std::pair<int, int>> &counts, int mod = 12,
               int version = 84)
    {
        stream_bytes = records;
        positions = save_test_positions(1, 1, counts);
        memset(&s, 0, sizeof(s));
        s.parts = stream_bytes.data();
        s.parts_length = (int)stream_bytes.size();
        s.positions = positions.data();
        s.width = s.height = 4;
        s.version = version;
        s.mod_version = mod;
        s.first_id = save_first_fixed_id(version);
    }
    void TearDown() override
    {
        save_stream_free(&s);
        SaveTest::TearDown();
    }
    bytes_t stream_bytes, positions, soap;
    save_stream s;
};

TEST_F(SaveStream, ModSavesFixPipeContentsInTheLowByte)
{
    setup({EL_PIPE, 0x18, 0, 0, 0xA2, 0x01, EL_PIPE, 0x18, 0, 0, 0xFF, 0x01, EL_PIPE, 0x08, 0, 0, 0x10},
          {{0, 1}, {1, 1}, {2, 1}}, 5, 80);
    ASSERT_EQ(0, save_stream_prepare(&s));
    save_stream_place(&s, parts, particle_map);
    EXPECT_EQ(0x1A6, save_test_at(0, 0)->tmp);
    EXPECT_EQ(0x103, save_test_at(1, 0)->tmp); // 255 moves past the byte and wraps within it
    EXPECT_EQ(0x10, save_test_at(2, 0)->tmp);
}

TEST_F(SaveStream, OldModBallLayout)
{
    // Mod version 5: id 161 is BALL; tmp2 takes two bytes whatever bit 11
    // says; tmp, tmp2 and life hold the offsets and the ball number.
    setup({161, 0x0A, 0x04, 0, 7, 3, 5, 0,
           161, 0x02, 0x04, 0, 8, 0, 0, 200},
          {{0, 1}, {1, 1}}, 5, 80);
    ASSERT_EQ(0, save_stream_prepare(&s));
    save_stream_place(&s, parts, particle_map);
    particle *a = save_test_at(0, 0), *b = save_test_at(1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(EL_BALL, a->type);
    EXPECT_FLOAT_EQ(3.0f, a->aux0);
    EXPECT_FLOAT_EQ(5.0f, a->aux1);
    EXPECT_EQ(0, a->tmp);
    EXPECT_EQ(7, a->tmp2);
    // The second has no offsets, so it is ball 8's first member and a
    // rotation byte (200) follows it.
    EXPECT_EQ(8, b->tmp2);
    EXPECT_EQ((int)(b - parts) + 1, ball_first[8]);
    EXPECT_NEAR(200 * 0.05f - 6.2831853f, ball_rotation[8], 1e-5);
    EXPECT_EQ(1, ball_members[7]);
}

TEST_F(SaveStream, CheckingWritesNothingAndStopsAtTheFirstFault)
{
    save_test_place(0, EL_WATR, 0, 0);
    setup({EL_DUST, 0, 0, 0, EL_STNE, 0x02, 0, 0}, {{0, 1}, {1, 1}});
    EXPECT_EQ(1, save_stream_prepare(&s));
    EXPECT_EQ(EL_WATR, parts[0].type);
    EXPECT_EQ(1, save_test_count());
    // A count far beyond the stream fails after the bytes run out.
    save_stream_free(&s);
    setup({EL_DUST, 0, 0, 0}, {{0, 0xFFFFFF}});
    EXPECT_EQ(1, save_stream_prepare(&s));
}

TEST_F(SaveStream, SoapLinksNeedPlacedPartners)
{
    setup({EL_SOAP, 0, 0, 0, EL_SOAP, 0, 0, 0, EL_SOAP, 0, 0, 0, EL_SOAP, 0, 0, 0},
          {{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    soap = {0, 0, 2, 0, 0, 9, 0, 0, 1, 0, 0};
    s.soap = soap.data();
    s.soap_length = (int)soap.size();
    ASSERT_EQ(0, save_stream_prepare(&s));
    save_stream_place(&s, parts, particle_map);
    particle *r[4];
    for (int k = 0; k < 4; k++)
        r[k] = save_test_at(k, 0);
    // 1 -> 2 links; 2 names record 9 (none); 3 -> 1 links; 4 has no entry left.
    EXPECT_EQ(2 | 4, r[0]->ctype);
    EXPECT_EQ((int)(r[1] - parts), r[0]->tmp);
    EXPECT_EQ((int)(r[2] - parts), r[0]->tmp2);
    EXPECT_EQ(4, r[1]->ctype);
    EXPECT_EQ(2, r[2]->ctype);
    EXPECT_EQ(0, r[3]->ctype);
}

TEST_F(SaveStream, OutOfRangeNamesTheOffsetAndTheBytes)
{
    setup({EL_DUST, 0x03, 0x00, 9}, {{0, 1}});
    s.x0 = -4;
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, save_stream_prepare(&s));
    EXPECT_EQ("Out of range [0]: -4 0, [3, 0], [9, 0]\n", testing::internal::GetCapturedStderr());
}
