// The example games written in Zor against their hand-written assembly: each pair, run
// headless on the fixed clock from the same data, must present the same frames, byte for
// byte, and end the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run.h"

namespace {

namespace fs = std::filesystem;

struct ExampleGame {
    const char* name;
    const char* zasm;  // under examples/
    const char* zs;    // under examples/
    const char* data;  // under build/examples/, copied into the folder each version runs in
};

constexpr ExampleGame games[] = {
    {"GemChase", "demo/demo.zasm", "demo/demo.zs", "demo/data"},
    {"HillRun", "hills/hills.zasm", "hills/hills.zs", "hills/data"},
    {"Rocket", "anim/anim.zasm", "anim/anim.zs", "anim/data"},
    {"PlugDemo", "plugin/plugdemo.zasm", "plugin/plugdemo.zs", "plugin"},
    {"Family", "family.zasm", "family.zs", ""},
};

constexpr int frames_compared = 600;

struct Played {
    int status = -1;
    std::string out;
    std::vector<std::string> frames;  // the bytes of every dumped frame, in order
};

// Copies the game's data files (not folders) into `dir`, runs `image` there and reads the
// frames back.
Played play(const std::string& image, const ExampleGame& g, const std::string& dir) {
    if (g.data[0]) {
        for (const fs::directory_entry& f :
             fs::directory_iterator(ZOR_BUILD_DIR "/examples/" + std::string(g.data)))
            if (f.is_regular_file() && f.path().extension() != ".zx" &&
                f.path().extension() != ".zmap")
                fs::copy_file(f.path(), dir + "/" + f.path().filename().string());
    }
    const zortest::RunResult r = zortest::run_program({ZOR32RUN_BIN, "--headless", "--fixed-clock",
                                                       "--frames", std::to_string(frames_compared),
                                                       "--dump-frames", dir + "/frames", image},
                                                      dir);
    Played p{r.status, r.out, {}};
    for (int n = 0;; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frames/frame%05d.bmp", n);
        if (!fs::exists(dir + name)) break;
        p.frames.push_back(zortest::read_file(dir + name));
    }
    return p;
}

class ZorExample : public testing::TestWithParam<ExampleGame> {};

TEST_P(ZorExample, ShowsTheFramesOfItsAssemblyVersion) {
    const ExampleGame& g = GetParam();
    const std::string src = ZOR_SOURCE_DIR "/examples/";
    zortest::TempDir work, asm_dir, zor_dir;

    zortest::RunResult r = zortest::run_shell(std::string(ZORASM_BIN) + " -o " +
                                              work.file("asm.zx") + " " + src + g.zasm);
    ASSERT_EQ(r.status, 0) << r.out;
    r = zortest::run_shell(std::string(ZORC_BIN) + " -o " + work.file("zor.zx") + " " + src + g.zs);
    ASSERT_EQ(r.status, 0) << r.out;

    const Played a = play(work.file("asm.zx"), g, asm_dir.path());
    const Played z = play(work.file("zor.zx"), g, zor_dir.path());
    EXPECT_EQ(z.status, a.status) << "assembly:\n" << a.out << "\nZor:\n" << z.out;
    ASSERT_GT(a.frames.size(), 10u);
    ASSERT_EQ(z.frames.size(), a.frames.size());
    for (size_t n = 0; n < a.frames.size(); n++)
        ASSERT_TRUE(z.frames[n] == a.frames[n]) << "frame " << n << " differs";
}

INSTANTIATE_TEST_SUITE_P(Examples, ZorExample, testing::ValuesIn(games),
                         [](const testing::TestParamInfo<ExampleGame>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
