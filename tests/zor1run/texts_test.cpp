// The text table built-ins and text drawing: anchors, clipping at every screen edge, live
// numbers, the system font and fonts laid out as font files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builtins.h"
#include "harness.h"
#include "mini_game.h"
#include "resources.h"
#include "texts.h"

using mini_game::call;
using zortest::Game;

namespace {

enum Code { write = 16, write_int = 17, delete_text = 18, move_text = 19 };

// A font in the font-file layout: header, palette, unused bytes, 256 glyph records at 1356,
// then the glyph pixels. Metrics as the loader computes them.
struct FontFile {
    std::vector<uint8_t> image = std::vector<uint8_t>(5452, 0);

    FontFile() { std::memcpy(image.data(), "fnt\x1A\x0D\x0A\x00\x00", 8); }

    // A glyph of `colour`, with its top-left pixel transparent.
    void glyph(uint8_t c, int w, int h, int incy, uint8_t colour) {
        const int32_t record[4] = {w, h, incy, int32_t(image.size())};
        std::memcpy(&image[1356 + 16 * c], record, sizeof record);
        const size_t at = image.size();
        image.resize(at + size_t(w * h), colour);
        image[at] = 0;
    }

    // Installs the font as font `slot`.
    void install(int slot) {
        int sum = 0, count = 0, height = 0;
        for (int c = 0; c < 256; c++) {
            TABLAFNT t;
            std::memcpy(&t, &image[1356 + 16 * c], sizeof t);
            if (t.ancho) sum += t.ancho, count++;
            height = std::max(height, t.alto + t.incY);
        }
        fonts[slot] = image.data();
        f_i[slot] = {sum / count, sum / count / 2, 0, height};
    }
};

// 'A' 4 x 3 one row down, 'B' 4 x 4, '-' 4 x 1 two rows down: width 4, space 2, height 4.
FontFile test_font() {
    FontFile f;
    f.glyph('A', 4, 3, 1, 10);
    f.glyph('B', 4, 4, 0, 20);
    f.glyph('-', 4, 1, 2, 30);
    return f;
}

// An independent rendering: every glyph pixel that falls on the screen, one by one.
std::vector<uint8_t> reference(const uint8_t* image, int espacio, const std::string& s, int x,
                               int y) {
    std::vector<uint8_t> out(size_t(vga_an * vga_al), 0);
    for (unsigned char c : s) {
        TABLAFNT t;
        std::memcpy(&t, image + 1356 + 16 * c, sizeof t);
        const int w = uint8_t(t.ancho);
        if (w == 0) {
            x += espacio;
            continue;
        }
        for (int r = 0; r < t.alto; r++)
            for (int col = 0; col < w; col++) {
                const int px = x + col, py = y + t.incY + r;
                const uint8_t v = image[t.offset + r * w + col];
                if (v && px >= 0 && px < vga_an && py >= 0 && py < vga_al)
                    out[size_t(py * vga_an + px)] = v;
            }
        x += w;
    }
    return out;
}

int buf_addr = 0;  // the idle game's global buf

std::vector<uint8_t> screen() { return std::vector<uint8_t>(copia, copia + vga_an * vga_al); }

void clear_screen_buffer() { std::memset(copia, 0, size_t(vga_an * vga_al)); }

// Puts a text of up to 63 characters into the idle game's global buf (16 words per slot)
// and returns it as a text argument (an offset from itxt).
int put_text(const char* s, int slot = 0) {
    const int at = buf_addr + 16 * slot;
    std::memcpy(reinterpret_cast<char*>(&mem[at]), s, std::strlen(s) + 1);
    return at - itxt;
}

TEST(TextTable, IdentifiersAndErrors) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    const int hello = g.sym("hello");
    EXPECT_EQ(call(write, {0, 1, 2, 0, hello}), 1);
    EXPECT_EQ(call(write, {0, 1, 2, 0, hello}), 2);
    EXPECT_EQ(call(delete_text, {1}), 1);
    EXPECT_EQ(call(write, {0, 1, 2, 0, hello}), 1);
    EXPECT_EQ(texto[1].ptr, itxt + hello);
    EXPECT_EQ(call(write_int, {0, 3, 4, 8, g.sym("v")}), 3);
    EXPECT_EQ(texto[3].tipo, 1);
    EXPECT_EQ(texto[3].ptr, g.sym("v"));
    EXPECT_EQ(texto[3].centro, 8);
    EXPECT_EQ(call(move_text, {3, 50, 60}), 3);
    EXPECT_EQ(texto[3].x, 50);
    EXPECT_EQ(texto[3].y, 60);
    EXPECT_EQ(call(delete_text, {0}), 0);
    for (const t_texto& t : texto)
        EXPECT_EQ(t.font, nullptr);
    // A freed entry can be moved and stays free.
    EXPECT_EQ(call(move_text, {3, 1, 1}), 3);
    EXPECT_EQ(texto[3].font, nullptr);

    struct Case {
        const char* name;
        int code;
        std::initializer_list<int32_t> args;
        int error;
    } cases[] = {
        {"font -1", write, {-1, 0, 0, 0, hello}, 116},
        {"font 32", write, {32, 0, 0, 0, hello}, 116},
        {"font not loaded", write_int, {5, 0, 0, 0, hello}, 116},
        {"centre 9", write, {0, 0, 0, 9, hello}, 117},
        {"centre -1", write_int, {0, 0, 0, -1, hello}, 117},
        {"delete 256", delete_text, {256}, 119},
        {"delete -1", delete_text, {-1}, 119},
        {"move 0", move_text, {0, 1, 1}, 119},
        {"move 256", move_text, {256, 1, 1}, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = zortest::capture_end([&] { call(c.code, c.args); });
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.output, mini_game::report(c.error, fname[c.code]));
    }
}

TEST(TextTable, TooManyTexts) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    for (int n = 1; n <= 255; n++)
        ASSERT_EQ(call(write, {0, 0, 0, 0, g.sym("hello")}), n);
    auto r = zortest::capture_end([&] { call(write, {0, 0, 0, 0, g.sym("hello")}); });
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.output, mini_game::report(118, "write"));
}

// "AB" is 8 wide and 4 high in the test font; each anchor code puts its box differently.
TEST(TextDrawing, Anchors) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f = test_font();
    f.install(1);
    const int ab = put_text("AB");
    struct Case {
        int centro, x0, y0;
    } cases[] = {
        {0, 100, 50}, {1, 96, 50},  {2, 92, 50}, {3, 100, 48}, {4, 96, 48},
        {5, 92, 48},  {6, 100, 46}, {7, 96, 46}, {8, 92, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centro);
        clear_screen_buffer();
        const int n = call(write, {1, 100, 50, c.centro, ab});
        pinta_textos();
        EXPECT_EQ(texto[n].x0, c.x0);
        EXPECT_EQ(texto[n].y0, c.y0);
        EXPECT_EQ(texto[n].an, 8);
        EXPECT_EQ(texto[n].al, 4);
        EXPECT_EQ(screen(), reference(f.image.data(), 2, "AB", c.x0, c.y0));
        call(delete_text, {n});
    }
    // Codes outside 0..8 can only come from a corrupted table: the anchor stays as it is.
    const int n = call(write, {1, 100, 50, 0, ab});
    texto[n].centro = 12;
    pinta_textos();
    EXPECT_EQ(texto[n].x0, 100);
    EXPECT_EQ(texto[n].y0, 50);
}

// The 40-pixel line centred at (160, 100) in an 8-pixel font takes 140..179 x 96..103.
TEST(TextDrawing, CentredSystemFontLineBox) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f;
    f.glyph('W', 8, 8, 0, 7);
    f.install(2);
    const int n = call(write, {2, 160, 100, 4, put_text("WWWWW")});
    pinta_textos();
    EXPECT_EQ(texto[n].x0, 140);
    EXPECT_EQ(texto[n].y0, 96);
    EXPECT_EQ(texto[n].an, 40);
    EXPECT_EQ(texto[n].al, 8);
    EXPECT_EQ(copia[96 * vga_an + 141], 7);
    EXPECT_EQ(copia[103 * vga_an + 179], 7);
    EXPECT_EQ(copia[103 * vga_an + 180], 0);
    EXPECT_EQ(copia[95 * vga_an + 150], 0);
}

// Lines cut by each edge and corner of the screen draw exactly their visible pixels; the
// box keeps the position even when it is off the screen.
TEST(TextDrawing, ClippingAtEveryEdge) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f = test_font();
    f.install(1);
    const std::string text = "AB A-BA";  // 26 wide
    const int at = put_text(text.c_str());
    struct Case {
        const char* name;
        int x, y;
        bool drawn;
    } cases[] = {
        {"inside", 10, 10, true},
        {"left, first glyph cut", -2, 10, true},
        {"left, first glyph gone", -4, 10, true},
        {"left, into the space", -5, 10, true},
        {"left, past the space", -7, 10, true},
        {"left, all but the last", -24, 10, true},
        {"left, all gone", -26, 10, true},
        {"right, last glyph cut", 295, 10, true},
        {"right, half gone", 310, 10, true},
        {"right edge exactly", 294, 10, true},
        {"right, all gone", 320, 10, true},
        {"top, cut", 10, -2, true},
        {"top, one row left", 10, -3, true},
        {"top, all gone", 10, -4, false},
        {"bottom, cut", 10, 198, true},
        {"bottom edge exactly", 10, 196, true},
        {"bottom, all gone", 10, 200, false},
        {"top-left corner", -3, -2, true},
        {"top-right corner", 300, -1, true},
        {"bottom-left corner", -6, 197, true},
        {"bottom-right corner", 310, 199, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_screen_buffer();
        const int n = call(write, {1, c.x, c.y, 0, at});
        pinta_textos();
        EXPECT_EQ(screen(), reference(f.image.data(), 2, text, c.x, c.y));
        if (c.drawn) {
            EXPECT_EQ(texto[n].x0, c.x);
            EXPECT_EQ(texto[n].y0, c.y);
            EXPECT_EQ(texto[n].an, 26);
        } else {
            EXPECT_EQ(texto[n].an, 0);
        }
        call(delete_text, {n});
    }
}

// Negative vertical offsets and space widths cannot push a glyph outside the frame buffer.
TEST(TextDrawing, MalformedFontStaysOnTheScreen) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f;
    f.glyph('A', 3, 5, -4, 9);
    f.install(3);
    f_i[3].espacio = -10;
    const std::string text = "A A";
    const int n = call(write, {3, 0, 0, 0, put_text(text.c_str())});
    pinta_textos();
    EXPECT_EQ(texto[n].al, 1);
    EXPECT_EQ(screen(), reference(f.image.data(), -10, text, 0, 0));
}

TEST(TextDrawing, WriteIntFollowsItsVariable) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f = test_font();
    f.install(1);
    const int v = g.sym("v");
    // The test font has glyphs for '-' only: digits are spaces 2 wide.
    struct Step {
        int32_t value;
        const char* shown;
    } steps[] = {{5, "5"}, {-12, "-12"}, {-25, "-25"}, {0, "0"}};
    const int n = call(write_int, {1, 300, 20, 2, v});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shown);
        mem[v] = s.value;
        clear_screen_buffer();
        pinta_textos();
        const int width =
            s.value < 0 ? 4 + 2 * int(std::strlen(s.shown) - 1) : 2 * int(std::strlen(s.shown));
        EXPECT_EQ(texto[n].an, width);
        EXPECT_EQ(texto[n].x0, 300 - width);
        EXPECT_EQ(screen(), reference(f.image.data(), 2, s.shown, 300 - width, 20));
    }
    // With the system font, the digits themselves change.
    call(delete_text, {n});
    mem[v] = 5;
    const int sys = call(write_int, {0, 0, 100, 0, v});
    clear_screen_buffer();
    pinta_textos();
    const std::vector<uint8_t> five = screen();
    EXPECT_EQ(five, reference(fonts[0], 3, "5", 0, 100));
    mem[v] = -12;
    clear_screen_buffer();
    pinta_textos();
    EXPECT_EQ(texto[sys].an, 18);
    EXPECT_EQ(screen(), reference(fonts[0], 3, "-12", 0, 100));
    EXPECT_NE(screen(), five);
}

TEST(TextDrawing, UnloadedFontIsSkipped) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    FontFile f = test_font();
    f.install(1);
    const int n = call(write, {1, 10, 10, 0, put_text("AB")});
    pinta_textos();
    EXPECT_EQ(texto[n].an, 8);
    fonts[1] = nullptr;
    clear_screen_buffer();
    pinta_textos();
    EXPECT_EQ(texto[n].an, 0);
    EXPECT_EQ(screen(), std::vector<uint8_t>(size_t(vga_an * vga_al), 0));
    EXPECT_NE(texto[n].font, nullptr);  // the entry itself stays
}

TEST(TextDrawing, TextOutUsesTheSystemFont) {
    mini_game::IdleGame g;
    buf_addr = g.sym("buf");
    struct Case {
        const char* name;
        int x, y;
    } cases[] = {{"inside", 5, 5}, {"cut left", -8, 30}, {"cut right and bottom", 300, 196}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_screen_buffer();
        text_out("Hi 42", c.x, c.y);
        EXPECT_EQ(screen(), reference(fonts[0], 3, "Hi 42", c.x, c.y));
        EXPECT_NE(screen(), std::vector<uint8_t>(size_t(vga_an * vga_al), 0));
    }
}

// Registered in a game, a text shows in the frame that follows and stays there.
TEST(TextDrawing, WrittenTextShowsEveryFrame) {
    Game g(R"(
text msg "Ok"
main:
    call write 0, 7, 9, 0, msg
    lasp
loop:
    lfrm 0
    ljmp loop
)");
    g.frames(1);
    const std::vector<uint8_t> want = reference(fonts[0], 3, "Ok", 7, 9);
    EXPECT_EQ(screen(), want);
    g.frames(2);
    EXPECT_EQ(screen(), want);
}

}  // namespace
