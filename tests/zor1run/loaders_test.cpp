// Loading palettes, graphics packs, maps and fonts through their built-ins, with files
// built byte by byte in a scratch folder.
#include <gtest/gtest.h>

#include "builtins.h"
#include "loaders.h"
#include "resource_fixtures.h"
#include "resource_game.h"
#include "zordll.h"

using namespace fixtures;

namespace {

// Copies n bytes into a Bytes vector so EXPECT_EQ can compare a raw global buffer such as paleta
// or dac with a fixture vector and print both on failure.
Bytes bytes_of(const uint8_t* p, size_t n) { return Bytes(p, p + n); }

// ---------------------------------------------------------------------------------------
// load_pal
// ---------------------------------------------------------------------------------------

TEST(LoadPal, TakesThePaletteFromEveryKindOfFile) {
    // Each case is a different container that carries the same 768-byte palette, so one loop
    // checks that load_pal finds it wherever the format puts it.
    struct Case {
        const char* name;
        Bytes file;
    };
    const Bytes pal = palette(5);
    // The font fixture is built first and its palette is written in afterwards at offset 8,
    // matching the case name below.
    Bytes fnt = fnt_file({{'A', 2, 2, 0}});
    put_palette(fnt, 8, pal);
    const Case cases[] = {
        {"pal", pal_file(pal)},
        {"fpg", fpg_file(pal, {graphic(1, 2, 2)})},
        {"map at offset 48", map_file(pal, graphic(0, 2, 2))},
        {"fnt at offset 8", fnt},
    };
    // A fresh ResourceGame per case, so each load starts from the same run-time state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        write_file("x.dat", c.file);
        paleta_cargada = 1;  // load_pal applies its palette whatever this says
        EXPECT_EQ(ResourceGame::call(load_pal, game.text("x.dat")), 1);
        // Whatever the container, the 768 palette bytes end up in paleta unchanged.
        EXPECT_EQ(bytes_of(paleta, 768), pal);
        // The flag still reads 1 after the call, as it did before it.
        EXPECT_EQ(paleta_cargada, 1);
    }
}

TEST(LoadPal, RejectsWhatIsNotAPalette) {
    struct Case {
        const char* name;
        Bytes file;  // empty: no file at all
        int error;
    };
    // Changes one byte of the magic, which is enough for error 103 instead of a load.
    Bytes bad_magic = pal_file(palette());
    bad_magic[3] = 0x1B;
    Bytes short_map = map_file(palette(), graphic(0, 1, 1));
    // Cut map_file and pal_file images are too short to hold their whole palette and must fail
    // with 103, not read past their end.
    short_map.resize(815);
    Bytes short_pal = pal_file(palette());
    short_pal.resize(775);
    const Case cases[] = {
        {"missing", {}, 102},
        {"wrong magic", bad_magic, 103},
        {"header only", header("pal", 8), 103},
        {"3 bytes", Bytes{'p', 'a', 'l'}, 103},
        {"pal shorter than its palette", short_pal, 103},
        {"map shorter than its palette", short_map, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        // The missing case writes nothing, so the open fails and gives 102 rather than the
        // bad-format 103.
        if (!c.file.empty()) write_file("x.pal", c.file);
        const int32_t name = game.text("x.pal");
        // error_of runs the call and returns the error code the built-in raised.
        EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_pal, name); }), c.error);
    }
}

// ---------------------------------------------------------------------------------------
// The palette switch
// ---------------------------------------------------------------------------------------

int palette_hook_calls = 0;
// Counts calls through process_palette, so a test can tell whether a palette change reached the
// plug-in hook.
void count_palette_hook() { palette_hook_calls++; }

TEST(PaletteSwitch, OnlyTheFirstGraphicsFileBringsItsPalette) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(1), {graphic(1, 2, 2)}));
    write_file("b.fpg", fpg_file(palette(2), {graphic(1, 2, 2)}));
    write_file("c.map", map_file(palette(3), graphic(0, 2, 2)));
    write_file("d.pal", pal_file(palette(4)));
    ResourceGame::call(load_fpg, game.text("a.fpg"));
    EXPECT_EQ(bytes_of(paleta, 768), palette(1));
    ResourceGame::call(load_fpg, game.text("b.fpg"));
    ResourceGame::call(load_map, game.text("c.map"));
    EXPECT_EQ(bytes_of(paleta, 768), palette(1));
    ResourceGame::call(load_pal, game.text("d.pal"));
    EXPECT_EQ(bytes_of(paleta, 768), palette(4));
}

// With nothing loaded before it, a map is the first graphics file, so its palette applies and the
// loaded flag is set.
TEST(PaletteSwitch, AMapBringsItsPaletteWhenFirst) {
    ResourceGame game;
    write_file("c.map", map_file(palette(3), graphic(0, 2, 2)));
    ResourceGame::call(load_map, game.text("c.map"));
    EXPECT_EQ(bytes_of(paleta, 768), palette(3));
    EXPECT_EQ(paleta_cargada, 1);
}

TEST(PaletteSwitch, FadesOutThenStartsTheFadeIn) {
    ResourceGame game;
    // The hook is a global and is cleared again at the end so it cannot leak into later tests.
    process_palette = count_palette_hook;
    palette_hook_calls = 0;
    write_file("a.pal", pal_file(palette(1)));
    ResourceGame::call(load_pal, game.text("a.pal"));
    EXPECT_EQ(palette_hook_calls, 1);
    // The screen was at normal brightness: it went black at once, and comes back over the
    // next frames.
    EXPECT_EQ(now_dacout_r, 64);
    // The fade target is zero brightness in this test's numbers and dacout_speed sets the step per
    // frame; mem[fading] marks a fade in progress.
    EXPECT_EQ(dacout_r, 0);
    EXPECT_EQ(dacout_speed, 8);
    EXPECT_EQ(mem[fading], 1);
    EXPECT_EQ(hacer_fade, 0);
    // dac, the colours actually shown, is all zero right after the switch.
    EXPECT_EQ(bytes_of(dac, 768), Bytes(768, 0));  // shown black

    // The same palette again changes nothing: no hook, no fade.
    now_dacout_r = now_dacout_g = now_dacout_b = 0;
    mem[fading] = 0;
    ResourceGame::call(load_pal, game.text("a.pal"));
    // The hook count is still 1: loading the palette already in use is a no-op.
    EXPECT_EQ(palette_hook_calls, 1);
    EXPECT_EQ(now_dacout_r, 0);
    EXPECT_EQ(mem[fading], 0);
    // Cleared here so that later tests run without the counting hook.
    process_palette = nullptr;
}

// Both the target and the current brightness are set to 63, the dark end in this test, so the
// loader has nothing to fade.
TEST(PaletteSwitch, NoFadeWhenTheScreenIsAlreadyDark) {
    ResourceGame game;
    dacout_r = dacout_g = dacout_b = 63;
    now_dacout_r = now_dacout_g = now_dacout_b = 63;
    write_file("a.pal", pal_file(palette(1)));
    ResourceGame::call(load_pal, game.text("a.pal"));
    // The palette itself still changes even though no fade runs.
    EXPECT_EQ(dacout_r, 63);  // targets untouched: no fade-out, no fade-in
    EXPECT_EQ(now_dacout_r, 63);
    EXPECT_EQ(bytes_of(paleta, 768), palette(1));
}

TEST(PaletteSwitch, RecoloursTheSystemFontWithAShadow) {
    ResourceGame game;
    // Colour 9 is the only pure white, colour 4 the only pure black (colour 0 is never
    // chosen). The first eight pixels of the font get a known pattern of ink (last_c1 = 1).
    Bytes pal(768, 30);
    for (int i = 0; i < 3; i++)
        pal[3 * 9 + i] = 63, pal[3 * 4 + i] = 0, pal[i] = 0;
    // The system font's pixels start sysfont_pixels bytes into fonts[0].
    uint8_t* px = fonts[0] + sysfont_pixels;
    const uint8_t before[9] = {0, 1, 1, 0, 0, 0, 0, 1, 0};
    // Ink sits at indexes 1, 2 and 7 of the nine pixels.
    std::memcpy(px, before, sizeof before);
    write_file("a.pal", pal_file(pal));
    ResourceGame::call(load_pal, game.text("a.pal"));
    // Ink becomes white; a pixel right of ink becomes the shadow, except past column 7.
    const uint8_t after[9] = {0, 9, 9, 4, 0, 0, 0, 9, 0};
    EXPECT_EQ(bytes_of(px, 9), bytes_of(after, 9));
    // last_c1 now holds the new ink colour, white.
    EXPECT_EQ(last_c1, 9);
}

// ---------------------------------------------------------------------------------------
// load_fpg
// ---------------------------------------------------------------------------------------

TEST(LoadFpg, EntersEveryRecordUntilAnInvalidCode) {
    // Graphic 7 has two control points, of which point 0 at (1,2) is the centre.
    ResourceGame game;
    Graphic third = graphic(0, 1, 1);  // code 0 ends the records
    // The third record has code 0, which stops the scan, so graphic 8 after it is never entered;
    // code 999 is still a valid code.
    write_file("a.fpg", fpg_file(palette(), {graphic(7, 4, 3, 1, {{1, 2}, {3, 0}}),
                                             graphic(999, 2, 2, 50), third, graphic(8, 2, 2, 60)}));
    // The first pack loaded takes file code 0.
    const int file = ResourceGame::call(load_fpg, game.text("a.fpg"));
    ASSERT_EQ(file, 0);
    uint8_t* r = g[0].grf[7];
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(grf_an(r), 4);
    EXPECT_EQ(grf_al(r), 3);
    EXPECT_EQ(grf_npuntos(r), 2);
    int x, y;
    grf_centre(r, &x, &y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // The 12 pixels (4 by 3) are read straight from the record.
    EXPECT_EQ(bytes_of(grf_pixels(r), 12), graphic(7, 4, 3).pixels);
    ASSERT_NE(g[0].grf[999], nullptr);
    // Index 3 of graphic 999 holds 53, the value the fixture gives that pixel for a graphic built
    // with 50.
    EXPECT_EQ(grf_pixels(g[0].grf[999])[3], 53);
    EXPECT_EQ(g[0].grf[8], nullptr);  // after the code-0 record
    // Records are used in place in the file image.
    EXPECT_EQ(r, g[0].fpg + 1352);
}

// Both records use code 3; the pack is entered in order, so the second overwrites the first in
// grf[3].
TEST(LoadFpg, ALaterRecordReplacesAnEarlierOneWithTheSameCode) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(), {graphic(3, 1, 1, 10), graphic(3, 1, 1, 20)}));
    ResourceGame::call(load_fpg, game.text("a.fpg"));
    EXPECT_EQ(grf_pixels(g[0].grf[3])[0], 20);
}

// The graphic is 5 by 3; with no usable point 0 the centre is the integer middle, 5/2 = 2 and 3/2
// = 1. An x of 65535 counts as no point 0.
TEST(LoadFpg, CentreIsTheMiddleWithoutPointZero) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> points;
        int x, y;
    };
    const Case cases[] = {
        {"no points", {}, 2, 1},
        {"point 0 x is 65535", {{65535, 0}}, 2, 1},
        {"point 0 set", {{0, 2}}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        write_file("a.fpg", fpg_file(palette(), {graphic(1, 5, 3, 1, c.points)}));
        ResourceGame::call(load_fpg, game.text("a.fpg"));
        int x, y;
        grf_centre(g[0].grf[1], &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// File codes 0 to 63 are handed out in order; the 65th load finds no free slot and raises 104.
TEST(LoadFpg, SixtyFourFilesThenError104AndAFreedCodeIsReused) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(), {graphic(1, 1, 1)}));
    const int32_t name = game.text("a.fpg");
    for (int n = 0; n < 64; n++)
        ASSERT_EQ(ResourceGame::call(load_fpg, name), n);
    EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_fpg, name); }), 104);
    // unload_fpg returns 0 and clears the slot's graphic table.
    EXPECT_EQ(ResourceGame::call(unload_fpg, 5), 0);
    EXPECT_EQ(g[5].grf, nullptr);
    // The next load takes the freed slot 5.
    EXPECT_EQ(ResourceGame::call(load_fpg, name), 5);
    EXPECT_NE(g[5].grf[1], nullptr);
}

// Malformed packs: each is rejected with its error, and nothing outside the file image is
// read (the sanitizer build checks that).
TEST(LoadFpg, RejectsPacksWhoseSizesDoNotFit) {
    struct Case {
        const char* name;
        Bytes file;
        int error;
    };
    // Builds a valid pack, applies one change to its bytes and returns the result, so each case
    // differs from a good file in one place only.
    auto with = [](std::vector<Graphic> grs, auto change) {
        Bytes b = fpg_file(palette(), grs);
        change(b);
        return b;
    };
    const auto one = std::vector<Graphic>{graphic(1, 4, 3, 1, {{1, 1}})};
    // Offset of the first record in the built pack; the cases below patch fields at fixed
    // distances from it.
    const size_t rec = 1352;
    const Case cases[] = {
        {"missing", {}, 105},
        {"wrong magic", with(one, [](Bytes& b) { b[0] = 'm'; }), 106},
        {"shorter than its header", header("fpg", 1000), 106},
        {"record length 0", with(one, [&](Bytes& b) { put32(b, rec + 4, 0); }), 106},
        {"record length negative", with(one, [&](Bytes& b) { put32(b, rec + 4, -64); }), 106},
        {"record runs past the end", with(one, [&](Bytes& b) { put32(b, rec + 4, 1000); }), 106},
        {"record header cut", with(one, [&](Bytes& b) { b.resize(rec + 40); }), 106},
        {"code cut", with(one, [&](Bytes& b) { b.resize(b.size() + 2, 1); }), 106},
        {"pixels past the record", with(one, [&](Bytes& b) { put32(b, rec + 56, 4); }), 106},
        {"points past the record", with(one, [&](Bytes& b) { put32(b, rec + 60, 9); }), 106},
        {"negative points", with(one, [&](Bytes& b) { put32(b, rec + 60, -1); }), 106},
        {"width 0", with(one, [&](Bytes& b) { put32(b, rec + 52, 0); }), 153},
        {"height over 32768", with(one, [&](Bytes& b) { put32(b, rec + 56, 32769); }), 153},
        {"width negative", with(one, [&](Bytes& b) { put32(b, rec + 52, -4); }), 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        if (!c.file.empty()) write_file("a.fpg", c.file);
        const int32_t name = game.text("a.fpg");
        EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_fpg, name); }), c.error);
        // A rejected pack leaves file 0 without an image.
        EXPECT_EQ(g[0].fpg, nullptr);
    }
}

// 32768 is accepted as either width or height, the counterpart of the height over 32768 case
// rejected with 153.
TEST(LoadFpg, TheLargestGraphicFits) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(), {graphic(1, 32768, 1), graphic(2, 1, 32768)}));
    ResourceGame::call(load_fpg, game.text("a.fpg"));
    EXPECT_NE(g[0].grf[1], nullptr);
    EXPECT_NE(g[0].grf[2], nullptr);
}

// The plug-in hook sees the image right after its magic is checked and may change it.
size_t hook_len = 0;
// The hook receives the image pointer and its length, records the length and writes one byte
// before the records are entered.
void fpg_hook(uint8_t* image, int len) {
    hook_len = size_t(len);
    image[1352 + 64 + 4] = 200;  // first pixel of the first graphic
}

TEST(LoadFpg, ThePluginHookMayRewriteTheImage) {
    ResourceGame game;
    const Bytes file = fpg_file(palette(), {graphic(1, 2, 2, 1, {{0, 0}})});
    write_file("a.fpg", file);
    // The hook is stored through the ZorHook type, hence the cast; it is cleared before the checks
    // so a failure cannot leave it set.
    process_fpg = reinterpret_cast<ZorHook>(fpg_hook);
    ResourceGame::call(load_fpg, game.text("a.fpg"));
    process_fpg = nullptr;
    // The length handed to the hook is the whole file size.
    EXPECT_EQ(hook_len, file.size());
    // The rewritten byte is what the loaded graphic shows, so records are entered after the hook
    // runs.
    EXPECT_EQ(grf_pixels(g[0].grf[1])[0], 200);
}

// ---------------------------------------------------------------------------------------
// load_map
// ---------------------------------------------------------------------------------------

TEST(LoadMap, CodesRiseFromThousandAndAreNotReused) {
    // Map codes start at 1000; unloading 1000 does not rewind the counter, so the third load gets
    // 1002.
    ResourceGame game;
    write_file("a.map", map_file(palette(), graphic(0, 3, 2, 5, {{2, 1}})));
    const int32_t name = game.text("a.map");
    EXPECT_EQ(ResourceGame::call(load_map, name), 1000);
    EXPECT_EQ(ResourceGame::call(load_map, name), 1001);
    // unload_map returns the code it was given.
    EXPECT_EQ(ResourceGame::call(unload_map, 1000), 1000);
    EXPECT_EQ(g[0].grf[1000], nullptr);
    EXPECT_EQ(ResourceGame::call(load_map, name), 1002);
    // The map reads as a graphic record.
    uint8_t* r = g[0].grf[1002];
    EXPECT_EQ(grf_an(r), 3);
    EXPECT_EQ(grf_al(r), 2);
    EXPECT_EQ(grf_npuntos(r), 1);
    int x, y;
    grf_centre(r, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(bytes_of(grf_pixels(r), 6), graphic(0, 3, 2, 5).pixels);
}

TEST(LoadMap, MoreThanAThousandMapsIsError100) {
    ResourceGame game;
    write_file("a.map", map_file(palette(), graphic(0, 1, 1)));
    const int32_t name = game.text("a.map");
    // Starting the counter at 1999 skips straight to the last free code: 1999 loads, the next call
    // would need 2000 and fails with 100.
    next_map_code = 1999;
    EXPECT_EQ(ResourceGame::call(load_map, name), 1999);
    EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_map, name); }), 100);
}

TEST(LoadMap, RejectsMapsWhoseSizesDoNotFit) {
    struct Case {
        const char* name;
        Bytes file;
        int error;
    };
    // Builds a valid 4 by 3 map with one point and applies a single change to it.
    auto with = [](auto change) {
        Bytes b = map_file(palette(), graphic(0, 4, 3, 1, {{1, 1}}));
        change(b);
        return b;
    };
    const Case cases[] = {
        {"missing", {}, 143},
        {"wrong magic", with([](Bytes& b) { b[0] = 'f'; }), 144},
        {"cut before the points", with([](Bytes& b) { b.resize(1393); }), 144},
        {"one pixel short", with([](Bytes& b) { b.pop_back(); }), 144},
        {"more points than bytes", with([](Bytes& b) { put16(b, 1392, 60000); }), 144},
        {"width 0", with([](Bytes& b) { put16(b, 8, 0); }), 153},
        {"height 40000", with([](Bytes& b) { put16(b, 10, 40000); }), 153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        if (!c.file.empty()) write_file("a.map", c.file);
        const int32_t name = game.text("a.map");
        EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_map, name); }), c.error);
        // A rejected map uses up no code, so the counter is still 1000.
        EXPECT_EQ(next_map_code, 1000);
    }
}

// ---------------------------------------------------------------------------------------
// load_fnt
// ---------------------------------------------------------------------------------------

TEST(LoadFnt, Metrics) {
    struct Case {
        const char* name;
        std::vector<Glyph> glyphs;
        _fnt_info info;
    };
    // The expected values match ancho as the truncated mean glyph width (8 and 11 give 9), espacio
    // as half of that (4), and alto as the largest height plus incY (5+2 = 7 against 9+0 = 9, and
    // 3+10 = 13 against 12+0 = 12).
    const Case cases[] = {
        {"A 8 wide, B 11 wide", {{'A', 8, 5, 2}, {'B', 11, 9, 0}}, {9, 4, 0, 9}},
        {"tallest by incY", {{'a', 4, 3, 10}, {'b', 4, 12, 0}}, {4, 2, 0, 13}},
        {"no glyph at all", {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        write_file("a.fnt", fnt_file(c.glyphs));
        // The first font loaded takes code 1; code 0 holds the system font.
        EXPECT_EQ(ResourceGame::call(load_fnt, game.text("a.fnt")), 1);
        EXPECT_EQ(f_i[1].ancho, c.info.ancho);
        EXPECT_EQ(f_i[1].espacio, c.info.espacio);
        EXPECT_EQ(f_i[1].espaciado, 0);
        EXPECT_EQ(f_i[1].alto, c.info.alto);
        // fnt points at the glyph table inside the font image, 1356 bytes from its start.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(fnt), fonts[1] + 1356);
        if (!c.glyphs.empty()) {
            const TABLAFNT& t = fnt[c.glyphs[0].ch];
            EXPECT_EQ(t.ancho, c.glyphs[0].ancho);
            // The first pixel byte of the glyph equals its character, which shows the table offset
            // points at the right glyph data.
            EXPECT_EQ(fonts[1][t.offset], c.glyphs[0].ch);
        }
    }
}

// Codes 1 to 31 are handed out; the 32nd load raises 113, and an unloaded code is handed out
// again.
TEST(LoadFnt, ThirtyOneFontsThenError113) {
    ResourceGame game;
    write_file("a.fnt", fnt_file({{'A', 1, 1, 0}}));
    const int32_t name = game.text("a.fnt");
    for (int n = 1; n < 32; n++)
        ASSERT_EQ(ResourceGame::call(load_fnt, name), n);
    EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_fnt, name); }), 113);
    EXPECT_EQ(ResourceGame::call(unload_fnt, 7), 7);
    EXPECT_EQ(fonts[7], nullptr);
    EXPECT_EQ(ResourceGame::call(load_fnt, name), 7);
}

TEST(LoadFnt, RejectsFontsWhoseGlyphsDoNotFit) {
    struct Case {
        const char* name;
        Bytes file;
        int error;
    };
    auto with = [](auto change) {
        Bytes b = fnt_file({{'A', 3, 2, 0}});
        change(b);
        return b;
    };
    // Start of the table entry for 'A'; the cases patch width at +0, height at +4 and the pixel
    // offset at +12.
    const size_t a = 1356 + 16 * 'A';
    const Case cases[] = {
        {"missing", {}, 114},
        {"wrong magic", with([](Bytes& b) { b[2] = 'x'; }), 115},
        {"cut inside the table", with([](Bytes& b) { b.resize(3000); }), 115},
        {"glyph past the end", with([&](Bytes& b) { b.pop_back(); }), 115},
        {"glyph offset negative", with([&](Bytes& b) { put32(b, a + 12, -4); }), 115},
        {"glyph width negative", with([&](Bytes& b) { put32(b, a, -3); }), 115},
        {"glyph height 0", with([&](Bytes& b) { put32(b, a + 4, 0); }), 115},
        {"glyph huge", with([&](Bytes& b) { put32(b, a + 4, 0x7FFFFFFF); }), 115},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceGame game;
        if (!c.file.empty()) write_file("a.fnt", c.file);
        const int32_t name = game.text("a.fnt");
        EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(load_fnt, name); }), c.error);
        // A rejected font leaves slot 1 empty.
        EXPECT_EQ(fonts[1], nullptr);
    }
}

// ---------------------------------------------------------------------------------------
// Unloading
// ---------------------------------------------------------------------------------------

TEST(Unload, BadFileCodesAreError109) {
    // -1 and 64 lie outside the file range, and 3 is in range but has nothing loaded; all three
    // give 109.
    const int32_t codes[] = {-1, 64, 3};
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        ResourceGame game;
        EXPECT_EQ(ResourceGame::error_of([&] { ResourceGame::call(unload_fpg, code); }), 109);
    }
}

// File 0 shares its graphic table with maps, so unloading its pack clears only the pack's codes.
TEST(Unload, FileZeroKeepsItsMaps) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(), {graphic(1, 1, 1)}));
    write_file("a.map", map_file(palette(), graphic(0, 1, 1)));
    ASSERT_EQ(ResourceGame::call(load_fpg, game.text("a.fpg")), 0);
    ASSERT_EQ(ResourceGame::call(load_map, game.text("a.map")), 1000);
    EXPECT_EQ(ResourceGame::call(unload_fpg, 0), 0);
    EXPECT_EQ(g[0].fpg, nullptr);
    // The table remains after the unload, so map 1000 is still entered in it.
    ASSERT_NE(g[0].grf, nullptr);  // the permanent table stays
    EXPECT_EQ(g[0].grf[1], nullptr);
    EXPECT_NE(g[0].grf[1000], nullptr);
    // A new pack takes file 0 again, next to the map.
    EXPECT_EQ(ResourceGame::call(load_fpg, game.text("a.fpg")), 0);
    EXPECT_NE(g[0].grf[1000], nullptr);
}

TEST(Unload, MapsAndFontsOutsideTheirRangesAreIgnored) {
    ResourceGame game;
    // Only 1000 to 1999 are map codes and only 1 to 31 font codes; every code tried here is either
    // outside those ranges or has nothing loaded, and each call just returns its argument.
    const int32_t codes[] = {-1, 0, 999, 1000, 1999, 2000};
    for (int32_t code : codes)
        EXPECT_EQ(ResourceGame::call(unload_map, code), code);
    const int32_t font_codes[] = {-1, 0, 5, 32};
    for (int32_t code : font_codes)
        EXPECT_EQ(ResourceGame::call(unload_fnt, code), code);
    EXPECT_NE(fonts[0], nullptr);  // the system font is never unloaded
}

// Planes drawing from an image are stopped before it is freed.
TEST(Unload, StopsPlanesThatDrawFromTheFreedImage) {
    ResourceGame game;
    write_file("a.fpg", fpg_file(palette(), {graphic(1, 2, 2), graphic(2, 2, 2)}));
    write_file("b.fpg", fpg_file(palette(), {graphic(1, 2, 2)}));
    write_file("a.map", map_file(palette(), graphic(0, 2, 2)));
    ASSERT_EQ(ResourceGame::call(load_fpg, game.text("a.fpg")), 0);
    ASSERT_EQ(ResourceGame::call(load_fpg, game.text("b.fpg")), 1);
    ASSERT_EQ(ResourceGame::call(load_map, game.text("a.map")), 1000);
    // iscroll[0] is reset to an empty entry first; on = 2 with two maps is a plane drawing from
    // both files.
    iscroll[0] = {};
    iscroll[0].on = 2;
    iscroll[0].map1 = grf_pixels(g[0].grf[1]);
    iscroll[0].map2 = grf_pixels(g[1].grf[1]);
    iscroll[1].on = 1;
    iscroll[1].map1 = grf_pixels(g[1].grf[1]);
    // im7 planes may draw from a map or from an ext image; both kinds of pointer are checked.
    im7[3].on = 1;
    im7[3].map = grf_pixels(g[0].grf[1000]);
    im7[4].on = 1;
    im7[4].ext = grf_pixels(g[0].grf[2]);

    // Unloading file 0 stops every plane with a pointer into its pack, here iscroll[0] through
    // map1 and im7[4] through ext.
    ResourceGame::call(unload_fpg, 0);
    EXPECT_EQ(iscroll[0].on, 0);
    EXPECT_EQ(iscroll[0].map1, nullptr);
    EXPECT_EQ(iscroll[1].on, 1);  // draws from file 1 only
    EXPECT_EQ(im7[3].on, 1);      // the map is not part of file 0's pack
    EXPECT_EQ(im7[4].on, 0);
    // Freeing the map stops the plane that draws from it and clears its pointer.
    ResourceGame::call(unload_map, 1000);
    EXPECT_EQ(im7[3].on, 0);
    EXPECT_EQ(im7[3].map, nullptr);
}

}  // namespace
