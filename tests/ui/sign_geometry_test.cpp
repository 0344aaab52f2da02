// Sign boxes, special texts and link labels.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>

#include "render/font.h"
#include "sim/sim_state.h"
#include "ui/sign_geometry.h"
#include "ui/ui_state.h"

namespace {

// The tests write records straight into the global signs table and ask for the box, kind or label
// that follows from them. The text decides the kind and the width, the width and justification
// decide the left edge, and the anchor's height decides whether the box goes above or below it.
// Resetting the simulation before each test keeps records from leaking between them.
class SignGeometryTest : public testing::Test {
protected:
    void SetUp() override { sim_reset(); }
    // snprintf cuts a long text to the field and terminates it. The index is not checked, so
    // callers must stay inside the table.
    void place(int i, int x, int y, int justification, const char *text)
    {
        signs[i].x = x;
        signs[i].y = y;
        signs[i].justification = justification;
        snprintf(signs[i].text, sizeof(signs[i].text), "%s", text);
    }
    // Reuses slot 0 with a fixed anchor and justification, so only the text can change the result.
    int width_of(const char *text)
    {
        place(0, 100, 100, 0, text);
        int x, y, w, h;
        ui_get_sign_box(0, &x, &y, &w, &h);
        return w;
    }
};

TEST_F(SignGeometryTest, KindsFollowTheBasicExpressions)
{
    // A special text must fill the whole string, so one space before or after it makes it plain.
    // An empty middle part is accepted for s but not for c or t.
    struct {
        const char *text;
        int kind;
    } cases[] = {
        {"{p}", sign_kind_pressure},
        {"{t}", sign_kind_temperature},
        {" {p}", sign_kind_plain},
        {"{p} ", sign_kind_plain},
        {"{c:123|Hi}", sign_kind_link},
        {"{t:0|thread}", sign_kind_link},
        {"{c:|empty id}", sign_kind_plain},  // no id: nothing to open
        {"{t:|empty id}", sign_kind_plain},
        {"{|:5|bar is in the bracket}", sign_kind_link},
        {"{c:12a|Hi}", sign_kind_plain},   // letters among the digits
        {"{x:12|Hi}", sign_kind_plain},
        {"{c:12|Hi", sign_kind_plain},     // no closing brace
        {"{c:12|Hi} ", sign_kind_plain},
        {"{s:|}", sign_kind_link},
        {"{s:sand castle|Search}", sign_kind_link},
        {"{s:no bar}", sign_kind_plain},
        // As extended expressions these would be alternatives and match.
        {"hello}", sign_kind_plain},
        {"{c:1", sign_kind_plain},
        {"", sign_kind_plain},
    };
    for (auto &c : cases)
        EXPECT_EQ(ui_get_sign_kind(c.text), c.kind) << '"' << c.text << '"';
    // Asked again (now remembered), the answers stay the same.
    for (auto &c : cases)
        EXPECT_EQ(ui_get_sign_kind(c.text), c.kind) << '"' << c.text << '"';
}

TEST_F(SignGeometryTest, LabelIsAfterTheFirstBarFromTheFourthCharacter)
{
    struct {
        const char *text, *label;
    } cases[] = {
        {"{c:123|Hi}", "Hi"},
        {"{s:|}", ""},
        {"{|:5|x}", "x"},            // the bar at index 1 is not the separator
        {"{c:12|a}b}", "a"},         // up to the first closing brace
        {"{s:a|b|c}", "b|c"},
    };
    for (auto &c : cases) {
        char out[256];
        ui_get_sign_label(c.text, out, sizeof(out));
        EXPECT_STREQ(out, c.label) << c.text;
    }
    // Three bytes hold two characters and the terminator, so the label is cut to "lo".
    char small[3];
    ui_get_sign_label("{c:1|long label}", small, sizeof(small));
    EXPECT_STREQ(small, "lo");
}

TEST_F(SignGeometryTest, Widths)
{
    // Live readings are measured from a fixed template without the margin of 5, so the box keeps
    // its width as the number changes. A link measures only its label, while a malformed one such
    // as "{c:abc|Hi}" is plain and measures its full text.
    EXPECT_EQ(width_of("{p}"), gfx_measure_text("Pressure: -000.00"));
    EXPECT_EQ(width_of("{t}"), gfx_measure_text("Temp: 0000.00"));
    EXPECT_EQ(width_of(" {p}"), gfx_measure_text(" {p}") + 5);
    EXPECT_EQ(width_of("{c:123|Hi}"), gfx_measure_text("Hi") + 5);
    EXPECT_EQ(width_of("{c:abc|Hi}"), gfx_measure_text("{c:abc|Hi}") + 5);
    EXPECT_EQ(width_of("{s:|}"), 4);
    EXPECT_EQ(width_of("plain"), gfx_measure_text("plain") + 5);
}

TEST_F(SignGeometryTest, PlacementByJustificationAndHeight)
{
    const char *text = "justified";
    // Centring uses integer division, so an odd width rounds down before it is subtracted. Unknown
    // justifications, 7 and -1 here, are placed like 0.
    int w = gfx_measure_text(text) + 5;
    struct {
        int justification, x;
    } cases[] = {{0, 100}, {1, 100 - w / 2}, {2, 100 - w}, {7, 100}, {-1, 100}};
    for (auto &c : cases) {
        place(3, 100, 50, c.justification, text);
        int x, y, bw, h;
        ui_get_sign_box(3, &x, &y, &bw, &h);
        EXPECT_EQ(x, c.x) << c.justification;
        EXPECT_EQ(y, 32);
        EXPECT_EQ(bw, w);
        EXPECT_EQ(h, 14);
    }
}

TEST_F(SignGeometryTest, BoxGoesBelowTheAnchorNearTheTop)
{
    // The switch lies between 18 and 19: an anchor at 19 puts the box 18 higher, at 1, while one
    // at 18 puts it 4 lower, at 22. Negative anchors follow the lower rule, so -30 gives -26.
    struct {
        int y, box_y;
    } cases[] = {{18, 22}, {19, 1}, {0, 4}, {-30, -26}, {383, 365}};
    for (auto &c : cases) {
        place(1, 10, c.y, 0, "x");
        int x, y, w, h;
        ui_get_sign_box(1, &x, &y, &w, &h);
        EXPECT_EQ(y, c.box_y) << c.y;
    }
}

TEST_F(SignGeometryTest, HostileRecordsGiveBoundedBoxes)
{
    // Reading must stop after 255 characters even without a terminator, and the coordinates are
    // clamped before the box is placed. The clamped y is far below 19, hence the + 4 in the
    // expected value.
    memset(signs[2].text, 'a', sizeof(signs[2].text)); // no terminator
    signs[2].x = INT_MAX;
    signs[2].y = INT_MIN;
    signs[2].justification = 2;
    int x, y, w, h;
    ui_get_sign_box(2, &x, &y, &w, &h);
    EXPECT_EQ(w, gfx_measure_text(std::string(255, 'a').c_str()) + 5);
    EXPECT_EQ(x, sign_coordinate_limit - w);
    EXPECT_EQ(y, -sign_coordinate_limit + 4);

    char copy[256];
    ui_copy_sign_text(2, copy);
    EXPECT_EQ(strlen(copy), 255u);

    // Indexes outside the table must still write every output. The 9s and the long text left in
    // copy would show through otherwise, and the OR is zero only when all four values are.
    for (int i : {-1, 16, INT_MIN}) {
        x = y = w = h = 9;
        ui_get_sign_box(i, &x, &y, &w, &h);
        EXPECT_EQ(x | y | w | h, 0) << i;
        ui_copy_sign_text(i, copy);
        EXPECT_STREQ(copy, "");
    }
}

} // namespace
