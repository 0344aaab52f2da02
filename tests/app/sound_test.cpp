// Sound playback: slots taken and dropped, mixing into the stream, format
// conversion, unreadable files, and two sounds recorded together through
// SDL's disk audio driver.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../program_session.h"
#include "app/sound.h"
#include "app/startup.h"

namespace {

// A WAV file of `frames` frames, every sample `value`.
std::string wav(int rate, int channels, int bits, int frames, int value)
{
    // Size of the sample data alone, without the header. For example, 1000 frames of 16-bit stereo
    // give 1000 * 2 * 16 / 8 = 4000 bytes, the slot length the first test expects.
    int bytes = frames * channels * bits / 8;
    std::string w;
    // WAV numbers are little-endian, so the lowest byte goes first whatever the byte order of the
    // host.
    auto u32 = [&](uint32_t v) { for (int k = 0; k < 4; k++) w += (char)(v >> (8 * k)); };
    auto u16 = [&](uint32_t v) { for (int k = 0; k < 2; k++) w += (char)(v >> (8 * k)); };
    w += "RIFF";
    // The RIFF size leaves out its own eight-byte header: 4 bytes of "WAVE", 24 of the format
    // chunk and 8 of the data chunk's header make 36, plus the samples.
    u32(36 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(channels * bits / 8);
    u16(bits);
    w += "data";
    u32(bytes);
    for (int k = 0; k < frames * channels; k++) {
        // Eight-bit samples take one byte; 16-bit ones are stored in two's complement, so -500
        // becomes 0xFE0C, written as 0C FE.
        if (bits == 8)
            w += (char)value;
        else
            u16((uint16_t)(int16_t)value);
    }
    return w;
}

// Each slot owns its malloc'd data, and an empty one holds a null pointer that free ignores.
// Nothing is locked here, so no audio callback may be running.
void clear_slots(void)
{
    for (sound_slot &s : sound_slots) {
        free(s.data);
        s = sound_slot();
    }
}

struct Sound : testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = program_make_dir("grovix_sound_");
        ASSERT_FALSE(dir.empty());
        // No audio subsystem is started: mix() calls the callback itself, so the tests decide
        // exactly when the slots advance.
        ASSERT_EQ(SDL_Init(0), 0);
        clear_slots();
        sound_enabled = 1;
    }
    void TearDown() override
    {
        sound_enabled = 0;
        clear_slots();
        SDL_Quit();
        program_remove_dir(dir);
    }
    std::string file(const char *name, const std::string &content)
    {
        std::string path = dir + "/" + name;
        program_write_file(path, content);
        return path;
    }
    // One callback's worth of stream, starting silent.
    std::vector<int16_t> mix(int bytes)
    {
        // The size is in bytes: 2048 bytes are 1024 samples, or 512 stereo frames.
        std::vector<int16_t> s(bytes / 2, 0);
        sound_mix_output(NULL, (uint8_t *)s.data(), bytes);
        return s;
    }
};

TEST_F(Sound, TwoSlotsPlayTogetherAndAThirdRequestIsDropped)
{
    std::string a = file("a.wav", wav(22050, 2, 16, 1000, 1000));
    std::string b = file("b.wav", wav(22050, 2, 16, 1000, 2000));
    std::string c = file("c.wav", wav(22050, 2, 16, 1000, 4000));
    sound_play_wav(a.c_str());
    sound_play_wav(b.c_str());
    sound_play_wav(c.c_str());
    EXPECT_EQ(sound_slots[0].length, 4000);
    EXPECT_EQ(sound_slots[1].length, 4000);
    // This takes 2048 of the 4000 bytes, so both sounds fill the whole buffer: 1000 + 2000 = 3000.
    // The third would have made it 7000.
    std::vector<int16_t> s = mix(2048);
    EXPECT_EQ(s[0], 3000);
    EXPECT_EQ(s[1023], 3000);
    // Played to the end, both slots are free for the next requests.
    mix(2048);
    EXPECT_EQ(sound_slots[0].position, sound_slots[0].length);
    s = mix(2048);
    EXPECT_EQ(s[0], 0);
    sound_play_wav(c.c_str());
    EXPECT_EQ(mix(64)[0], 4000);
}

TEST_F(Sound, AShortSoundIsMixedInOneCallback)
{
    std::string a = file("a.wav", wav(22050, 2, 16, 100, -500));
    sound_play_wav(a.c_str());
    std::vector<int16_t> s = mix(2048);
    EXPECT_EQ(s[0], -500);
    // 100 stereo frames are 200 samples, so index 199 is the last of the sound and 200 is already
    // silence.
    EXPECT_EQ(s[199], -500);
    EXPECT_EQ(s[200], 0);
    EXPECT_EQ(sound_slots[0].position, sound_slots[0].length);
}

TEST_F(Sound, MonoEightBitAtHalfRateIsConverted)
{
    // 8-bit samples are unsigned: 192 is half of full scale above silence.
    std::string a = file("a.wav", wav(11025, 1, 8, 300, 192));
    sound_play_wav(a.c_str());
    // Twice the frames, two channels, two bytes each.
    EXPECT_EQ(sound_slots[0].length, 300 * 2 * 2 * 2);
    std::vector<int16_t> s = mix(sound_slots[0].length);
    EXPECT_EQ(s[0], s[1]);
    // Silence is 128 in eight bits, so the expected level is (192 - 128) * 256 = 16384.
    EXPECT_EQ(s[100], 16384);
    EXPECT_EQ(s[sound_slots[0].length / 2 - 1], 16384);
}

TEST_F(Sound, BadFilesAndAClosedDeviceChangeNothing)
{
    std::string bad = file("bad.wav", "RIFFnot a wave at all");
    testing::internal::CaptureStderr();
    sound_play_wav(bad.c_str());
    sound_play_wav((dir + "/missing.wav").c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Couldn't load " + bad + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("Couldn't load " + dir + "/missing.wav: "), std::string::npos) << err;
    // A file that fails to load must not use up a slot.
    EXPECT_EQ(sound_slots[0].data, nullptr);

    sound_enabled = 0;
    sound_play_wav(file("a.wav", wav(22050, 2, 16, 100, 1)).c_str());
    EXPECT_EQ(sound_slots[0].data, nullptr);
}

TEST(SoundDevice, TheDiskDriverRecordsBothSounds)
{
    std::string dir = program_make_dir("grovix_disk_audio_");
    ASSERT_FALSE(dir.empty());
    std::string out = dir + "/out.raw";
    // SDL reads these variables when audio is initialised and opened, so they have to be set
    // before that.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    app_fill_audio_spec();
    ASSERT_EQ(SDL_OpenAudio(&audio_spec, NULL), 0) << SDL_GetError();
    sound_enabled = 1;
    std::string a = dir + "/a.wav", b = dir + "/b.wav", c = dir + "/c.wav";
    program_write_file(a, wav(22050, 2, 16, 4410, 1000));
    program_write_file(b, wav(22050, 2, 16, 2205, 2000));
    program_write_file(c, wav(22050, 2, 16, 4410, 4000));
    // The device starts paused: all three requests come in one frame.
    sound_play_wav(a.c_str());
    sound_play_wav(b.c_str());
    sound_play_wav(c.c_str());
    SDL_PauseAudio(0);
    SDL_Delay(1500);
    // Closing the device ends the callbacks, so the slots can be freed and the recording read
    // afterwards.
    SDL_CloseAudio();
    sound_enabled = 0;
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clear_slots();

    std::string raw = program_read_file(out);
    program_remove_dir(dir);
    ASSERT_GE(raw.size(), 4410u * 4);
    int both = 0, a_alone = 0, with_c = 0;
    for (size_t k = 0; k + 1 < raw.size(); k += 2) {
        // The casts to uint8_t stop a low byte such as 0xB8, from 3000 = 0x0BB8, from being
        // sign-extended over the high byte.
        int16_t v = (int16_t)((uint8_t)raw[k] | (uint8_t)raw[k + 1] << 8);
        both += v == 3000;
        a_alone += v == 1000;
        // Catches the third sound alone (4000) as well as mixed with one or both of the others
        // (5000 to 7000).
        with_c += v >= 4000;
    }
    // The shorter sound overlaps the longer for 2205 frames of two samples, which leaves 4410 -
    // 2205 frames of the longer one alone.
    EXPECT_EQ(both, 2205 * 2);
    EXPECT_EQ(a_alone, 2205 * 2);
    EXPECT_EQ(with_c, 0) << "the third request found no free slot";
}

} // namespace
