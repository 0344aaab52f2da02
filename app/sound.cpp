// Sound playback. Not built yet: the device plays silence.
#include "app/sound.h"

#include <string.h>

void sound_mix_output(void *userdata, uint8_t *stream, int length)
{
    memset(stream, 0, (size_t)length);
}

void sound_play_wav(const char *path)
{
}
