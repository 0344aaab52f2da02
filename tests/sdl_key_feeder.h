// Test helper: pushes key presses into SDL's event queue from a second
// thread, one at a time with a pause between them, so that a modal dialog
// running on the test's thread sees each in its own poll. A key with a
// negative sym pushes a quit event instead (the window was closed).
#ifndef GROVIX_TESTS_SDL_KEY_FEEDER_H
#define GROVIX_TESTS_SDL_KEY_FEEDER_H

#include <SDL.h>
#include <time.h>

#include <thread>
#include <vector>

struct sdl_key_feeder {
    struct key {
        int sym;
        int unicode;
    };
    std::thread worker;

    // Starts pushing after first_ms, then one key every gap_ms.
    void start(std::vector<key> keys, int first_ms = 300, int gap_ms = 120)
    {
        worker = std::thread([keys, first_ms, gap_ms]() {
            pause_ms(first_ms);
            for (const key &k : keys) {
                SDL_Event e;
                if (k.sym < 0) {
                    e.type = SDL_QUIT;
                    SDL_PushEvent(&e);
                    pause_ms(gap_ms);
                    continue;
                }
                e.type = SDL_KEYDOWN;
                e.key.type = SDL_KEYDOWN;
                e.key.state = SDL_PRESSED;
                e.key.which = 0;
                e.key.keysym.scancode = 0;
                e.key.keysym.sym = (SDLKey)k.sym;
                e.key.keysym.mod = KMOD_NONE;
                e.key.keysym.unicode = (Uint16)k.unicode;
                SDL_PushEvent(&e);
                pause_ms(gap_ms);
            }
        });
    }
    void join()
    {
        if (worker.joinable())
            worker.join();
    }
    ~sdl_key_feeder() { join(); }

    static void pause_ms(int ms)
    {
        struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
};

#endif
