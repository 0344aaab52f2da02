// The behaviour fingerprint: seeded scenes stepped a fixed number of frames
// must leave exactly the state they left when the value was committed. A
// change that only makes the engine faster keeps every value; a change
// meant to alter behaviour updates them in the same commit and says why.
// The two instruction sets round the double-precision steps differently
// (x87 against SSE2), so each has its own values.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include "fingerprint_scenes.h"
#include "installed_functions.h"

namespace {

struct expected_print {
    const char *scene;
    uint64_t sse, sse2;
};

const expected_print expected[] = {
    {"full mix", 0xa701dd5dc4147cb7ull, 0xd9288f72dbe66469ull},
    {"half powders", 0xde6ffb79246dacfdull, 0xde6ffb79246dacfdull},
    {"fire", 0xa619f405f729de16ull, 0xa619f405f729de16ull},
    {"circuit", 0x3d8ec0d53c7c9454ull, 0x3d8ec0d53c7c9454ull},
};
static_assert(sizeof(expected) / sizeof(expected[0]) == fingerprint_scene_count, "one value per scene");

TEST(BehaviourFingerprint, EverySceneLeavesItsCommittedState)
{
    installed_functions saved;
    saved.install();
    for (int k = 0; k < fingerprint_scene_count; k++) {
        const fingerprint_scene &s = fingerprint_scenes[k];
        fingerprint_run(s);
#if defined(GROVIX_ISA_sse)
        uint64_t want = expected[k].sse;
#else
        uint64_t want = expected[k].sse2;
#endif
        uint64_t got = fingerprint_state();
        EXPECT_EQ(got, want) << s.name << ": 0x" << std::hex << got;
        EXPECT_GT(part_count, 0) << s.name;
    }
    saved.restore();
}

// Two runs of a scene in one process agree: nothing the hash covers depends
// on state a scene's setup leaves out (a static left over from the last run,
// an uninitialised read).
TEST(BehaviourFingerprint, ARunRepeatsItself)
{
    installed_functions saved;
    saved.install();
    for (int k = 0; k < fingerprint_scene_count; k++) {
        fingerprint_run(fingerprint_scenes[k]);
        uint64_t first = fingerprint_state();
        fingerprint_run(fingerprint_scenes[k]);
        EXPECT_EQ(fingerprint_state(), first) << fingerprint_scenes[k].name;
    }
    saved.restore();
}

// The compact arrays beside the records (type bytes, temperatures) never
// disagree with the records: after the setup, after each frame's store
// rebuild (checked by the next frame's result) and after every frame's
// behaviours, over every slot. The full mix runs five times its fingerprint
// length so that blasts, clones, pipes, portals, Life and sparks have all
// retyped, heated and removed particles. Temperatures are compared bit for
// bit, so a NaN written by a script is followed as well.
struct stale_slot {
    int slot;          // -1: none
    const char *array; // the array that disagrees
};

stale_slot first_stale_slot(void)
{
    for (int k = 0; k < max_parts; k++) {
        if (part_types[k] != sim_type_byte(parts[k].type))
            return {k, "type byte"};
        if (memcmp(&part_temps[k], &parts[k].temp, sizeof(float)) != 0)
            return {k, "temperature"};
    }
    return {-1, ""};
}

TEST(BehaviourFingerprint, CompactArraysFollowTheRecordsThroughEveryFrame)
{
    installed_functions saved;
    saved.install();
    for (int k = 0; k < fingerprint_scene_count; k++) {
        const fingerprint_scene &s = fingerprint_scenes[k];
        fingerprint_setup();
        s.build();
        stale_slot stale = first_stale_slot();
        ASSERT_EQ(stale.slot, -1) << s.name << " after its setup: " << stale.array;
        int frames = k == 0 ? s.frames * 5 : s.frames;
        for (int n = 0; n < frames; n++) {
            fingerprint_step(1);
            stale = first_stale_slot();
            ASSERT_EQ(stale.slot, -1) << s.name << " frame " << n << ": " << stale.array
                                      << " of slot " << stale.slot << " type "
                                      << (stale.slot >= 0 ? parts[stale.slot].type : 0);
        }
    }
    saved.restore();
}

} // namespace
