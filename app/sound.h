// WAV playback through the audio device: two slots mixed into the stream
// on the audio library's callback thread.
#ifndef GROVIX_APP_SOUND_H
#define GROVIX_APP_SOUND_H

#include <stdint.h>

// Converted samples (16-bit stereo at 22050 Hz). Free once position has
// reached length; a finished slot keeps its buffer until it is reused. The
// main thread changes a slot only under the audio lock.
struct sound_slot {
    uint8_t *data;
    int position; // bytes already mixed
    int length;   // bytes of converted samples
};

enum { sound_slot_count = 2 };
extern sound_slot sound_slots[sound_slot_count];

// The audio callback: mixes the playing sounds into stream.
void sound_mix_output(void *userdata, uint8_t *stream, int length);

// Starts playing the WAV file at path on a free slot; dropped when both
// are busy, nothing while sound_enabled is 0.
void sound_play_wav(const char *path);

#endif
