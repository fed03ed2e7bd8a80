// The system font's text drawer, shared by the splash and the error window: glyphs at
// their place and size, and nothing written outside the target however the text overhangs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysfont.h"

namespace {

// A one-glyph font: character 'L' is a vertical bar in column 0 with a foot in row 7.
std::vector<uint8_t> l_font() {
    std::vector<uint8_t> glyphs(1536, 0);
    auto set = [&](int col, int row) {
        const int bit = 'L' * 48 + row * 6 + col;
        glyphs[size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
    };
    for (int row = 0; row < 8; row++)
        set(0, row);
    for (int col = 1; col < 6; col++)
        set(col, 7);
    return glyphs;
}

TEST(SysfontText, GlyphsScaledAndClippedToTheTarget) {
    const std::vector<uint8_t> font = l_font();
    struct Case {
        const char* name;
        int w, h, x, y, k;
        const char* text;
        std::vector<std::string> rows;  // '#' ink, '.' untouched
    } cases[] = {
        {"one glyph at its place",
         8,
         9,
         1,
         0,
         1,
         "L",
         {".#......", ".#......", ".#......", ".#......", ".#......", ".#......", ".#......",
          ".######.", "........"}},
        {"twice the size, the second glyph cut at the right edge",
         14,
         4,
         0,
         -12,
         2,
         "LL",
         {"##..........##", "##..........##", "##############", "##############"}},
        {"hanging off the top left", 3, 2, -1, -6, 1, "L", {"...", "###"}},
        {"wholly outside", 4, 4, 5, 5, 3, "LLL", {"....", "....", "....", "...."}},
        {"characters without glyphs draw nothing", 6, 2, 0, 0, 1, "ab", {"......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guard bytes on both sides catch a write outside the target.
        const size_t guard = 64, size = size_t(c.w) * size_t(c.h);
        std::vector<char> buffer(guard + size + guard, '.');
        draw_sysfont_text(buffer.data() + guard, c.w, c.h, font.data(), c.text, c.x, c.y, c.k, '#');
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + guard), std::string(guard, '.'));
        EXPECT_EQ(std::string(buffer.end() - guard, buffer.end()), std::string(guard, '.'));
        std::vector<std::string> rows;
        for (int y = 0; y < c.h; y++)
            rows.emplace_back(buffer.begin() + guard + y * c.w,
                              buffer.begin() + guard + (y + 1) * c.w);
        EXPECT_EQ(rows, c.rows);
    }
}

}  // namespace
