// The README's five-minute walk-through, followed as a newcomer would: its commands pasted
// into a shell from a folder holding the build, then the game it makes, played headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "../shared/run/tool_support.h"
#include "run.h"

namespace {

// The shell lines of the README between the walk-through's markers, without the code
// fences. The last line plays the game in a window; it is left to the test.
std::string walkthrough_script(std::string& play_line) {
    const std::string readme = zortest::read_file(ZOR_SOURCE_DIR "/README.md");
    const size_t start = readme.find("<!-- walkthrough -->");
    const size_t end = readme.find("<!-- end of walkthrough -->");
    if (start == std::string::npos || end == std::string::npos || end < start) return "";
    std::istringstream lines(readme.substr(start, end - start));
    std::string line, script;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        if (line.rfind("```", 0) != 0 && line.rfind("<!--", 0) != 0) all.push_back(line);
    while (!all.empty() && all.back().empty())
        all.pop_back();
    if (all.empty()) return "";
    play_line = all.back();
    all.pop_back();
    for (const std::string& l : all)
        script += l + "\n";
    return script;
}

TEST(Readme, WalkThroughMakesAGameThatRuns) {
    if (!zortest::have_tool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    std::string play;
    const std::string script = walkthrough_script(play);
    ASSERT_FALSE(script.empty()) << "no walk-through in the README";
    EXPECT_EQ(play.rfind("./ball", 0), 0u) << play;

    zortest::TempDir dir;
    std::filesystem::create_directory_symlink(ZOR_BUILD_DIR, dir.file("build"));
    ASSERT_TRUE(zortest::write_file(dir.file("walk.sh"), "set -e\n" + script));
    zortest::RunResult r = zortest::run_shell("cd " + dir.path() + " && bash walk.sh");
    ASSERT_EQ(r.status, 0) << r.out;

    r = zortest::run_program({dir.file("mygame/ball"), "--headless", "--no-splash", "--fixed-clock",
                              "--frames", "30", "--dump-frames", "frames"},
                             dir.file("mygame"));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<uint8_t> rgb =
        zortest::decode_rgb(dir.file("mygame/frames/frame00029.bmp"), 320, 200);
    ASSERT_FALSE(rgb.empty());
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgb[(size_t(y) * 320 + size_t(x)) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The ball in the middle, yellow; the screen around it black; the help text in line 190.
    const std::vector<int> centre = pixel(160, 100);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 200);
    EXPECT_LT(centre[2], 80);
    EXPECT_EQ(pixel(20, 20), (std::vector<int>{0, 0, 0}));
    int text = 0;
    for (int y = 186; y < 196; y++)
        for (int x = 0; x < 320; x++)
            text += pixel(x, y) != std::vector<int>{0, 0, 0};
    EXPECT_GT(text, 50);
}

}  // namespace
