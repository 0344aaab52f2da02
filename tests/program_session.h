// Test helper: the real program on a private Xvfb, played through xdotool.
//
// The program runs in a scratch directory whose "autorun.lua" registers a
// step function writing one line of state to "state.txt" every frame, so a
// test reads what the simulation holds after its input. Input goes through
// the X server's test extension like a real mouse and keyboard; every action
// is followed by a pause of a few frames.
#ifndef GROVIX_TESTS_PROGRAM_SESSION_H
#define GROVIX_TESTS_PROGRAM_SESSION_H

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "xvfb_display.h"

struct program_session {
    xvfb_display x;
    std::string dir;
    std::string window;
    pid_t pid = -1;

    static const char *program_path(void)
    {
#if defined(GROVIX_ISA_sse2)
        return GROVIX_BINARY_DIR "/grovix-sse2";
#else
        return GROVIX_BINARY_DIR "/grovix-sse";
#endif
    }

    // Starts Xvfb and the program with this autorun script; 1 when its
    // window showed up.
    int start(const std::string &autorun)
    {
        if (access(program_path(), X_OK) != 0 || !x.start("1024x768x24"))
            return 0;
        char tmpl[] = "/tmp/grovix_play_XXXXXX";
        if (!mkdtemp(tmpl))
            return 0;
        dir = tmpl;
        write_file("autorun.lua", autorun);
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(program_path(), program_path(), (char *)NULL);
            _exit(127);
        }
        if (pid < 0)
            return 0;
        for (int tries = 0; tries < 150 && window.empty(); tries++) {
            window = output("xdotool search --name \"Orwen5's Mod\" 2>/dev/null");
            window = window.substr(0, window.find('\n'));
            if (window.empty())
                xvfb_display::sleep_ms(100);
        }
        if (window.empty())
            return 0;
        wait_frames(30);
        return 1;
    }

    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
            pid = -1;
        }
        x.stop();
        if (!dir.empty()) {
            std::string rm = "rm -rf " + dir;
            if (system(rm.c_str()) != 0)
                fprintf(stderr, "could not remove %s\n", dir.c_str());
            dir.clear();
        }
    }

    ~program_session() { stop(); }

    static std::string output(const std::string &cmd)
    {
        std::string out;
        FILE *p = popen(cmd.c_str(), "r");
        if (!p)
            return out;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), p)) > 0)
            out.append(buf, n);
        pclose(p);
        return out;
    }

    void wait_frames(int frames) { xvfb_display::sleep_ms(frames * 17 + 20); }

    // One xdotool command on the program's display, then a pause.
    void xdo(const std::string &args, int frames = 6)
    {
        std::string cmd = "DISPLAY=" + x.name() + " xdotool " + args + " >/dev/null 2>&1";
        if (system(cmd.c_str()) != 0)
            fprintf(stderr, "xdotool failed: %s\n", args.c_str());
        wait_frames(frames);
    }

    // The pointer to window pixel (px, py).
    void move(int px, int py)
    {
        xdo("mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py));
    }
    void press(int button) { xdo("mousedown " + std::to_string(button)); }
    void release(int button) { xdo("mouseup " + std::to_string(button)); }
    void click(int px, int py, int button)
    {
        move(px, py);
        press(button);
        release(button);
    }

    std::string read_file(const std::string &name)
    {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "rb");
        std::string s;
        if (!f)
            return s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
            s.append(buf, n);
        fclose(f);
        return s;
    }

    void write_file(const std::string &name, const std::string &text)
    {
        std::string path = dir + "/" + name;
        FILE *f = fopen(path.c_str(), "wb");
        if (!f)
            return;
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }

    // The numbers of the last line the step function wrote.
    std::vector<long> state(void)
    {
        std::vector<long> v;
        for (int tries = 0; tries < 20 && v.empty(); tries++) {
            std::string s = read_file("state.txt");
            const char *p = s.c_str();
            char *end;
            for (;;) {
                long n = strtol(p, &end, 10);
                if (end == p)
                    break;
                v.push_back(n);
                p = end;
            }
            if (v.empty())
                xvfb_display::sleep_ms(50);
        }
        return v;
    }

    // The window's pixels as 0x00RRGGBB words, and a PNG copy in the
    // directory named by GROVIX_SCREENSHOT_DIR when it is set.
    std::vector<uint32_t> screenshot(const char *name)
    {
        std::string rgb = output("DISPLAY=" + x.name() + " import -window " + window +
                                 " -depth 8 rgb:- 2>/dev/null");
        const char *keep = getenv("GROVIX_SCREENSHOT_DIR");
        if (keep && *keep) {
            std::string cmd = "DISPLAY=" + x.name() + " import -window " + window + " " + keep +
                              "/" + name + ".png 2>/dev/null";
            if (system(cmd.c_str()) != 0)
                fprintf(stderr, "no screenshot %s\n", name);
        }
        std::vector<uint32_t> px(rgb.size() / 3);
        for (size_t k = 0; k < px.size(); k++)
            px[k] = ((uint32_t)(unsigned char)rgb[3 * k] << 16) |
                    ((uint32_t)(unsigned char)rgb[3 * k + 1] << 8) |
                    (uint32_t)(unsigned char)rgb[3 * k + 2];
        return px;
    }
};

// A step function that writes: selected left, selected right, the particle
// count, and how many particles of element `row_element` lie on row 100
// from x 95 to 205. `extra` runs once first.
inline std::string program_state_script(int row_element, const std::string &extra)
{
    return extra + "\n"
                   "local function report()\n"
                   "  local row = 0\n"
                   "  for x = 95, 205 do\n"
                   "    if gvx.get_property('type', x, 100) == " +
           std::to_string(row_element) +
           " then row = row + 1 end\n"
           "  end\n"
           "  local f = io.open('state.txt', 'w')\n"
           "  f:write(string.format('%d %d %d %d\\n', gvx.selectedl, gvx.selectedr,\n"
           "                        gvx.get_numOfParts(), row))\n"
           "  f:close()\n"
           "end\n"
           "gvx.register_step(report)\n";
}

#endif
