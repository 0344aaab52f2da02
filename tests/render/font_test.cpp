// Bitmap font: binding widths, glyph storage bounds, drawing and layout.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "render/font.h"
#include "render/font_data.h"
#include "render/frame_buffer.h"

namespace {

// The advance of every code 0..230.
int expected_width(int c)
{
    // Inclusive code ranges that follow one another without a gap from 0x80 to 0xE6, which is 230.
    static const struct { int lo, hi, w; } runs[] = {
        {0x80, 0x80, 8}, {0x81, 0x82, 12}, {0x83, 0x83, 10}, {0x84, 0x84, 12}, {0x85, 0x8B, 10},
        {0x8C, 0x8C, 12}, {0x8D, 0x8D, 6}, {0x8E, 0x91, 10}, {0x92, 0x92, 8}, {0x93, 0x94, 11},
        {0x95, 0x96, 12}, {0x97, 0xA1, 9}, {0xA2, 0xA2, 10}, {0xA3, 0xA4, 11}, {0xA5, 0xA5, 8},
        {0xA6, 0xA9, 10}, {0xAA, 0xAA, 9}, {0xAB, 0xAB, 4}, {0xAC, 0xAD, 3}, {0xAE, 0xB8, 5},
        {0xB9, 0xB9, 4}, {0xBA, 0xBB, 3}, {0xBC, 0xBC, 5}, {0xBD, 0xBE, 6}, {0xBF, 0xCE, 10},
        {0xCF, 0xCF, 9}, {0xD0, 0xD7, 10}, {0xD8, 0xD8, 5}, {0xD9, 0xD9, 8}, {0xDA, 0xDA, 9},
        {0xDB, 0xDF, 10}, {0xE0, 0xE0, 11}, {0xE1, 0xE4, 10}, {0xE5, 0xE5, 12}, {0xE6, 0xE6, 10},
    };
    // One byte per code starting at 33, the byte value being the advance itself: 'A' is code 65,
    // index 32, with advance 6.
    static const char *printable =
        // ! " # $ % & ' ( ) * + , - . / 0 1 2 3 4 5 6 7 8 9 : ; < = > ? @
        "\x03\x05\x06\x06\x07\x06\x03\x04\x04\x06\x06\x04\x05\x03\x06\x06\x05\x06\x06\x06\x06"
        "\x06\x06\x06\x06\x03\x04\x06\x06\x06\x06\x08"
        // A .. Z
        "\x06\x06\x06\x06\x06\x06\x06\x06\x04\x06\x07\x06\x08\x07\x07\x06\x06\x06\x06\x06\x07"
        "\x06\x08\x07\x06\x07"
        // [ \ ] ^ _ `
        "\x04\x05\x04\x04\x06\x03"
        // a .. z
        "\x05\x05\x05\x05\x05\x04\x05\x05\x04\x04\x05\x04\x06\x05\x05\x05\x05\x04\x05\x04\x05"
        "\x05\x06\x05\x05\x05"
        // { | } ~ and 127
        "\x04\x02\x04\x06\x04";
    // The space and the control codes below it share one advance, so even a newline has a width of
    // 5 when asked for directly.
    if (c <= 32)
        return 5;
    if (c <= 127)
        return printable[c - 33];
    for (auto &r : runs)
        if (c >= r.lo && c <= r.hi)
            return r.w;
    // Reached for codes above 230, which have no entry here; -1 cannot be mistaken for an advance.
    return -1;
}

struct FontTest : testing::Test {
    // Declared before buf, whose initialiser takes its address. The vector must keep its storage
    // for buf to stay valid, which is why clear() fills in place.
    std::vector<uint32_t> pic = std::vector<uint32_t>(screen_words, 0);
    uint32_t *buf = pic.data();
    void clear() { std::fill(pic.begin(), pic.end(), 0); }
    // Ink is any pixel that is not black, so the count is meaningful only on a cleared picture and
    // with a text colour that is not black.
    int ink_count() const
    {
        int n = 0;
        for (uint32_t p : pic)
            n += p != 0;
        return n;
    }
    // Leftmost and rightmost inked column, -1 when none.
    void ink_columns(int *lo, int *hi) const
    {
        *lo = *hi = -1;
        // Visits rows one after another, so the leftmost ink may turn up late and both bounds have
        // to be compared for each inked pixel.
        for (int i = 0; i < screen_words; i++) {
            if (!pic[i])
                continue;
            int x = i % screen_width;
            if (*lo < 0 || x < *lo)
                *lo = x;
            if (x > *hi)
                *hi = x;
        }
    }
};

TEST_F(FontTest, EveryBindingWidth)
{
    for (int c = 0; c <= 230; c++)
        EXPECT_EQ(gfx_glyph_width(c), expected_width(c)) << "code " << c;
}

TEST_F(FontTest, EveryCodeReadsInsideTheGlyphData)
{
    for (int c = 0; c < 256; c++) {
        int off = font_offsets[c];
        ASSERT_GE(off, 0) << c;
        ASSERT_LT(off, font_glyphs_size) << c;
        // A glyph's first byte is its width; the pixels of its ten rows follow, packed four to a
        // byte and rounded up. Width 6 takes (60 + 3) / 4 = 15 bytes after the width byte, and the
        // last of them must still lie inside the array.
        int w = font_glyphs[off];
        EXPECT_GE(w, 1) << c;
        EXPECT_LE(off + 1 + (10 * w + 3) / 4, font_glyphs_size) << c;
    }
    for (int c = 231; c < 256; c++)
        EXPECT_EQ(gfx_glyph_width(c), 6) << c;
    // The blank codes really are blank; the unused codes show their placeholder.
    char text[2] = {0, 0};
    // Starts at 1 because 0 ends a string. The newline and the escape byte steer the layout and
    // are skipped.
    for (int c = 1; c < 256; c++) {
        if (c == '\n' || c == colour_escape)
            continue;
        clear();
        // Where char is signed, codes from 128 up become negative here, so the drawing has to read
        // them back as unsigned to find the right glyph.
        text[0] = (char)c;
        EXPECT_EQ(gfx_draw_text(buf, 100, 100, text, 255, 255, 255, 255), 100 + gfx_glyph_width(c));
        if (c <= 32)
            EXPECT_EQ(ink_count(), 0) << c;
        else
            EXPECT_GT(ink_count(), 0) << c;
    }
}

TEST_F(FontTest, CoverageLevelsGiveQuarterAlphas)
{
    // Row 1 of "0" starts with a light pixel, then full ones.
    gfx_draw_text(buf, 0, 0, "0", 255, 255, 255, 255);
    // White at the lightest level gives 0x54 = 84 per channel on black, while a fully covered
    // pixel keeps 255.
    EXPECT_EQ(pic[1 * screen_width + 0], 0x545454u);
    EXPECT_EQ(pic[1 * screen_width + 1], 0xFFFFFFu);
    clear();
    // Zero alpha must leave even fully covered pixels untouched.
    gfx_draw_text(buf, 0, 0, "0", 255, 255, 255, 0);
    EXPECT_EQ(ink_count(), 0);
}

TEST_F(FontTest, MeasuringIgnoresEscapesAndLines)
{
    // The width is the sum of advances less the blank last column: "AB" is 6 + 6 - 1 = 11, and an
    // empty text is -1. Escape pairs add nothing, even with an unknown letter, and neither does a
    // newline.
    struct { const char *text; int width; } cases[] = {
        {"A", 5}, {"AB", 11}, {"", -1}, {"\bgA", 5}, {"A\nB", 11}, {"\bg", -1}, {"A\b", 5},
        {"\bzA", 5}, {"|", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(gfx_measure_text(c.text), c.width) << c.text;

    // The count is in bytes, escape bytes included, so two bytes of "\bgAB" cover no glyph and
    // give -1. A count past the end stops at the end. Unlike above, the newline adds its advance:
    // 6 + 5 - 1 = 10.
    struct { const char *text; int n, width; } prefixes[] = {
        {"AB", 1, 5}, {"AB", 2, 11}, {"AB", 9, 11}, {"AB", 0, -1}, {"", 3, -1},
        {"\bgAB", 2, -1}, {"\bgAB", 3, 5}, {"A\nB", 2, 10},
    };
    for (auto &c : prefixes)
        EXPECT_EQ(gfx_measure_text_prefix(c.text, c.n), c.width) << c.text << " " << c.n;

    // A glyph may overhang by two pixels: two A's advance 12 and fit from width 10 on, one fits
    // from width 4. The result counts bytes, so an escape pair before one fitting glyph gives 3.
    struct { const char *text; int width, count; } fits[] = {
        {"AAAA", 0, 0}, {"AAAA", 3, 0}, {"AAAA", 4, 1}, {"AAAA", 9, 1}, {"AAAA", 10, 2},
        {"\bgAA", 4, 3}, {"AAAA", 1000, 4},
    };
    for (auto &c : fits)
        EXPECT_EQ(gfx_count_fitting_chars(c.text, c.width), c.count) << c.text << " " << c.width;
}

TEST_F(FontTest, TextLinesAndEscapes)
{
    // The result is the pen position on the last line: 10 plus the 5 of "b". The second line
    // starts again at x = 10, twelve pixels lower.
    EXPECT_EQ(gfx_draw_text(buf, 10, 20, "a\nb", 255, 255, 255, 255), 15);
    std::vector<uint32_t> expect(screen_words, 0);
    gfx_draw_text(expect.data(), 10, 20, "a", 255, 255, 255, 255);
    gfx_draw_text(expect.data(), 10, 32, "b", 255, 255, 255, 255);
    EXPECT_EQ(pic, expect);

    // An unknown escape letter draws nothing and keeps the colour.
    clear();
    expect.assign(screen_words, 0);
    // The pair moves the pen by nothing, so only the 6 of "A" is returned.
    EXPECT_EQ(gfx_draw_text(buf, 0, 0, "\bzA", 10, 20, 30, 255), 6);
    gfx_draw_text(expect.data(), 0, 0, "A", 10, 20, 30, 255);
    EXPECT_EQ(pic, expect);

    clear();
    // The passed colour is white, so ink without green and blue shows that the escape replaced it.
    gfx_draw_text(buf, 0, 0, "\brA", 255, 255, 255, 255);
    for (uint32_t p : pic)
        EXPECT_TRUE(p == 0 || (p & 0x00FFFF) == 0) << std::hex << p;

    // A trailing escape ends the text without reading past it.
    std::vector<char> tail = {'A', colour_escape, 0};
    EXPECT_EQ(gfx_draw_text(buf, 0, 0, tail.data(), 255, 255, 255, 255), 6);
    EXPECT_EQ(gfx_measure_wrapped_text(tail.data(), 100), 12);
}

TEST_F(FontTest, OutlinedAndAddedGlyphs)
{
    EXPECT_EQ(gfx_draw_text_outlined(buf, 40, 40, "", 255, 255, 255, 255, 0, 0, 0, 255), 40);
    // The pen moves as for plain text, 40 + 6 + 4 = 50; the halo does not widen the advance.
    EXPECT_EQ(gfx_draw_text_outlined(buf, 40, 40, "Hi", 255, 255, 255, 255, 0, 0, 255, 255), 50);
    // The halo shows where the text does not: blue left of the H's first column.
    EXPECT_EQ(pic[41 * screen_width + 39], 0x0000FFu);
    EXPECT_EQ(pic[41 * screen_width + 40], 0xFFFFFFu);

    std::fill(pic.begin(), pic.end(), 0xFFFFFF);
    // A blank glyph still combines its whole box of 5 by 10 pixels, which takes white from 255
    // down to 254. The row below the box keeps its white.
    EXPECT_EQ(gfx_add_glyph(buf, 10, 10, ' ', 0, 0, 0, 255), 15);
    for (int y = 10; y < 20; y++)
        for (int x = 10; x < 15; x++)
            EXPECT_EQ(pic[y * screen_width + x], 0xFEFEFEu) << "level 0 is combined too";
    EXPECT_EQ(pic[20 * screen_width + 10], 0xFFFFFFu);
    gfx_add_glyph(buf, 625, 420, 0x88, 255, 0, 0, 255); // clipped at the corner
}

TEST_F(FontTest, HighlightBoxes)
{
    std::fill(pic.begin(), pic.end(), 0xFFFFFF);
    // The boxes reach from two rows above the text to nine below it, rows 8 to 19, and from column
    // 10 to 21 for two advances of 6. The white checks probe the pixels just outside.
    EXPECT_EQ(gfx_highlight_text(buf, 10, 10, "AB"), 22);
    EXPECT_EQ(pic[8 * screen_width + 10], 0x7F7FFEu);
    EXPECT_EQ(pic[19 * screen_width + 20], 0x7F7FFEu);
    EXPECT_EQ(pic[7 * screen_width + 10], 0xFFFFFFu);
    EXPECT_EQ(pic[20 * screen_width + 10], 0xFFFFFFu);
    EXPECT_EQ(pic[10 * screen_width + 22], 0xFFFFFFu);

    // An escape pair takes no box; a newline starts again one line down.
    std::fill(pic.begin(), pic.end(), 0xFFFFFF);
    EXPECT_EQ(gfx_highlight_text(buf, 10, 10, "A\bw\nB"), 10 + gfx_glyph_width('B'));
    // The column right after "A" would be blue if the escape pair had a box of its own.
    EXPECT_EQ(pic[10 * screen_width + 10 + gfx_glyph_width('A')], 0xFFFFFFu);
    // The second line's text starts at row 22, so its box covers rows 20 to 31.
    EXPECT_EQ(pic[31 * screen_width + 10], 0x7F7FFEu);
    EXPECT_EQ(pic[32 * screen_width + 10], 0xFFFFFFu);
}

TEST_F(FontTest, WrappingBreaksLongWordsAndDropsBlanks)
{
    std::string word(50, 'm'); // 300 pixels
    // 300 pixels of word at width 100 need at least three lines of 12.
    EXPECT_GE(gfx_draw_wrapped_text(buf, 0, 0, 100, word.c_str(), 255, 255, 255, 255), 36);
    int lo, hi;
    ink_columns(&lo, &hi);
    EXPECT_LE(hi, 101);

    // With more than a third of the line left, a long word starts right there.
    std::string text = "aa " + word;
    int x, y;
    gfx_locate_wrapped_char(text.c_str(), 3, 100, &x, &y);
    // The located x is one less than the pen: "aa " advances 5 + 5 + 5 = 15, giving 14. At the
    // start of a line it is therefore -1, as in the next case.
    EXPECT_EQ(x, 14);
    EXPECT_EQ(y, 0);
    // With less than a third left, a word that does not fit moves down.
    std::string late = std::string(18, 'a') + " bb";
    gfx_locate_wrapped_char(late.c_str(), 19, 100, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(gfx_measure_wrapped_text(late.c_str(), 100), 24);

    // A blank landing on a break is not drawn: the picture equals the text without it.
    std::string with_blank = std::string(20, 'a') + " " + std::string(5, 'a');
    std::string without = std::string(20, 'a') + std::string(5, 'a');
    clear();
    int h1 = gfx_draw_wrapped_text(buf, 0, 0, 100, with_blank.c_str(), 255, 255, 255, 255);
    std::vector<uint32_t> first = pic;
    clear();
    int h2 = gfx_draw_wrapped_text(buf, 0, 0, 100, without.c_str(), 255, 255, 255, 255);
    EXPECT_EQ(h1, 24);
    EXPECT_EQ(h2, 24);
    EXPECT_EQ(first, pic);
}

// Joins random pieces that stress the layout: wide and narrow glyphs, punctuation, newlines,
// double blanks, and escapes with known and unknown letters. It draws from rand(), so the caller's
// srand() makes a run repeatable.
std::string random_text(int tokens)
{
    static const char *pieces[] = {"a", "M", "i", " ", "W", ".", ",", "!", "?", "\n",
                                   "\bg", "\bz", "1", "0", "@", "|", "mm", "  "};
    std::string s;
    for (int k = 0; k < tokens; k++)
        s += pieces[rand() % (sizeof(pieces) / sizeof(pieces[0]))];
    return s;
}

TEST_F(FontTest, LayoutFunctionsAgree)
{
    srand(5);
    for (int t = 0; t < 300; t++) {
        std::string text = random_text(rand() % 60);
        // Widths from 10 to 159, so some lines hold barely one glyph.
        int width = 10 + rand() % 150;
        clear();
        // Drawing returns the height of the laid-out text. Measuring and the empty selection must
        // arrive at the same height, which ties their line breaks together.
        int drawn = gfx_draw_wrapped_text(buf, 5, 5, width, text.c_str(), 255, 255, 255, 255);
        ASSERT_EQ(gfx_measure_wrapped_text(text.c_str(), width), drawn) << text;
        ASSERT_EQ(gfx_draw_wrapped_text_selection(buf, 5, 5, width, text.c_str(), 0, 0), drawn);
        int lo, hi;
        ink_columns(&lo, &hi);
        if (hi >= 0) {
            // Glyphs start before the width, so nothing reaches past one glyph beyond it.
            EXPECT_LE(hi, 5 + width + 12) << text;
        }
    }
}

TEST_F(FontTest, LocateAndFindInvertEachOther)
{
    srand(9);
    for (int t = 0; t < 200; t++) {
        std::string text = random_text(1 + rand() % 50);
        int width = 20 + rand() % 100;
        int n = (int)text.size();
        // One entry more than there are characters, since the position after the last one can be
        // located too.
        std::vector<std::pair<int, int>> pos(n + 1);
        for (int i = 0; i <= n; i++)
            gfx_locate_wrapped_char(text.c_str(), i, width, &pos[i].first, &pos[i].second);
        for (int i = 0; i <= n; i++) {
            // Several indices can share one position, such as the bytes of an escape pair. Finding
            // yields the first of them, so the expected index steps back over equal predecessors.
            int expect = i;
            while (expect > 0 && pos[expect - 1] == pos[i])
                expect--;
            // The added 1 undoes the offset of the located x, so the point falls on the glyph's
            // first column.
            int found = gfx_find_wrapped_char(text.c_str(), width, pos[i].first + 1, pos[i].second);
            EXPECT_EQ(found, expect) << "text '" << text << "' width " << width << " index " << i;
        }
    }
}

TEST_F(FontTest, SelectionBoxesSitUnderTheirGlyphs)
{
    const char *text = "one two three four five six";
    std::fill(pic.begin(), pic.end(), 0xFFFFFF);
    int n = (int)strlen(text);
    // Selects one character at a time at a width that forces several lines, with a fresh white
    // picture so that the changed pixels belong to that character alone.
    for (int i = 0; i < n; i++) {
        std::fill(pic.begin(), pic.end(), 0xFFFFFF);
        gfx_draw_wrapped_text_selection(buf, 100, 100, 40, text, i, 1);
        int x, y;
        gfx_locate_wrapped_char(text, i, 40, &x, &y);
        int marked = 0;
        for (uint32_t p : pic)
            marked += p != 0xFFFFFF;
        if (!marked)
            continue; // a blank dropped at a break
        EXPECT_EQ(pic[(100 + y - 2) * screen_width + 100 + x + 1], 0x7F7FFEu) << i;
        // One box is 12 rows high and as wide as the glyph's advance, with no pixel changed
        // elsewhere.
        EXPECT_EQ(marked, 12 * gfx_glyph_width(text[i])) << i;
    }
}

TEST_F(FontTest, ClippedTextEndsInDots)
{
    std::vector<uint32_t> whole(screen_words, 0);
    int full = gfx_draw_text(whole.data(), 10, 10, "Hello", 255, 255, 255, 255);
    // Text that fits must match plain drawing in both the return value and the picture, with no
    // dots added.
    EXPECT_EQ(gfx_draw_text_clipped(buf, 10, 10, 100, "Hello", 255, 255, 255, 255), full);
    EXPECT_EQ(pic, whole);

    // All these widths are too small for the sentence, so the dots must appear, and they too have
    // to stay within the limit.
    for (int width = 12; width < 80; width++) {
        clear();
        gfx_draw_text_clipped(buf, 10, 10, width, "The quick brown fox jumps", 255, 255, 255, 255);
        int lo, hi;
        ink_columns(&lo, &hi);
        EXPECT_GE(lo, 10);
        EXPECT_LE(hi, 10 + width) << width;
        // The last three inked columns are the dots on the baseline.
        int dots = 0;
        // Row 17 is the baseline, seven rows below the text's top. The eight columns ending at the
        // last ink must contain exactly three lit pixels, so a letter reaching in there would be
        // noticed.
        for (int x = hi; x > hi - 8; x--)
            dots += pic[17 * screen_width + x] != 0;
        EXPECT_EQ(dots, 3) << width;
    }
}

TEST(FontFit, FitTextToWidth)
{
    char text[] = "Hello world";
    // The text is cut in place, which needs a writable array, and the cut falls where the fitting
    // count puts it.
    util_fit_text_to_width(text, 20);
    EXPECT_EQ(std::string(text), std::string("Hello world").substr(0, gfx_count_fitting_chars("Hello world", 20)));
    EXPECT_LE(gfx_measure_text(text), 20);

    // Bytes outside printable ASCII turn into blanks one for one, so the two bytes of the accented
    // letter become two blanks. The generous width keeps cutting out of this case.
    char esc[] = "\bgAB\tC\xC3\xA9";
    util_fit_text_to_width(esc, 1000);
    EXPECT_STREQ(esc, " gAB C  ") << "escape byte blanked, its letter kept";

    char fits[] = "ok";
    util_fit_text_to_width(fits, 100);
    EXPECT_STREQ(fits, "ok");
}

} // namespace
