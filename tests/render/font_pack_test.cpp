// The font packer refuses art with a wrong width, row count or pixel.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Feeds the font packer script the real font art and then copies with one glyph damaged, and
// judges it by its exit status. The art is read once as text, with_glyph() cuts out and rewrites a
// single glyph block, and pack() runs the script on the result in a temporary directory of its
// own. The intact art goes first: its success shows that the script and the directory work, which
// gives the later failures their meaning.
std::string read_all(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the packer on `art`; returns its exit status.
int pack(const std::string &art)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it
    // created.
    char dir[] = "/tmp/grovix_font_XXXXXX";
    if (!mkdtemp(dir))
        return -1;
    // The out directory is not created here, so a successful run has to create it as well as the
    // file.
    std::string in = std::string(dir) + "/font.txt", out = std::string(dir) + "/out/font_data.cpp";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the script reads it.
    std::ofstream(in) << art;
    std::string cmd = "python3 " GROVIX_SOURCE_DIR "/tools/font_pack.py " + in + " " + out +
                      " 2>/dev/null";
    int status = system(cmd.c_str());
    // system() returns a wait status, not an exit code; a shell that could not be started or did
    // not exit normally becomes -1.
    int ok = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Exit status 0 without a readable output file counts as a failure, reported as -2.
    if (ok == 0 && access(out.c_str(), R_OK) != 0)
        ok = -2;
    std::string rm = std::string("rm -rf ") + dir;
    if (system(rm.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << dir;
    return ok;
}

// The art with the glyph block of `header` rewritten by `edit`.
template <typename Edit>
std::string with_glyph(std::string art, const std::string &header, Edit edit)
{
    size_t at = art.find(header);
    EXPECT_NE(at, std::string::npos) << header;
    // The rows begin after the header line, and ten newlines further on the block ends. The edit
    // gets the header and the rows as separate strings.
    size_t body = art.find('\n', at) + 1;
    size_t end = body;
    for (int row = 0; row < 10; row++)
        end = art.find('\n', end) + 1;
    std::string rows = art.substr(body, end - body);
    std::string head = art.substr(at, body - at);
    edit(head, rows);
    // The offsets refer to the unchanged art, so the edit may lengthen, shorten or empty its
    // strings without disturbing the neighbouring glyphs.
    return art.substr(0, at) + head + rows + art.substr(end);
}

TEST(FontPack, AcceptsTheFontAndRefusesBrokenGlyphs)
{
    const std::string art = read_all(GROVIX_SOURCE_DIR "/render/font.txt");
    ASSERT_FALSE(art.empty());
    EXPECT_EQ(pack(art), 0);

    const std::string a = "code 65 width 6";
    // Each entry breaks one rule of the glyph for code 65. Erasing 7 characters removes one row,
    // six pixels and the newline.
    struct { const char *what; std::string art; } broken[] = {
        {"header width differs from the rows",
         with_glyph(art, a, [](std::string &h, std::string &) { h.replace(h.find("width 6") + 6, 1, "7"); })},
        {"width differs from the binding width",
         with_glyph(art, a, [](std::string &h, std::string &r) {
             // The header and all rows grow to 7 together, so they agree with each other and only
             // the fixed binding width is violated.
             h.replace(h.find("width 6") + 6, 1, "7");
             std::string out;
             std::stringstream ss(r);
             std::string line;
             while (std::getline(ss, line))
                 out += line + ".\n";
             r = out;
         })},
        {"a row too short",
         with_glyph(art, a, [](std::string &, std::string &r) { r.erase(r.find('\n') - 1, 1); })},
        {"nine rows", with_glyph(art, a, [](std::string &, std::string &r) { r.erase(0, 7); })},
        {"eleven rows", with_glyph(art, a, [](std::string &, std::string &r) { r += "......\n"; })},
        {"an unknown pixel",
         with_glyph(art, a, [](std::string &, std::string &r) { r[r.find('#')] = 'x'; })},
        {"a missing glyph", with_glyph(art, a, [](std::string &h, std::string &r) { h = r = ""; })},
        {"a glyph given twice",
         with_glyph(art, a, [](std::string &h, std::string &r) { r += "\n" + h + r; })},
    };
    for (auto &b : broken)
        EXPECT_NE(pack(b.art), 0) << b.what;
}

} // namespace
