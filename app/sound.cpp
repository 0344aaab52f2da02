// Sound playback. Loading and converting run on the main thread; the audio
// thread only mixes what the slots hold and advances their positions.
#include "app/sound.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/startup.h"

sound_slot sound_slots[sound_slot_count];

static int sound_slot_free(const sound_slot *s)
{
    return s->position >= s->length;
}

void sound_mix_output(void *userdata, uint8_t *stream, int length)
{
    (void)userdata;
    for (int k = 0; k < sound_slot_count; k++) {
        sound_slot *s = &sound_slots[k];
        int n = s->length - s->position;
        if (n > length)
            n = length;
        if (n <= 0 || !s->data)
            continue;
        SDL_MixAudio(stream, s->data + s->position, (Uint32)n, SDL_MIX_MAXVOLUME);
        s->position += n;
    }
}

// The file's samples converted to the device's format, or NULL (with the
// reason on standard error).
static uint8_t *sound_load_converted(const char *path, int *length)
{
    SDL_AudioSpec wav_format;
    Uint8 *samples = NULL;
    Uint32 bytes = 0;
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav_format, &samples, &bytes)) {
        fprintf(stderr, "Couldn't load %s: %s\n", path, SDL_GetError());
        return NULL;
    }
    SDL_AudioCVT cvt;
    uint8_t *out = NULL;
    if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                          AUDIO_S16LSB, 2, 22050) < 0) {
        fprintf(stderr, "Couldn't load %s: %s\n", path, SDL_GetError());
    } else {
        // The conversion works in place in a buffer len_mult times the input.
        uint64_t size = (uint64_t)bytes * (uint64_t)(cvt.len_mult > 0 ? cvt.len_mult : 1);
        if (size > 0 && size <= 0x7FFFFFFF)
            out = (uint8_t *)malloc((size_t)size);
        if (out) {
            memcpy(out, samples, bytes);
            cvt.buf = out;
            cvt.len = (int)bytes;
            SDL_ConvertAudio(&cvt);
            *length = cvt.len_cvt;
        }
    }
    SDL_FreeWAV(samples);
    return out;
}

void sound_play_wav(const char *path)
{
    if (!sound_enabled || !path)
        return;
    sound_slot *slot = NULL;
    SDL_LockAudio();
    for (int k = 0; k < sound_slot_count && !slot; k++)
        if (sound_slot_free(&sound_slots[k]))
            slot = &sound_slots[k];
    SDL_UnlockAudio();
    if (!slot)
        return;
    int length = 0;
    uint8_t *data = sound_load_converted(path, &length);
    if (!data)
        return;
    SDL_LockAudio();
    uint8_t *old = slot->data;
    slot->data = data;
    slot->position = 0;
    slot->length = length;
    SDL_UnlockAudio();
    // Freed once the callback can no longer see it.
    free(old);
}
