// Test helper: the built program run by the tests, and the real program on
// a private Xvfb played through xdotool.
//
// The free functions below are what every program test shares: the path of
// the program for this build's instruction set, a command's captured output,
// scratch directories, starting the program with its output in files, and
// waiting for it to end.
//
// program_session runs the program in a scratch directory whose
// "autorun.lua" registers a step function writing one line of state to
// "state.txt" every frame, so a test reads what the simulation holds after
// its input. Input goes through the X server's test extension like a real
// mouse and keyboard; every action is followed by a pause of a few frames.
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
#include <utility>
#include <vector>

#include "xvfb_display.h"

// The program built for the instruction set of this test program.
inline const char *program_path(void)
{
#if defined(GROVIX_ISA_sse2)
    return GROVIX_BINARY_DIR "/grovix-sse2";
#else
    return GROVIX_BINARY_DIR "/grovix-sse";
#endif
}

// Everything left to read from the stream.
inline std::string program_read_stream(FILE *f)
{
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    return s;
}

// Standard output of the shell command. *status, when given, gets its exit
// status, or -1 when it did not exit normally.
inline std::string program_output(const std::string &cmd, int *status = nullptr)
{
    if (status)
        *status = -1;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string out = program_read_stream(p);
    int st = pclose(p);
    if (status && st != -1 && WIFEXITED(st))
        *status = WEXITSTATUS(st);
    return out;
}

// The whole file, or "" when it cannot be read.
inline std::string program_read_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "";
    std::string s = program_read_stream(f);
    fclose(f);
    return s;
}

// Writes the text as the whole file; 0 when it could not be opened.
inline int program_write_file(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return 1;
}

// A new directory "/tmp/<prefix>XXXXXX"; "" on failure.
inline std::string program_make_dir(const char *prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        return "";
    return buf.data();
}

// Removes the directory and everything in it; 0 when that failed.
inline int program_remove_dir(const std::string &dir)
{
    std::string rm = "rm -rf " + dir;
    return system(rm.c_str()) == 0;
}

// Where the program tests send the save server's and the static host's
// requests: a port on 127.0.0.1 that nothing listens on, so the start-up
// checks fail at once and no name is ever looked up.
inline const char *program_closed_host(void)
{
    return "127.0.0.1:1";
}

// Points both hosts of the preferences file in dir at program_closed_host,
// unless the file names them itself; a file that is not a JSON object is
// left as the test wrote it.
inline void program_point_hosts_at_loopback(const std::string &dir)
{
    const std::string path = dir + "/grovix.pref";
    std::string text = program_read_file(path);
    size_t open = text.find_first_not_of(" \t\r\n");
    if (open == std::string::npos) {
        text = "{}";
        open = 0;
    }
    if (text[open] != '{')
        return;
    std::string added;
    for (const char *key : {"server_host", "static_host"})
        if (text.find(std::string("\"") + key + "\"") == std::string::npos)
            added += std::string("\"") + key + "\": \"" + program_closed_host() + "\", ";
    if (added.empty())
        return;
    size_t next = text.find_first_not_of(" \t\r\n", open + 1);
    if (next == std::string::npos || text[next] == '}')
        added.resize(added.size() - 2); // no member follows
    text.insert(open + 1, added);
    program_write_file(path, text);
}

// Forks the program in dir with the arguments, its standard output and
// error going to dir/stdout.txt and dir/stderr.txt and the NAME, value pairs
// of env set for it alone, its server hosts on loopback. The child's pid,
// or -1.
inline pid_t program_spawn(const std::string &dir, std::vector<std::string> args,
                           const std::vector<std::pair<std::string, std::string>> &env)
{
    program_point_hosts_at_loopback(dir);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto &e : env)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        std::vector<char *> argv;
        argv.push_back((char *)program_path());
        for (auto &a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(program_path(), argv.data());
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the child to end: its exit status, -1 when it
// did not exit normally, -2 when it still runs. *pid becomes -1 once reaped.
inline int program_wait_exit(pid_t *pid, int seconds)
{
    for (int k = 0; k < seconds * 20; k++) {
        int status;
        if (waitpid(*pid, &status, WNOHANG) == *pid) {
            *pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        xvfb_display::sleep_ms(50);
    }
    return -2;
}

// Kills the child, if there is one, and reaps it.
inline void program_kill(pid_t *pid)
{
    if (*pid > 0) {
        kill(*pid, SIGKILL);
        waitpid(*pid, NULL, 0);
        *pid = -1;
    }
}

// The id of the program's window on the display, waiting up to 15 s for it
// to appear; "" when it did not.
inline std::string program_find_window(const xvfb_display &x)
{
    for (int tries = 0; tries < 150; tries++) {
        std::string id =
            program_output("DISPLAY=" + x.name() + " xdotool search --name \"Orwen5's Mod\" 2>/dev/null");
        if (!id.empty())
            return id.substr(0, id.find('\n'));
        xvfb_display::sleep_ms(100);
    }
    return "";
}

// Moves the pointer into the window area and presses the key; 0 when
// xdotool failed.
inline int program_press_key(const xvfb_display &x, const char *key)
{
    std::string cmd = "DISPLAY=" + x.name() + " xdotool mousemove 300 200 key " + key + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Preferences that point both save-server hosts at host (by default the
// closed port program_spawn fills in anyway).
inline std::string program_loopback_prefs(const std::string &host = program_closed_host())
{
    return "{\"server_host\": \"" + host + "\", \"static_host\": \"" + host + "\"}";
}

struct program_session {
    xvfb_display x;
    std::string dir;
    std::string window;
    pid_t pid = -1;

    // Starts Xvfb and the program with this autorun script and these
    // preferences; 1 when its window showed up.
    int start(const std::string &autorun, const std::string &prefs = program_loopback_prefs())
    {
        if (access(program_path(), X_OK) != 0 || !x.start("1024x768x24"))
            return 0;
        dir = program_make_dir("grovix_play_");
        if (dir.empty())
            return 0;
        write_file("autorun.lua", autorun);
        write_file("grovix.pref", prefs);
        pid = program_spawn(dir, {}, {});
        if (pid < 0)
            return 0;
        window = program_find_window(x);
        if (window.empty())
            return 0;
        wait_frames(30);
        return 1;
    }

    void stop()
    {
        program_kill(&pid);
        x.stop();
        if (!dir.empty()) {
            if (!program_remove_dir(dir))
                fprintf(stderr, "could not remove %s\n", dir.c_str());
            dir.clear();
        }
    }

    ~program_session() { stop(); }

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

    std::string read_file(const std::string &name) { return program_read_file(dir + "/" + name); }

    void write_file(const std::string &name, const std::string &text)
    {
        program_write_file(dir + "/" + name, text);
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
        std::string rgb = program_output("DISPLAY=" + x.name() + " import -window " + window +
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
