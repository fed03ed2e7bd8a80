// Whole games on the dummy driver with the frame dump on: what the dumped frames show of
// the fade, the restore types and the command-line options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "framedump.h"
#include "harness.h"
#include "palette.h"
#include "spans.h"
#include "tool_support.h"
#include "zorasm.h"

namespace {

namespace fs = std::filesystem;

// A main process that runs forever, one frame at a time.
constexpr const char* idle_game = "main:\n lfrm 0\n ljmp main\n";

std::string frame_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.bmp", n);
    return name;
}

TEST(FrameDump, FadeFromBlackShowsInTheDumpedPalettes) {
    if (!zortest::have_tool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    zortest::ScratchCwd dir;
    zortest::Game g(idle_game);
    dump_dir = ".";
    for (int i = 0; i < 768; i++)
        paleta[i] = uint8_t(20 + i % 44);
    for (int i = 0; i < 320 * 200; i++)
        copia2[i] = uint8_t(i);
    mem[restore_type] = 1;  // complete restore: every frame is the background
    ASSERT_EQ(g.frames(10), 10);
    const int offsets[] = {56, 48, 40, 32, 24, 16, 8, 0, 0, 0};
    for (int f = 0; f < 10; f++) {
        SCOPED_TRACE(frame_name(f));
        // Our own bytes, then an independent reader's view of them.
        std::vector<uint8_t> active(768);
        for (int i = 0; i < 768; i++)
            active[i] = uint8_t(std::max(0, paleta[i] - offsets[f]));
        EXPECT_EQ(zortest::read_bytes(frame_name(f)), bmp_8bit(copia2, 320, 200, active.data()));
        std::vector<uint8_t> rgb = zortest::decode_rgb(frame_name(f), 320, 200);
        ASSERT_EQ(rgb.size(), 320u * 200 * 3);
        for (int n = 0; n < 256; n++)
            for (int c = 0; c < 3; c++)
                ASSERT_EQ(rgb[3 * size_t(n) + size_t(c)], active[3 * size_t(n) + size_t(c)] * 4)
                    << "colour " << n;
    }
    EXPECT_EQ(mem[fading], 0);
}

// One game per case: each case runs in its own process, as start-up runs once per program.
struct RestoreCase {
    const char* name;
    int restore;
    uint8_t kept;  // the dumped pixel drawn before the frame
};
struct RestoreTypes : ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreTypes, InTheFrames) {
    const RestoreCase& c = GetParam();
    zortest::ScratchCwd dir;
    zortest::Game g(idle_game);
    dump_dir = ".";
    mem[restore_type] = c.restore;
    ASSERT_EQ(g.frames(1), 1);
    copia[321] = 9;  // drawn into the frame buffer outside any sprite
    ASSERT_EQ(g.frames(1), 1);
    std::vector<uint8_t> b = zortest::read_bytes(frame_name(1));
    ASSERT_EQ(b.size(), 1078u + 320 * 200);
    EXPECT_EQ(b[1078 + 198 * 320 + 1], c.kept);  // line 1, stored bottom-up
}

INSTANTIATE_TEST_SUITE_P(FrameDump, RestoreTypes,
                         ::testing::Values(RestoreCase{"partial_nothing_marked", 0, 9},
                                           RestoreCase{"complete", 1, 0},
                                           RestoreCase{"none", 2, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameDump, WholeScreenMarkRestoresEverythingNextFrame) {
    zortest::Game g(idle_game);
    mem[restore_type] = 0;
    ASSERT_EQ(g.frames(1), 1);
    std::memset(copia, 5, 320 * 200);
    volcado_parcial(0, 0, 320, 200);  // as a full-screen object's box would
    ASSERT_EQ(g.frames(1), 1);
    for (int i = 0; i < 320 * 200; i++)
        ASSERT_EQ(copia[i], 0) << i;
}

TEST(FrameDump, BinaryWritesEveryPresentedFrame) {
    zortest::ScratchCwd dir;
    // Fades in, switches to complete dump and no restore, reads a key each frame and ends in
    // its sixth frame, which is still presented.
    const char* src = R"(global n
main:
 lcar dump_type
 lcar 1
 lasi
 lasp
 lcar restore_type
 lcar 2
 lasi
 lasp
loop:
 call key 30
 lasp
 lfrm 0
 lcar n
 lipt
 lcar 5
 lmai
 ljpf loop
 lret 0
)";
    zorasm::Result r = zorasm::assemble(src);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_TRUE(zorasm::write_image_file("game.zor", r.image.words));
    const std::string cmd = std::string(ZOR32RUN_BIN) +
                            " --headless --fixed-clock --dump-frames out/frames game.zor"
                            " > stdout.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << zortest::read_bytes("stdout.txt").data();
    for (int f = 0; f < 6; f++) {
        SCOPED_TRACE(frame_name(f));
        const std::string path = "out/frames/" + frame_name(f);
        ASSERT_TRUE(fs::exists(path));
        EXPECT_EQ(fs::file_size(path), 1078u + 320 * 200);
        if (zortest::have_tool("convert")) {
            EXPECT_EQ(zortest::decode_rgb(path, 320, 200).size(), 320u * 200 * 3);
        }
    }
    EXPECT_FALSE(fs::exists("out/frames/" + frame_name(6)));
}

}  // namespace
