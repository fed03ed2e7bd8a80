// zorgfx: resource files made from BMP images load in the run-time with the images' pixels,
// palettes and control points; `list` describes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "builtins.h"
#include "palette.h"
#include "resource_fixtures.h"
#include "resource_game.h"
#include "run.h"

using namespace fixtures;

namespace {

using Outcome = zortest::RunResult;

// The args are appended as they stand, so the shell splits them at spaces.
Outcome zorgfx(const std::string& args) {
    return zortest::run_shell(std::string(ZORGFX_BIN) + " " + args);
}

// An 8-bit BMP written by hand: bottom-up rows padded to 4 bytes, 256-entry palette with
// colour c = (4c, 255 - c, c / 2) in 8-bit components.
void write_bmp(const std::string& path, int w, int h, const Bytes& pixels, int bits = 8) {
    // Rows are padded to a multiple of 4 bytes. 5 pixels at 8 bits take 5 bytes and round up to 8;
    // 2 pixels at 24 bits take 6 bytes and round up to 8.
    const int row = ((w * bits / 8) + 3) & ~3;
    // Only 8-bit images carry a palette: 256 entries of 4 bytes each (blue, green, red, unused).
    const int pal = bits == 8 ? 1024 : 0;
    Bytes b(54 + size_t(pal), 0);
    b[0] = 'B', b[1] = 'M';
    // Header fields: total size at 2, pixel-data offset at 10, info size 40 at 14, width and
    // height at 18 and 22, one plane, bits per pixel at 28, image size at 34 and colours used at
    // 46. A positive height means the rows are stored bottom-up.
    put32(b, 2, int32_t(54 + pal + row * h));
    put32(b, 10, 54 + pal);
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    put16(b, 26, 1);
    put16(b, 28, bits);
    put32(b, 34, row * h);
    if (bits == 8) {
        put32(b, 46, 256);
        for (int c = 0; c < 256; c++) {
            b[54 + 4 * size_t(c)] = uint8_t(c / 2);        // blue
            b[54 + 4 * size_t(c) + 1] = uint8_t(255 - c);  // green
            b[54 + 4 * size_t(c) + 2] = uint8_t(4 * c);    // red
        }
    }
    // The last source row is written first, as bottom-up storage needs. Source rows are w * bits /
    // 8 bytes with no padding.
    for (int y = h - 1; y >= 0; y--) {
        Bytes r(size_t(row), 0);
        for (int x = 0; x < w * bits / 8; x++)
            r[size_t(x)] = pixels[size_t(y * w * bits / 8 + x)];
        b.insert(b.end(), r.begin(), r.end());
    }
    write_file(path, b);
}

Bytes bmp_palette() {
    Bytes p(768);
    for (int c = 0; c < 256; c++) {
        // The palette the run-time is expected to hold is in RGB order, with each 8-bit component
        // shifted down to 6 bits. Red 4c wraps to a byte first, so colour 70 gives 280 & 255 = 24
        // and then 6; the green of colour 0 is 255 >> 2 = 63.
        p[3 * size_t(c)] = uint8_t((4 * c & 255) >> 2);
        p[3 * size_t(c) + 1] = uint8_t((255 - c) >> 2);
        p[3 * size_t(c) + 2] = uint8_t((c / 2) >> 2);
    }
    return p;
}

// Byte i is base + i cut to a byte, so ramp(5, 4, 10) runs from 10 to 29.
Bytes ramp(int w, int h, int base) {
    Bytes b(size_t(w * h));
    for (size_t i = 0; i < b.size(); i++)
        b[i] = uint8_t(base + int(i));
    return b;
}

// The pixels are read as one unpadded block of an * al bytes.
Bytes pixels_of(uint8_t* record) {
    return Bytes(grf_pixels(record), grf_pixels(record) + grf_an(record) * grf_al(record));
}

TEST(Zorgfx, PackFromImagesAndAList) {
    ResourceGame game;
    write_bmp("a.bmp", 5, 4, ramp(5, 4, 10));
    write_bmp("b.bmp", 3, 2, ramp(3, 2, 100));
    write_file("list.txt", Bytes{});
    {
        FILE* f = std::fopen("list.txt", "w");
        std::fputs("# more graphics\n\n 20 b.bmp 65535,0 2,1\n", f);
        std::fclose(f);
    }
    // Code 7 comes from the command line with centre 2,1 and point 1 at 0,3. @list.txt adds
    // graphic 20 from the file, whose comment line, blank line and leading space must be skipped.
    const Outcome r = zorgfx("fpg p.fpg 7:a.bmp:2,1:0,3 @list.txt");
    ASSERT_EQ(r.status, 0) << r.out;
    // load_fpg returns the slot the file went to, 0 here, which is why g[0] is read, and it sets
    // paleta from the pack.
    ASSERT_EQ(ResourceGame::call(load_fpg, game.text("p.fpg")), 0);
    EXPECT_EQ(Bytes(paleta, paleta + 768), bmp_palette());
    uint8_t* a = g[0].grf[7];
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(grf_an(a), 5);
    EXPECT_EQ(grf_al(a), 4);
    EXPECT_EQ(pixels_of(a), ramp(5, 4, 10));
    int x, y;
    grf_centre(a, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    grf_point(a, 1, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 3);
    uint8_t* b = g[0].grf[20];
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pixels_of(b), ramp(3, 2, 100));
    grf_centre(b, &x, &y);  // point 0 x 65535: the middle
    // For a 3x2 graphic the middle is 3 / 2 = 1 and 2 / 2 = 1. The 0 given for y is replaced as
    // well.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);

    const Outcome list = zorgfx("list p.fpg");
    EXPECT_EQ(list.status, 0);
    // The listing shows points as they were given, 65535 included, not as the loader resolves
    // them.
    EXPECT_EQ(list.out, "p.fpg: graphics pack, 2 graphics\n"
                        "  7: 5x4, 2 points 2,1 0,3\n"
                        "  20: 3x2, 2 points 65535,0 2,1\n");
}

TEST(Zorgfx, MapAndPalette) {
    ResourceGame game;
    write_bmp("m.bmp", 6, 3, ramp(6, 3, 1));
    ASSERT_EQ(zorgfx("map m.map m.bmp 5,2").status, 0);
    ASSERT_EQ(zorgfx("pal m.pal m.bmp").status, 0);
    // load_map returns the code the map is stored under, 1000, in file 0.
    ASSERT_EQ(ResourceGame::call(load_map, game.text("m.map")), 1000);
    uint8_t* r = g[0].grf[1000];
    EXPECT_EQ(grf_an(r), 6);
    EXPECT_EQ(grf_al(r), 3);
    EXPECT_EQ(pixels_of(r), ramp(6, 3, 1));
    int x, y;
    grf_centre(r, &x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 2);
    // paleta is cleared so the check below passes only if load_pal wrote the palette itself,
    // rather than it being left over from load_map.
    std::memset(paleta, 0, sizeof paleta);
    EXPECT_EQ(ResourceGame::call(load_pal, game.text("m.pal")), 1);
    EXPECT_EQ(Bytes(paleta, paleta + 768), bmp_palette());
    EXPECT_EQ(zorgfx("list m.map").out, "m.map: map 6x3, 1 points 5,2\n");
}

TEST(Zorgfx, FontFromAGridOfCells) {
    ResourceGame game;
    // Two cells of 4 x 5 from 'A': 'A' has ink in columns 0 to 2, 'B' has none.
    Bytes px(8 * 5, 0);
    // Row y of the 8-wide image gets 3 at column 0 and 4 + y at column 2. Column 1 stays 0, so the
    // trimmed glyph keeps an inner gap.
    for (int y = 0; y < 5; y++)
        px[size_t(y * 8)] = 3, px[size_t(y * 8 + 2)] = uint8_t(4 + y);
    write_bmp("f.bmp", 8, 5, px);
    // Cell width 4, height 5, and 65 ('A') as the first character; the second cell becomes 'B'.
    const Outcome r = zorgfx("fnt f.fnt f.bmp 4 5 65");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(ResourceGame::call(load_fnt, game.text("f.fnt")), 1);
    // The glyph is cut to its inked columns, 0 to 2, so 'A' is 3 wide rather than the cell's 4,
    // and a cell with no ink is 0 wide.
    EXPECT_EQ(fnt['A'].ancho, 3);
    EXPECT_EQ(fnt['A'].alto, 5);
    EXPECT_EQ(fnt['B'].ancho, 0);
    const uint8_t* glyph = fonts[1] + fnt['A'].offset;
    // Rows of the trimmed glyph are 3 bytes each: row 0 is 3, 0, 4 and row 1 is 3, 0, 5.
    EXPECT_EQ(Bytes(glyph, glyph + 6), (Bytes{3, 0, 4, 3, 0, 5}));
    EXPECT_EQ(f_i[1].ancho, 3);
    EXPECT_EQ(f_i[1].alto, 5);
    // With --fixed the cell width of 4 is kept. The second load goes to font slot 2 and replaces
    // the fnt table.
    ASSERT_EQ(zorgfx("fnt g.fnt f.bmp 4 5 65 --fixed").status, 0);
    ASSERT_EQ(ResourceGame::call(load_fnt, game.text("g.fnt")), 2);
    EXPECT_EQ(fnt['A'].ancho, 4);
}

TEST(Zorgfx, Refusals) {
    TempDir dir;
    // A 24-bit image: 2 pixels take 6 bytes a row, so 12 bytes fill both rows.
    write_bmp("rgb.bmp", 2, 2, Bytes(12, 9), 24);
    write_bmp("ok.bmp", 2, 2, Bytes(4, 1));
    Bytes bad = fpg_file(palette(), {graphic(1, 2, 2)});
    // Overwrites one 32-bit field with zero so that listing the pack reports it as invalid.
    put32(bad, 1352 + 4, 0);
    write_file("bad.fpg", bad);
    struct Case {
        const char* args;
        int status;
        const char* says;
    };
    // A usage error exits with 2 and every other refusal with 1; each message fragment must appear
    // in the output.
    const Case cases[] = {
        {"fpg x.fpg 1:rgb.bmp", 1, "not an 8-bit indexed image"},
        {"fpg x.fpg 1000:ok.bmp", 1, "graphic codes are 1 to 999"},
        {"fpg x.fpg 1:ok.bmp:3", 1, "bad control point"},
        {"map x.map missing.bmp", 1, "cannot read missing.bmp"},
        {"list bad.fpg", 1, "graphics pack, invalid (error 106)"},
        {"list ok.bmp", 1, "not a resource file"},
        {"frobnicate", 2, "Usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = zorgfx(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // None of the refused fpg commands may leave x.fpg behind.
    EXPECT_FALSE(std::filesystem::exists("x.fpg"));
}

}  // namespace
