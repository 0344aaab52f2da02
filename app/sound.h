// WAV playback through the audio device.
#ifndef GROVIX_APP_SOUND_H
#define GROVIX_APP_SOUND_H

#include <stdint.h>

// The audio callback: mixes the playing sounds into stream.
void sound_mix_output(void *userdata, uint8_t *stream, int length);

// Starts playing the WAV file at path; nothing while sound_enabled is 0.
void sound_play_wav(const char *path);

#endif
