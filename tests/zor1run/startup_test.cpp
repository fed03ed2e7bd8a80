// Start-up: the layout values derived from the header, the root and main blocks,
// "sound.cfg", the defaults and the system font.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "harness.h"
#include "resources.h"
#include "run.h"

using zortest::Game;

namespace {

TEST(Startup, LayoutFromTheHeader) {
    struct Case {
        const char* name;
        const char* decls;
        int private_words;
    } cases[] = {
        {"even block", "", 1},                  // 35 + 1 = 36
        {"odd block gets a word more", "", 0},  // 35 + 0 = 35 -> 36
        {"text area of odd length", "text t \"abcdefgh\"", 1},
        {"text area of even length", "text t \"abcdefghijkl\"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string src = std::string(c.decls) + "\n" + (c.private_words ? "private p\n" : "") +
                          "main:\n lfrm 0\n";
        Game g(src);
        const int sum = mem[hdr_private] + mem[hdr_pub_len];
        // An odd sum is rounded up by one and an even one is kept: 35 gives 36, and 36 stays 36.
        EXPECT_EQ(iloc_len, sum + (sum & 1));
        EXPECT_EQ(iloc_len % 2, 0);
        const int end = mem[hdr_itxt] + mem[hdr_txt_len];
        // imem is the first odd address at or after the end of the text area, so an end of 100
        // gives 101 and an end of 101 stays 101.
        EXPECT_EQ(imem, end % 2 ? end : end + 1);
        EXPECT_EQ(id_init, imem);
        // The main block follows the root block, whose size is iloc_len. With id_end equal to
        // id_start, main is the last block.
        EXPECT_EQ(id_start, imem + iloc_len);
        EXPECT_EQ(id_end, id_start);
        // Root and main, linked; both alive; main starts at header word 1.
        EXPECT_EQ(mem[id_init + _Id], id_init);
        EXPECT_EQ(mem[id_init + _Son], id_start);
        EXPECT_EQ(mem[id_start + _Father], id_init);
        EXPECT_EQ(mem[id_start + _IP], mem[hdr_start]);
        EXPECT_EQ(mem[id_start + _Status], status_alive);
        EXPECT_EQ(mem[iloc + _x1], -1);
        EXPECT_EQ(procesos, 1);
    }
}

// The image sets mouse.x and mouse.y to 17 and 9, but start-up replaces them, so 160 and 100 are
// expected.
TEST(Startup, Defaults) {
    Game g(".set mouse.x = 17\n.set mouse.y = 9\nmain:\n lfrm 0\n");
    EXPECT_EQ(mouse->z, -512);
    EXPECT_EQ(mouse->x, 160);
    EXPECT_EQ(mouse->y, 100);
    EXPECT_EQ(mouse->size, 100);
    // Ten scroll entries and ten mode-7 entries are checked, each against the same fixed defaults.
    for (int n = 0; n < 10; n++) {
        EXPECT_EQ(scroll[n].z, 512);
        EXPECT_EQ(scroll[n].ratio, 200);
        EXPECT_EQ(scroll[n].region1, -1);
        EXPECT_EQ(m7[n].z, 256);
        EXPECT_EQ(m7[n].height, 32);
        EXPECT_EQ(m7[n].distance, 64);
        EXPECT_EQ(m7[n].focus, 256);
    }
}

TEST(Startup, SoundConfiguration) {
    struct Case {
        const char* name;
        int mode;
        int cfg_words;  // -1 = no file
        int32_t card, port, irq, master, sound_fx;
    } cases[] = {
        // The image says card 1 .. master 9, sound_fx 8; the file holds 101, 102 ...
        {"no file: mixer levels default to 15", 0, -1, 1, 2, 3, 15, 15},
        {"whole file", 0, 8, 101, 102, 103, 106, 107},
        {"12 bytes change only the first three", 0, 3, 101, 102, 103, 9, 8},
        {"mode 1 never reads it", 1, 8, 1, 2, 3, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scratch folder, so a file written in one case cannot reach the
        // next.
        zortest::ScratchCwd dir;  // start-up reads "sound.cfg" from the current folder
        // A cfg_words of -1 means no file at all, which is not the same as an empty file.
        if (c.cfg_words >= 0) {
            std::string bytes;
            // The words are written four bytes each in the machine's byte order, so 3 words make
            // the 12-byte case.
            for (int32_t w = 101; w < 101 + c.cfg_words; w++)
                bytes.append(reinterpret_cast<const char*>(&w), 4);
            zortest::write_file(dir.file("sound.cfg"), bytes);
        }
        Game g(".mode " + std::to_string(c.mode) +
               "\n.set setup.card = 1\n.set setup.port = 2\n.set setup.irq = 3\n"
               ".set setup.master = 9\n.set setup.sound_fx = 8\nmain:\n lfrm 0\n");
        EXPECT_EQ(setup->card, c.card);
        EXPECT_EQ(setup->port, c.port);
        EXPECT_EQ(setup->irq, c.irq);
        // With no file, master and sound_fx read 15 instead of the image's 9 and 8. After a
        // 12-byte file they keep 9 and 8, because only card, port and irq are overwritten.
        EXPECT_EQ(setup->master, c.master);
        EXPECT_EQ(setup->sound_fx, c.sound_fx);
    }
}

// The font image has zero bytes up to sysfont_glyph_table, then one 16-byte record per character,
// then one byte per pixel.
TEST(Startup, SystemFontLayout) {
    Game g("main:\n lfrm 0\n");
    const uint8_t* font = fonts[0];
    ASSERT_NE(font, nullptr);
    for (int i = 0; i < sysfont_glyph_table; i++)
        ASSERT_EQ(font[i], 0) << i;
    for (int c : {0, int('A'), 0x82, 0xA4, 255}) {
        SCOPED_TRACE(c);
        int32_t rec[4];
        // Each record holds four 32-bit values: width 6, height 8, vertical offset 0 and the pixel
        // offset. Glyphs are 48 bytes apart, so 'A' (65) starts at sysfont_pixels + 3120.
        std::memcpy(rec, font + sysfont_glyph_table + 16 * c, sizeof rec);
        EXPECT_EQ(rec[0], 6);
        EXPECT_EQ(rec[1], 8);
        EXPECT_EQ(rec[2], 0);
        EXPECT_EQ(rec[3], sysfont_pixels + 48 * c);
    }
    // Pixels are the bitmap's bits, one byte each, most significant bit first.
    for (int bit = 0; bit < 256 * 48; bit++)
        ASSERT_EQ(font[sysfont_pixels + bit], (sysfont_bits[bit / 8] >> (7 - bit % 8)) & 1);
    // The space width of 3 is half of the 6-pixel glyph width.
    EXPECT_EQ(f_i[0].ancho, 6);
    EXPECT_EQ(f_i[0].espacio, 3);
    EXPECT_EQ(f_i[0].alto, 8);
    EXPECT_EQ(last_c1, 1);
    // Drawn glyphs: 'A' has ink, the space has none, and é (0x82) differs from e.
    auto ink = [&](int c) {
        // ink sums the glyph's 48 pixel bytes, each 0 or 1, so the result is the number of set
        // pixels.
        int n = 0;
        for (int i = 0; i < 48; i++)
            n += font[sysfont_pixels + 48 * c + i];
        return n;
    };
    EXPECT_GT(ink('A'), 8);
    EXPECT_EQ(ink(' '), 0);
    // Any single differing byte among the 48 makes memcmp nonzero.
    EXPECT_NE(std::memcmp(font + sysfont_pixels + 48 * 0x82, font + sysfont_pixels + 48 * 'e', 48),
              0);
}

}  // namespace
