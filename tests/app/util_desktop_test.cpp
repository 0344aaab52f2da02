// Desktop integration with fake xdg tools on PATH that log their arguments
// and keep a copy of every file handed to them; the desktop entry's Exec
// quoting read back as the Desktop Entry rules read it; and Ctrl+i in the
// real program started from a path with a blank and a percent sign.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../program_session.h"
#include "app/util_desktop.h"

namespace {

const char *const tool_names[] = {"xdg-mime", "xdg-desktop-menu", "xdg-icon-resource"};

// A fake tool: one log line of its name and [arguments], a copy
// "got-<name>" of each file argument, and exit status 3 while a file
// "fail-<tool>" exists beside it.
std::string fake_tool(const char *name)
{
    // The script sets its own PATH because the tests leave only the fakes on it, and dirname, cp
    // and basename would not be found. It logs before it checks for the "fail-" file, so a failing
    // call still appears in calls.log. The copies are needed because the installer deletes its
    // files before it returns.
    return std::string("#!/bin/sh\n"
                       "PATH=/usr/bin:/bin\n"
                       "here=$(dirname \"$0\")\n"
                       "line='") +
           name +
           "'\n"
           "for a in \"$@\"; do line=\"$line [$a]\"; done\n"
           "echo \"$line\" >> \"$here/calls.log\"\n"
           "for a in \"$@\"; do [ -f \"$a\" ] && cp \"$a\" \"$here/got-$(basename \"$a\")\"; done\n"
           "[ -e \"$here/fail-" +
           name + "\" ] && exit 3\nexit 0\n";
}

// The arguments of an Exec value: string escapes first, then the quoting of
// arguments, then %% as a literal percent sign.
std::vector<std::string> exec_arguments(const std::string &value)
{
    // The first layer undoes the escapes every string value has. A backslash in a path passes
    // through both layers: four in the file become two here and one after the quoting below.
    std::string s;
    for (size_t k = 0; k < value.size(); k++) {
        char c = value[k];
        if (c == '\\' && k + 1 < value.size()) {
            char e = value[++k];
            s += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
            // An unknown escape fails the test but its character is kept, so parsing goes on and
            // the later checks can show more.
            if (e != 's' && e != 'n' && e != 't' && e != 'r' && e != '\\')
                ADD_FAILURE() << "invalid string escape \\" << e;
            continue;
        }
        s += c;
    }
    std::vector<std::string> args;
    std::string cur;
    // have is separate from cur being empty, so that a quoted empty argument still counts as one.
    bool quoted = false, have = false;
    for (size_t k = 0; k < s.size(); k++) {
        char c = s[k];
        if (quoted) {
            // Inside quotes a backslash escapes only a double quote, a backquote, a dollar sign or
            // another backslash; before anything else it stands for itself.
            if (c == '\\' && k + 1 < s.size() && strchr("\"`$\\", s[k + 1]))
                cur += s[++k];
            else if (c == '"')
                quoted = false;
            else
                cur += c;
        } else if (c == ' ') {
            // have is false after a separator, so several blanks in a row add no empty arguments.
            if (have)
                args.push_back(cur);
            cur.clear();
            have = false;
        } else if (c == '"') {
            // A quote does not end the current argument, so quoted text directly after plain text
            // joins it.
            quoted = have = true;
        } else {
            EXPECT_TRUE(strchr("\"'\\><~|&;$*?#()`\t\n", c) == nullptr)
                << "reserved character '" << c << "' outside quotes";
            cur += c;
            have = true;
        }
    }
    EXPECT_FALSE(quoted) << "unclosed quote";
    if (have)
        args.push_back(cur);
    // Percent signs come last, when the arguments are already split. "100%%" becomes "100%", while
    // the field code %f has no second percent sign and stays as it is.
    for (std::string &a : args) {
        std::string out;
        for (size_t k = 0; k < a.size(); k++) {
            if (a[k] == '%' && k + 1 < a.size() && a[k + 1] == '%')
                k++;
            out += a[k];
        }
        a = out;
    }
    return args;
}

// The Exec value of a desktop entry text.
std::string exec_value(const std::string &entry)
{
    // The leading newline ties the key to the start of a line; the 6 added below skips that
    // newline and "Exec=".
    size_t at = entry.find("\nExec=");
    if (at == std::string::npos)
        return "";
    at += 6;
    // With no newline after the value, the length becomes huge and substr cuts it at the end of
    // the text.
    return entry.substr(at, entry.find('\n', at) - at);
}

const char expected_xml[] =
    "<?xml version=\"1.0\"?>\n"
    "\t<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "\t<mime-type type=\"application/vnd.grovix.save\">\n"
    "\t\t<comment>Grovix save</comment>\n"
    "\t\t<glob pattern=\"*.cgs\"/>\n"
    "\t\t<glob pattern=\"*.stm\"/>\n"
    "\t</mime-type>\n"
    "</mime-info>\n";

// The text stops right after "Exec=", so a test appends the value and a newline to get the whole
// entry.
const char entry_head[] = "[Desktop Entry]\nType=Application\nName=Grovix\nComment=Physics sandbox game\n"
                          "MimeType=application/vnd.grovix.save;\nNoDisplay=true\nExec=";

TEST(DesktopEntry, ExecQuotingKeepsThePathOneArgument)
{
    // Rows with an exec text fix the exact spelling. In the third, each quote gets a backslash
    // from the argument quoting, and the string layer then doubles that backslash.
    struct row {
        const char *path;
        const char *exec; // NULL: only read back
    } rows[] = {
        {"/usr/games/grovix", "\"/usr/games/grovix\" open %f"},
        {"/home/a b/100%/grovix", "\"/home/a b/100%%/grovix\" open %f"},
        {"/x/\"q\"/g", "\"/x/\\\\\"q\\\\\"/g\" open %f"},
        {"/x/back\\slash", "\"/x/back\\\\\\\\slash\" open %f"},
        {"/x/$HOME/`id`/%f", NULL},
        {"/x/it's; rm -rf ~ & (echo) | cat > y", NULL},
        {"/x/tab\there/new\nline", NULL},
    };
    for (const row &r : rows) {
        char *entry = util_build_desktop_entry(r.path);
        ASSERT_NE(entry, nullptr) << r.path;
        // The entry is copied and its heap block freed at once, so a failing check further down
        // does not leak it.
        std::string text = entry;
        free(entry);
        EXPECT_EQ(text.rfind(entry_head, 0), 0u);
        std::string exec = exec_value(text);
        EXPECT_EQ(text, std::string(entry_head) + exec + "\n") << "Exec is the last line";
        if (r.exec) {
            EXPECT_EQ(exec, r.exec);
        }
        // The value must read back as exactly three arguments whatever the path holds: blanks,
        // quotes, shell characters, even a "%f" of its own.
        std::vector<std::string> args = exec_arguments(exec);
        ASSERT_EQ(args.size(), 3u) << exec;
        EXPECT_EQ(args[0], r.path);
        EXPECT_EQ(args[1], "open");
        EXPECT_EQ(args[2], "%f");
    }
    // Tab and newline have string escapes and are accepted above; the bell character has none, so
    // the builder returns null.
    EXPECT_EQ(util_build_desktop_entry("/x/bell\a"), nullptr) << "a control character cannot be written";
}

TEST(DesktopEntry, IconsArePngPicturesOfTheirSize)
{
    size_t n = 0;
    // 24 is not a side the builder offers, so it returns null instead of scaling.
    EXPECT_EQ(util_build_save_icon(24, &n), nullptr);
    std::string dir = program_make_dir("grovix_icon_");
    ASSERT_FALSE(dir.empty());
    for (int side : {16, 32}) {
        uint8_t *png = util_build_save_icon(side, &n);
        ASSERT_NE(png, nullptr);
        std::string path = dir + "/icon.png";
        // The byte count goes along because PNG data contains null bytes.
        ASSERT_EQ(program_write_file(path, std::string((const char *)png, n)), 1);
        free(png);
        // Read with Python's own zlib and CRC: chunk CRCs, the header and
        // the inflated rows.
        std::string out = program_output(
            "python3 -c \"import sys,struct,zlib\n"
            "d=open(sys.argv[1],'rb').read()\n"
            "assert d[:8]==b'\\x89PNG\\r\\n\\x1a\\n'\n"
            "p=8;idat=b'';types=[]\n"
            "while p<len(d):\n"
            "  n,=struct.unpack('>I',d[p:p+4]);t=d[p+4:p+8];c=d[p+8:p+8+n]\n"
            "  assert struct.unpack('>I',d[p+8+n:p+12+n])[0]==zlib.crc32(t+c)\n"
            "  types.append(t.decode());p+=12+n\n"
            "  if t==b'IHDR': w,h,bd,ct,cm,fm,im=struct.unpack('>IIBBBBB',c)\n"
            "  if t==b'IDAT': idat+=c\n"
            "raw=zlib.decompress(idat)\n"
            "rows=[raw[y*(1+4*w):(y+1)*(1+4*w)] for y in range(h)]\n"
            "opaque=sum(1 for r in rows for x in range(w) if r[1+4*x+3]==255)\n"
            "print(w,h,bd,ct,im,len(raw),all(r[0]==0 for r in rows),opaque,' '.join(types))\" " +
            path + " 2>&1");
        int area = side * side;
        // These are the fields the script prints first: width, height, 8 bits per channel, colour
        // type 6 (RGBA) and no interlacing. Then comes the unpacked size, one filter byte and four
        // bytes per pixel in each row: 16 * 65 = 1040 for side 16, 32 * 129 = 4128 for side 32.
        // True means that every row has filter 0.
        std::string want = std::to_string(side) + " " + std::to_string(side) + " 8 6 0 " +
                           std::to_string(side * (1 + 4 * side)) + " True ";
        EXPECT_EQ(out.rfind(want, 0), 0u) << out;
        // The count of opaque pixels follows the compared fields, and atoi stops at the blank
        // before the chunk names.
        int opaque = atoi(out.c_str() + want.size());
        // For side 16 this asks for more than 128 opaque pixels, and the next check for fewer than
        // 256.
        EXPECT_GT(opaque, area / 2) << "a page covers most of the icon: " << out;
        EXPECT_LT(opaque, area) << "with transparent margins: " << out;
        EXPECT_NE(out.find(" IHDR IDAT IEND"), std::string::npos) << out;
    }
    program_remove_dir(dir);
}

// The installer runs with only the fakes on PATH, a temporary directory of its own and an empty
// working directory. A file left behind or written to the wrong place therefore shows up in a
// listing of tmp or work.
struct DesktopInstall : testing::Test {
    std::string root, tools, tmp, work;
    char old_dir[4096];
    saved_env path, tmpdir;
    void SetUp() override
    {
        root = program_make_dir("grovix_desktop_");
        ASSERT_FALSE(root.empty());
        tools = root + "/tools";
        tmp = root + "/tmp";
        work = root + "/work";
        ASSERT_EQ(mkdir(tools.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
        for (const char *name : tool_names) {
            std::string p = tools + "/" + name;
            ASSERT_EQ(program_write_file(p, fake_tool(name)), 1);
            ASSERT_EQ(chmod(p.c_str(), 0755), 0);
        }
        // Both variables are saved before they are changed; restoring them in TearDown keeps the
        // fakes away from later tests.
        path.save("PATH");
        tmpdir.save("TMPDIR");
        // PATH is replaced, not extended, so a tool that a test renames is really missing and no
        // installed xdg tool can step in.
        setenv("PATH", tools.c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        ASSERT_NE(getcwd(old_dir, sizeof(old_dir)), nullptr);
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    void TearDown() override
    {
        // The working directory lies inside root, so it is left before root is deleted.
        EXPECT_EQ(chdir(old_dir), 0);
        path.restore();
        tmpdir.restore();
        program_remove_dir(root);
    }
    std::string log() { return program_read_file(tools + "/calls.log"); }
    // Entries of a directory, "" when empty.
    std::string listing(const std::string &dir)
    {
        // ls is named by its full path because PATH may hold only the fakes. -A also shows hidden
        // files but leaves out "." and "..".
        return program_output("/bin/ls -A '" + dir + "'");
    }
    // The private directory the tools were given, from the first log line.
    std::string handed_dir()
    {
        // The first line reads "xdg-mime [install] [DIR/grovix-save.xml]". a finds the bracket
        // before install, c the one before DIR, and b the end of DIR.
        std::string l = log();
        size_t a = l.find('['), b = l.find("/grovix-save.xml]");
        if (a == std::string::npos || b == std::string::npos)
            return "";
        size_t c = l.find('[', a + 1);
        return l.substr(c + 1, b - c - 1);
    }
};

TEST_F(DesktopInstall, RunsTheToolsInOrderOnPrivateFiles)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(util_install_desktop_integration(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string d = handed_dir();
    ASSERT_EQ(d.rfind(tmp + "/grovix-desktop-", 0), 0u) << log();
    // The order matters. Both icons are installed with --noupdate and one forceupdate then
    // refreshes the icon cache for them together. The default is set last because it names the
    // desktop entry, which must be installed by then.
    std::string want = "xdg-mime [install] [" + d + "/grovix-save.xml]\n" +
                       "xdg-desktop-menu [install] [" + d + "/grovix-gvx.desktop]\n" +
                       "xdg-icon-resource [install] [--noupdate] [--context] [mimetypes] [--size] [32] [" +
                       d + "/grovix-save-32.png] [application-vnd.grovix.save]\n" +
                       "xdg-icon-resource [install] [--noupdate] [--context] [mimetypes] [--size] [16] [" +
                       d + "/grovix-save-16.png] [application-vnd.grovix.save]\n" +
                       "xdg-icon-resource [forceupdate]\n" +
                       "xdg-mime [default] [grovix-gvx.desktop] [application/vnd.grovix.save]\n";
    EXPECT_EQ(log(), want);
    EXPECT_EQ(listing(tmp), "") << "the private directory is removed";
    EXPECT_EQ(listing(work), "") << "nothing is written into the working directory";

    EXPECT_EQ(program_read_file(tools + "/got-grovix-save.xml"), expected_xml);
    char self[4096];
    // readlink adds no closing null, so one byte is held back for it. The entry has to name the
    // running executable, which here is the test program itself.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    std::string entry = program_read_file(tools + "/got-grovix-gvx.desktop");
    EXPECT_EQ(entry, std::string(entry_head) + "\"" + self + "\" open %f\n");
    // A PNG file starts with a byte that is not text, so the letters are at offsets 1 to 3.
    EXPECT_EQ(program_read_file(tools + "/got-grovix-save-32.png").substr(1, 3), "PNG");
    EXPECT_EQ(program_read_file(tools + "/got-grovix-save-16.png").substr(1, 3), "PNG");
}

TEST_F(DesktopInstall, FailingOrMissingToolsAreReported)
{
    // A tool either exits with 3 or is missing. The last row looks for the second xdg-mime call,
    // which shows that the installer goes on after the first one fails and reports later failures
    // as well.
    struct row {
        const char *fail;    // tool that exits 3
        const char *missing; // tool not on PATH
        const char *named;   // in the report
    } rows[] = {
        {"xdg-icon-resource", NULL, "xdg-icon-resource install --noupdate --context mimetypes --size 32"},
        {"xdg-mime", NULL, "xdg-mime install"},
        {NULL, "xdg-desktop-menu", "xdg-desktop-menu install"},
        {NULL, "xdg-mime", "xdg-mime default grovix-gvx.desktop application/vnd.grovix.save: "},
    };
    for (const row &r : rows) {
        // The log is removed so that each row sees only its own calls; in the first row there is
        // none yet.
        unlink((tools + "/calls.log").c_str());
        std::string marker = r.fail ? tools + "/fail-" + r.fail : "";
        std::string gone = r.missing ? tools + "/" + r.missing : "";
        if (r.fail) {
            ASSERT_EQ(program_write_file(marker, ""), 1);
        }
        if (r.missing) {
            // Renaming keeps the fake script, so the end of the row can put it back for the next
            // one.
            ASSERT_EQ(rename(gone.c_str(), (gone + ".off").c_str()), 0);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(util_install_desktop_integration(), 0) << r.named;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(r.named), std::string::npos) << err;
        // Only a tool that ran has an exit status, so missing tools are not checked for one.
        if (r.fail) {
            EXPECT_NE(err.find("exit status 3"), std::string::npos) << err;
        }
        // The other tools still ran: what can be registered is.
        EXPECT_NE(log().find("xdg-icon-resource [forceupdate]"), std::string::npos) << log();
        // The private directory must be removed after a failure just as after a success.
        EXPECT_EQ(listing(tmp), "");
        EXPECT_EQ(listing(work), "");
        if (r.fail)
            unlink(marker.c_str());
        if (r.missing) {
            ASSERT_EQ(rename((gone + ".off").c_str(), gone.c_str()), 0);
        }
    }
}

TEST_F(DesktopInstall, NoPlaceForTheFilesRunsNoTool)
{
    // A file in place of the directory: refused even to root.
    std::string file = root + "/not-a-directory";
    ASSERT_EQ(program_write_file(file, "x"), 1);
    setenv("TMPDIR", file.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(util_install_desktop_integration(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("temporary directory"), std::string::npos);
    // The fakes log every call, so an empty log means that no tool was started.
    EXPECT_EQ(log(), "");
    EXPECT_EQ(listing(work), "");
}

// Ctrl+i in the real program, confirmed with Enter; the success box is
// closed with Enter too. The program is copied to a path whose blank and
// percent sign must reach the entry's Exec line unchanged.
TEST_F(DesktopInstall, CtrlIInTheProgramInstallsItsOwnPath)
{
    ASSERT_EQ(access(program_path(), X_OK), 0) << program_path() << " is not built";
    std::string place = root + "/my games 100%";
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    std::string copy = place + "/grovix";
    // A real copy is needed: through a symbolic link, /proc/self/exe would name the original file
    // and the odd path would not be tested.
    ASSERT_EQ(program_write_file(copy, program_read_file(program_path())), 1);
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);

    // Xvfb and xdotool come from the real PATH; only the program sees the fakes.
    path.restore();
    xvfb_display x;
    ASSERT_EQ(x.start("1024x768x24"), 1);
    program_point_hosts_at_loopback(work);
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves with _exit so that it does not run the test program's exit handlers or
        // flush its copied output buffers.
        if (chdir(work.c_str()) != 0)
            _exit(126);
        // This is set after the fork, so it changes only the child, and the parent still finds
        // xdotool.
        setenv("PATH", tools.c_str(), 1);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(copy.c_str(), copy.c_str(), (char *)NULL);
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string window = program_find_window(x);
    // From here to the end of the program's run the checks are EXPECT, not ASSERT: an early return
    // would leave the program and Xvfb running.
    EXPECT_FALSE(window.empty());
    xvfb_display::sleep_ms(500);
    // Ctrl is held across frames, as a player's finger holds it.
    std::string xdo = "DISPLAY=" + x.name() + " xdotool ";
    EXPECT_EQ(system((xdo + "mousemove 300 200 keydown ctrl >/dev/null 2>&1").c_str()), 0);
    xvfb_display::sleep_ms(100);
    EXPECT_EQ(system((xdo + "key i >/dev/null 2>&1").c_str()), 0);
    xvfb_display::sleep_ms(100);
    EXPECT_EQ(system((xdo + "keyup ctrl >/dev/null 2>&1").c_str()), 0);
    xvfb_display::sleep_ms(500);
    EXPECT_EQ(system((xdo + "key Return >/dev/null 2>&1").c_str()), 0);
    // Setting the default is the last tool call, so once it is logged the others are done. The
    // loop waits at most 100 * 100 ms, about ten seconds, and the checks below report it if the
    // line never came.
    for (int k = 0; k < 100 && log().find("[default]") == std::string::npos; k++)
        xvfb_display::sleep_ms(100);
    xvfb_display::sleep_ms(300);
    EXPECT_EQ(system((xdo + "key Return >/dev/null 2>&1").c_str()), 0);
    xvfb_display::sleep_ms(300);
    // SIGTERM has to lead to an ordinary exit with status 0, not to death by the signal.
    kill(pid, SIGTERM);
    EXPECT_EQ(program_wait_exit(&pid, 20), 0);
    program_kill(&pid);
    x.stop();

    std::string entry = program_read_file(tools + "/got-grovix-gvx.desktop");
    std::vector<std::string> args = exec_arguments(exec_value(entry));
    ASSERT_EQ(args.size(), 3u) << entry;
    // Reading the value back proves that the path survives; the next check also fixes its
    // spelling, with the blank unchanged inside the quotes and the percent sign doubled.
    EXPECT_EQ(args[0], copy);
    EXPECT_EQ(exec_value(entry), "\"" + root + "/my games 100%%/grovix\" open %f");
    EXPECT_NE(log().find("xdg-mime [default] [grovix-gvx.desktop]"), std::string::npos) << log();
    EXPECT_EQ(listing(tmp), "");
}

} // namespace
