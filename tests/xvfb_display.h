// Test helper: a private Xvfb server for tests that need a real X11 window.
// Xvfb picks a free display itself (-displayfd), so tests running side by
// side never share a server. Start it in SetUp, stop it in TearDown
// or let it go out of scope.
#ifndef GROVIX_TESTS_XVFB_DISPLAY_H
#define GROVIX_TESTS_XVFB_DISPLAY_H

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <string>
#include <thread>

#include "saved_env.h"

struct xvfb_display {
    pid_t pid = -1;
    int number = -1;
    // DISPLAY and SDL_VIDEODRIVER as they were before start(); stop() puts
    // them back, so later tests in the same process see the driver they had.
    saved_env saved_display, saved_driver;

    xvfb_display() = default;
    xvfb_display(const xvfb_display &) = delete;
    xvfb_display &operator=(const xvfb_display &) = delete;
    // A failed assertion returns before the test's own stop().
    ~xvfb_display() { stop(); }

    // Starts "Xvfb -screen 0 <geometry>", points DISPLAY at it and selects
    // SDL's X11 driver. 0 on failure.
    int start(const char *geometry = "1024x768x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return 0;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            // -noreset: the server would otherwise restart whenever its last
            // client leaves, refusing connections for a moment.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten",
                   "tcp", "-noreset", (char *)NULL);
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return 0;
        }
        std::string digits;
        struct pollfd p = {fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) > 0) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            digits += c;
        }
        close(fds[0]);
        if (digits.empty()) {
            stop();
            return 0;
        }
        number = atoi(digits.c_str());
        // Wait until the server takes connections.
        for (int tries = 0; tries < 200; tries++) {
            Display *d = XOpenDisplay(name().c_str());
            if (d) {
                XCloseDisplay(d);
                saved_display.save("DISPLAY");
                saved_driver.save("SDL_VIDEODRIVER");
                setenv("DISPLAY", name().c_str(), 1);
                setenv("SDL_VIDEODRIVER", "x11", 1);
                return 1;
            }
            sleep_ms(25);
        }
        stop();
        return 0;
    }

    void stop()
    {
        saved_display.restore();
        saved_driver.restore();
        if (pid <= 0)
            return;
        // Now and then Xvfb does not end on SIGTERM; a test must not wait for
        // it forever.
        kill(pid, SIGTERM);
        for (int tries = 0; tries < 100; tries++) {
            if (waitpid(pid, NULL, WNOHANG) == pid) {
                pid = -1;
                return;
            }
            sleep_ms(20);
        }
        kill(pid, SIGKILL);
        waitpid(pid, NULL, 0);
        pid = -1;
    }

    std::string name() const { return ":" + std::to_string(number); }

    static void sleep_ms(int ms)
    {
        struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&t, NULL);
    }
};

// Runs xdotool commands separated by ';' ("@W" is the window id), gap_ms
// apart, on the calling thread.
inline void xvfb_run_xdotool_steps(const std::string &window, const std::string &steps, int gap_ms)
{
    size_t from = 0;
    while (from < steps.size()) {
        size_t to = steps.find(';', from);
        if (to == std::string::npos)
            to = steps.size();
        std::string cmd = "xdotool " + steps.substr(from, to - from) + " >/dev/null 2>&1";
        size_t at;
        while ((at = cmd.find("@W")) != std::string::npos)
            cmd.replace(at, 2, window);
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "xdotool failed: %s\n", cmd.c_str());
        xvfb_display::sleep_ms(gap_ms);
        from = to + 1;
    }
}

// Plays xdotool commands separated by ';' ("@W" is the window id), gap_ms
// apart, on a thread of its own; then waits up to patience x 100 ms for
// *done and pushes quit events until it is set, so that a dialog the steps
// failed to close never hangs a test (*forced, when given, is set then).
inline std::thread xvfb_play_xdotool(const std::string &window, const std::string &steps,
                                     std::atomic<int> *done, int gap_ms, int patience,
                                     std::atomic<int> *forced = nullptr)
{
    return std::thread([window, steps, done, gap_ms, patience, forced]() {
        xvfb_display::sleep_ms(400);
        xvfb_run_xdotool_steps(window, steps, gap_ms);
        for (int k = 0; k < patience && !*done; k++)
            xvfb_display::sleep_ms(100);
        while (!*done) {
            if (forced)
                *forced = 1;
            SDL_Event e;
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
            xvfb_display::sleep_ms(100);
        }
    });
}

#endif
