// PCX screenshots: exact run-length bytes, the file layout, and a written screenshot read
// back by ImageMagick.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inter.h"
#include "palette.h"
#include "pcx.h"
#include "run.h"
#include "tool_support.h"

namespace {

std::vector<uint8_t> encode(const std::vector<uint8_t>& img, int w, int h) {
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 2);
    out.resize(pcx_encode(img.data(), w, h, out.data()));
    return out;
}

TEST(Pcx, EncodesRunsOfPixels) {
    struct Case {
        const char* name;
        std::vector<uint8_t> pixels;
        int w, h;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a 100-pixel line of 7", std::vector<uint8_t>(100, 7), 100, 1, {255, 7, 229, 7}},
        {"a lone 200", {200}, 1, 1, {193, 200}},
        {"a lone 40", {40}, 1, 1, {40}},
        {"a lone 63 stays one byte", {63}, 1, 1, {63}},
        {"a lone 64 is escaped", {64}, 1, 1, {193, 64}},
        {"runs end at the line end", {5, 5, 5, 5}, 2, 2, {194, 5, 194, 5}},
        {"63 then 1", std::vector<uint8_t>(64, 9), 64, 1, {255, 9, 9}},
        {"changes of value", {1, 2, 2, 3}, 4, 1, {1, 194, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.pixels, c.w, c.h), c.bytes);
    }
}

TEST(Pcx, FileHasHeaderPixelsAndPalette) {
    for (int i = 0; i < 768; i++)
        dac[i] = uint8_t(i % 64);
    set_dac();  // the palette the window shows is the one written
    const std::vector<uint8_t> img = {1, 2, 3, 200, 200, 200};
    FILE* f = std::tmpfile();
    ASSERT_EQ(graba_PCX(img.data(), 3, 2, f), 0);
    std::rewind(f);
    std::vector<uint8_t> file;
    for (int c; (c = std::fgetc(f)) != EOF;)
        file.push_back(uint8_t(c));
    std::fclose(f);
    ASSERT_EQ(file.size(), 128u + 5 + 1 + 768);
    const uint8_t head[] = {10, 5, 1, 8, 0, 0, 0, 0, 2, 0, 1, 0, 3, 0, 2, 0};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), file.begin()));
    EXPECT_EQ(file[65], 1);                  // one colour plane
    EXPECT_EQ(file[66] | file[67] << 8, 3);  // bytes per line
    EXPECT_EQ(file[70] | file[71] << 8, 3);  // Hresol
    EXPECT_EQ(file[72] | file[73] << 8, 2);  // Vresol
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 133),
              (std::vector<uint8_t>{1, 2, 3, 195, 200}));
    EXPECT_EQ(file[133], 12);
    for (int i = 0; i < 768; i++)
        ASSERT_EQ(file[134 + size_t(i)], (i % 64) * 4);
}

TEST(Pcx, ScreenshotReadBackByImageMagick) {
    if (!zortest::have_tool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    zortest::ScratchCwd dir;
    vga_an = 37;  // odd width, runs of every kind
    vga_al = 5;
    std::vector<uint8_t> img(37 * 5);
    for (size_t i = 0; i < img.size(); i++)
        img[i] = uint8_t(i < 70 ? 200 : (i * 7) % 256);
    for (int i = 0; i < 256; i++) {
        paleta[3 * i] = uint8_t(i % 64);
        paleta[3 * i + 1] = uint8_t((i / 4) % 64);
        paleta[3 * i + 2] = uint8_t(63 - i % 64);
    }
    std::memcpy(dac, paleta, sizeof dac);
    set_dac();
    snapshot(img.data(), vga_an, vga_al);
    snapshot(img.data(), vga_an, vga_al);
    ASSERT_TRUE(std::filesystem::exists("SNAP0000.PCX"));
    ASSERT_TRUE(std::filesystem::exists("SNAP0001.PCX"));
    std::vector<uint8_t> rgb = zortest::decode_rgb("SNAP0001.PCX", 37, 5);
    ASSERT_EQ(rgb.size(), img.size() * 3);
    for (size_t i = 0; i < img.size(); i++)
        for (int c = 0; c < 3; c++)
            ASSERT_EQ(rgb[3 * i + size_t(c)], paleta[3 * img[i] + size_t(c)] * 4) << "pixel " << i;
}

// Names already taken, whatever they are, are skipped: a FIFO no one reads (an open would
// wait for ever) and a link to a file that is not there (writing through it would create a
// file wherever it points).
TEST(Pcx, ScreenshotSkipsNamesThatAreTaken) {
    zortest::ScratchCwd dir;
    vga_an = 4;
    vga_al = 2;
    std::vector<uint8_t> img(8, 3);
    ASSERT_EQ(mkfifo("SNAP0000.PCX", 0644), 0);
    std::filesystem::create_symlink("elsewhere.pcx", "SNAP0001.PCX");
    alarm(30);  // a wait on the FIFO fails the test instead of stalling it
    snapshot(img.data(), vga_an, vga_al);
    alarm(0);
    EXPECT_TRUE(std::filesystem::is_fifo("SNAP0000.PCX"));
    EXPECT_FALSE(std::filesystem::exists("elsewhere.pcx"));
    const std::vector<uint8_t> shot = zortest::read_bytes("SNAP0002.PCX");
    ASSERT_GT(shot.size(), size_t(pcx_header_size));
    EXPECT_EQ(shot[0], 10);  // a PCX file
}

}  // namespace
