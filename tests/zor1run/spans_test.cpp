// The span table: merging rectangles into two spans per line, clipping, the whole-screen
// mark, and the partial restore that copies the marked spans back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "harness.h"
#include "inter.h"
#include "planes.h"
#include "spans.h"
#include "zordll.h"

// Found by argument lookup: t_scan lives in the global namespace.
static bool operator==(const t_scan& a, const t_scan& b) {
    return a.start0 == b.start0 && a.len0 == b.len0 && a.start1 == b.start1 && a.len1 == b.len1;
}
static std::ostream& operator<<(std::ostream& os, const t_scan& s) {
    return os << "[" << s.start0 << "+" << s.len0 << ", " << s.start1 << "+" << s.len1 << "]";
}

namespace {

struct SpanScreen : ::testing::Test {
    void SetUp() override {
        vga_an = 320;
        vga_al = 200;
        init_volcado();
    }
};

TEST_F(SpanScreen, MergesIntoTwoSpansPerLine) {
    struct Case {
        const char* name;
        t_scan before;
        int x, an;  // the rectangle's columns, on line 5
        t_scan after;
    } cases[] = {
        {"empty line takes the span", {0, 0, 0, 0}, 10, 10, {10, 10, 0, 0}},
        {"left of the only span: it moves to span 1", {50, 10, 0, 0}, 10, 10, {10, 10, 50, 10}},
        {"right of the only span: span 1", {50, 10, 0, 0}, 100, 5, {50, 10, 100, 5}},
        {"adjoining on the right merges", {50, 10, 0, 0}, 60, 10, {50, 20, 0, 0}},
        {"adjoining on the left merges", {50, 10, 0, 0}, 40, 10, {40, 20, 0, 0}},
        {"overlapping merges", {50, 10, 0, 0}, 55, 20, {50, 25, 0, 0}},
        {"inside changes nothing", {50, 10, 0, 0}, 52, 3, {50, 10, 0, 0}},
        {"nearer to span 0 (20 against 50)", {10, 10, 100, 10}, 40, 10, {10, 40, 100, 10}},
        {"nearer to span 1 (40 against 30)", {10, 10, 100, 10}, 60, 10, {10, 10, 60, 50}},
        {"equally far goes to span 0", {10, 10, 100, 10}, 50, 10, {10, 50, 100, 10}},
        {"left of both goes to span 0", {10, 10, 100, 10}, 0, 5, {0, 20, 100, 10}},
        {"right of both goes to span 1", {10, 10, 100, 10}, 200, 10, {10, 10, 100, 110}},
        {"bridging both merges all three", {10, 10, 100, 10}, 15, 90, {10, 100, 0, 0}},
        {"touching both ends merges all three", {10, 10, 100, 10}, 20, 80, {10, 100, 0, 0}},
        {"touching span 0 only", {10, 10, 100, 10}, 20, 5, {10, 15, 100, 10}},
        {"touching span 1 only", {10, 10, 100, 10}, 95, 5, {10, 10, 95, 15}},
        {"covering both", {10, 10, 100, 10}, 0, 300, {0, 300, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_volcado();
        scan[5] = c.before;
        volcado_parcial(c.x, 5, c.an, 1);
        EXPECT_EQ(scan[5], c.after);
        EXPECT_EQ(scan[4], (t_scan{0, 0, 0, 0}));
        EXPECT_EQ(scan[6], (t_scan{0, 0, 0, 0}));
        EXPECT_EQ(volcado_completo, 0);
    }
}

TEST_F(SpanScreen, ClipsRectanglesToTheScreen) {
    struct Case {
        const char* name;
        int x, y, an, al;
        int first_line, last_line;  // lines marked, -1 = none
        t_scan span;                // on each marked line
    } cases[] = {
        {"left and top outside", -5, -3, 10, 6, 0, 2, {0, 5, 0, 0}},
        {"right and bottom outside", 315, 198, 10, 10, 198, 199, {315, 5, 0, 0}},
        {"wholly right", 320, 0, 10, 10, -1, -1, {}},
        {"wholly below", 0, 200, 10, 10, -1, -1, {}},
        {"wholly left", -10, 0, 10, 10, -1, -1, {}},
        {"zero width", 10, 10, 0, 5, -1, -1, {}},
        {"negative height", 10, 10, 5, -1, -1, -1, {}},
        {"larger than the screen", -1, -1, 400, 300, 0, 199, {0, 320, 0, 0}},
        {"far edges past the int range", 100, 190, INT_MAX, INT_MAX, 190, 199, {100, 220, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_volcado();
        volcado_parcial(c.x, c.y, c.an, c.al);
        for (int y = 0; y < 200; y++) {
            const bool marked = c.first_line >= 0 && y >= c.first_line && y <= c.last_line;
            ASSERT_EQ(scan[y], (marked ? c.span : t_scan{0, 0, 0, 0})) << "line " << y;
        }
        EXPECT_EQ(volcado_completo, 0);
    }
}

TEST_F(SpanScreen, WholeScreenSetsTheMarkWithoutSpans) {
    volcado_parcial(0, 0, 320, 200);
    EXPECT_EQ(volcado_completo, 1);
    for (int y = 0; y < MAX_YRES; y++)
        ASSERT_EQ(scan[y], (t_scan{0, 0, 0, 0}));
    init_volcado();
    EXPECT_EQ(volcado_completo, 0);
}

TEST_F(SpanScreen, RestoreCopiesOnlyTheMarkedSpans) {
    std::vector<uint8_t> frame(320 * 200, 1), background(320 * 200, 2);
    volcado_parcial(10, 20, 5, 2);   // lines 20, 21: [10, 15)
    volcado_parcial(100, 21, 3, 1);  // line 21 also [100, 103)
    restore(frame.data(), background.data());
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const bool in = (y == 20 || y == 21) && x >= 10 && x < 15;
            const bool in2 = y == 21 && x >= 100 && x < 103;
            ASSERT_EQ(frame[size_t(y * 320 + x)], in || in2 ? 2 : 1) << x << "," << y;
        }
}

TEST_F(SpanScreen, WholeScreenMarkRestoresTheWholeBackground) {
    std::vector<uint8_t> frame(320 * 200, 1), background(320 * 200, 2);
    volcado_parcial(0, 0, 320, 200);
    restore(frame.data(), background.data());
    EXPECT_EQ(frame, background);
}

TEST_F(SpanScreen, RestoreIgnoresSpansLeftFromAWiderMode) {
    vga_an = 640;
    volcado_parcial(600, 0, 40, 1);  // marked in a 640-wide mode
    vga_an = 320;                    // the mode shrank before the restore
    std::vector<uint8_t> frame(320 * 200, 1), background(320 * 200, 2);
    restore(frame.data(), background.data());
    EXPECT_EQ(frame, std::vector<uint8_t>(320 * 200, 1));
}

// After the presentation the frame marks what it drew for the next restore: the mode 7
// windows first, then the scroll windows. On a line that already holds two spans the order
// decides where a third joins: [0, 10) and [100, 110) from mode 7, then [40, 50) from a
// scroll plane joins the nearer span 0.
TEST(FrameMarks, ModeSevenWindowsBeforeScrollWindows) {
    zortest::Game g("main:\n lfrm 0\n ljmp main\n");
    g.frames(1);  // the first frame looks up the plug-in hooks
    mem[dump_type] = 0;
    // Turned on after drawing, so only the marking sees the planes.
    post_process_buffer = [] {
        im7[0].on = im7[1].on = iscroll[0].on = 1;
        im7[0].x = 0, im7[1].x = 100, iscroll[0].x = 40;
        for (auto* w : {&im7[0].y, &im7[1].y, &iscroll[0].y})
            *w = 0;
        for (auto* w : {&im7[0].an, &im7[1].an, &iscroll[0].an})
            *w = 10;
        for (auto* w : {&im7[0].al, &im7[1].al, &iscroll[0].al})
            *w = 10;
    };
    g.frames(1);
    post_process_buffer = nullptr;
    EXPECT_EQ(scan[5], (t_scan{0, 50, 100, 10}));
}

}  // namespace
