// The built zorc, zor32run and zorpack on Zor sources: files written, exit statuses, the
// error report on standard error, includes, `zor32run GAME.zs`, packing a source, and the
// run-time finding a game's debug map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "archive.h"
#include "bmp_frame.h"
#include "debug_map.h"
#include "resource_fixtures.h"
#include "inter.h"
#include "run.h"
#include "startup.h"
#include "zorasm.h"
#include "zorc.h"

namespace fs = std::filesystem;
using zortest::read_file;
using zortest::run_shell;
using zortest::TempDir;
using zortest::write_file;

namespace {

// Paths of the built compiler and run-time, fixed when the tests are built; the commands below
// pass them through q so that a path with spaces stays one shell word.
const std::string zorc_bin = ZORC_BIN;
const std::string runtime = ZOR32RUN_BIN;

// Wraps s in single quotes so the shell takes it as one word without expanding it, e.g. q("a b")
// gives 'a b'.
std::string q(const std::string& s) { return "'" + s + "'"; }

// Runs `command` in `dir` with the headless drivers; stderr joins stdout.
zortest::RunResult sh(const std::string& dir, const std::string& command) {
    // The command runs only if the cd succeeds; the dummy video and audio drivers let the run-time
    // start without a display or a sound device.
    return run_shell("cd " + q(dir) + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + command);
}

// n reaches 3 on the third frame and the game exits before that frame is shown, so a run ends with
// status 3, which the run and pack tests below check.
const char* const game_source = R"(// counts to three, then ends with status 3
global n;
process main() {
    loop {
        n++;
        if (n == 3) exit(n);
        frame;
    }
}
)";

// With no options the image and the map go beside the source, in src/, not in the working folder.
TEST(ZorcCommand, WritesTheImageAndTheMapBesideTheSource) {
    TempDir dir;
    fs::create_directories(dir.file("src"));
    ASSERT_TRUE(write_file(dir.file("src/game.zs"), game_source));
    zortest::RunResult r = sh(dir.path(), q(zorc_bin) + " src/game.zs");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    // The expected image is compiled in-process by the compiler library, so byte equality shows
    // that the command writes the same words.
    zorc::Output want = zorc::compile_file(dir.file("src/game.zs"));
    ASSERT_TRUE(want.ok());
    const std::vector<uint8_t> bytes = zorasm::image_file_bytes(want.words);
    EXPECT_EQ(read_file(dir.file("src/game.zx")), std::string(bytes.begin(), bytes.end()));
    DebugMap map;
    ASSERT_TRUE(map.parse(read_file(dir.file("src/game.zmap"))));
    ASSERT_EQ(map.processes.size(), 1u);
    EXPECT_EQ(map.processes[0].name, "main");
    // The map records the source path as it was given on the command line, relative to the working
    // folder.
    EXPECT_EQ(map.files[0], "src/game.zs");

    // -o names the image; the map follows it.
    r = sh(dir.path(), q(zorc_bin) + " -o out.img src/game.zs");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir.file("out.img")));
    EXPECT_TRUE(fs::exists(dir.file("out.zmap")));
}

// Status 1 means a compile, read or write failure; status 2 means a bad command line, which
// compiles nothing.
TEST(ZorcCommand, ExitStatusesAndTheErrorReport) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("bad.zs"), "process main() {\n\tx = nope;\n\ty = 1 +;\n}\n"));
    ASSERT_TRUE(write_file(dir.file("good.zs"), game_source));
    struct Case {
        const char* args;
        int status;
        const char* output;  // exact, or null when only the status matters
    };
    // Each report is file:line:column, then the source line, then a caret under that column, with
    // leading tabs kept so the caret lines up: in "\tx = nope;" the tab is column 1 and 'n' is
    // column 6, so the caret line is a tab, four spaces and '^'.
    const Case cases[] = {
        {"bad.zs", 1,
         "bad.zs:2:6: error: undeclared name 'nope'\n\tx = nope;\n\t    ^\n"
         "bad.zs:3:9: error: expected an expression, found ';'\n\ty = 1 +;\n\t       ^\n"},
        {"missing.zs", 1, "missing.zs:1:1: error: cannot read the file\n\n^\n"},
        {"", 2, nullptr},
        {"-x good.zs", 2, nullptr},
        {"good.zs -o", 2, nullptr},
        {"good.zs bad.zs", 2, nullptr},
        {"-o no/such/folder/g.zx good.zs", 1, nullptr},
        {"--help", 0, nullptr},
    };
    for (const Case& c : cases) {
        zortest::RunResult r = sh(dir.path(), q(zorc_bin) + " " + c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
        if (c.output) { EXPECT_EQ(r.out, c.output) << c.args; }
    }
    // The failed compile of bad.zs leaves no image behind.
    EXPECT_FALSE(fs::exists(dir.file("bad.zx")));
}

// main.zs includes parts/a.zs twice, so a successful run also shows that a repeated include
// compiles.
TEST(ZorcCommand, IncludesFromTheIncludersFolderThenTheDashIFolders) {
    TempDir dir;
    fs::create_directories(dir.file("game/parts"));
    fs::create_directories(dir.file("lib"));
    ASSERT_TRUE(write_file(dir.file("game/main.zs"),
                           "include \"parts/a.zs\";\ninclude \"common.zs\";\n"
                           "include \"parts/a.zs\";\nprocess main() { exit(A + B); }\n"));
    ASSERT_TRUE(write_file(dir.file("game/parts/a.zs"), "const A = 40;\n"));
    ASSERT_TRUE(write_file(dir.file("lib/common.zs"), "const B = 2;\n"));
    zortest::RunResult r = sh(dir.path(), q(zorc_bin) + " game/main.zs");
    EXPECT_EQ(r.status, 1);
    // rfind(..., 0) == 0 checks that the output starts with this text; column 9 is the opening
    // quote of "common.zs".
    EXPECT_EQ(
        r.out.rfind("game/main.zs:2:9: error: cannot read the included file \"common.zs\"", 0), 0u)
        << r.out;
    r = sh(dir.path(), q(zorc_bin) + " -I lib game/main.zs && " + q(runtime) +
                           " --headless --quiet game/main.zx");
    // A + B is 40 + 2, so status 42 shows that both constants came through their includes.
    EXPECT_EQ(r.status, 42) << r.out;

    // An error in an included file names that file.
    ASSERT_TRUE(write_file(dir.file("lib/common.zs"), "const B = ;\n"));
    r = sh(dir.path(), q(zorc_bin) + " -I lib game/main.zs");
    // The report names the included file by the path it was found at through -I; column 11 is the
    // ';' after "const B = ".
    EXPECT_EQ(r.out.rfind("lib/common.zs:1:11: error: expected an expression, found ';'", 0), 0u)
        << r.out;
}

// The run-time compiles the source in memory, so no image or map appears beside it.
TEST(ZorcRuntime, RunsASourceDirectlyWithoutWritingFiles) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("game.zs"), game_source));
    zortest::RunResult r = sh(dir.path(), q(runtime) + " --headless --quiet game.zs");
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_FALSE(fs::exists(dir.file("game.zx")));
    EXPECT_FALSE(fs::exists(dir.file("game.zmap")));

    // Compile errors print as zorc prints them, and the status is 1.
    ASSERT_TRUE(write_file(dir.file("bad.zs"), "process main() {\n    frame(;\n}\n"));
    zortest::RunResult from_runtime = sh(dir.path(), q(runtime) + " --headless --quiet bad.zs");
    zortest::RunResult from_zorc = sh(dir.path(), q(zorc_bin) + " bad.zs");
    EXPECT_EQ(from_runtime.status, 1);
    EXPECT_EQ(from_runtime.out, from_zorc.out);
    // In "    frame(;" the four spaces take columns 1 to 4 and "frame(" takes columns 5 to 10, so
    // the ';' is column 11.
    EXPECT_NE(from_runtime.out.find("bad.zs:2:11: error:"), std::string::npos) << from_runtime.out;
}

// The example game of the language's description, as it stands there, played for a few
// frames: the ball (graphic 1 of game.fpg) at (160, 100) and the hint text at the bottom.
TEST(ZorcRuntime, TheBallGameDrawsItsBallAndItsText) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("ball.zs"), R"(// ball.zs: a ball that the cursor keys move; Escape ends the game.
global fpg;

process main() {
    fpg = load_fpg("game.fpg");
    write(0, 160, 190, 7, "Cursor keys move - Escape ends");
    ball(160, 100);
    while (!key(_ESC)) frame;
    exit(0);
}

process ball(x, y) {
    file = fpg;
    graph = 1;
    loop {
        if (key(_LEFT))  x -= 4;
        if (key(_RIGHT)) x += 4;
        if (key(_UP))    y -= 4;
        if (key(_DOWN))  y += 4;
        frame;
    }
}
)"));
    // Graphic 1 is an 8 x 8 square of colour 200, a colour nothing else in the frame uses.
    fixtures::Graphic ball = fixtures::graphic(1, 8, 8);
    for (uint8_t& px : ball.pixels) px = 200;
    fixtures::write_file(dir.file("game.fpg"), fixtures::fpg_file(fixtures::palette(), {ball}));
    // With --frames 3 the dumps are numbered from 0, so frame00002.bmp is the last frame drawn.
    zortest::RunResult r = sh(dir.path(), q(runtime) +
                                              " --headless --quiet --no-splash --fixed-clock "
                                              "--frames 3 --dump-frames frames ball.zs");
    EXPECT_EQ(r.status, 0) << r.out;
    zortest::Frame f = zortest::read_frame(dir.file("frames/frame00002.bmp"));
    ASSERT_EQ(f.w, 320);
    // The 8 x 8 ball centred on (160, 100), and nothing of it around.
    EXPECT_EQ(f.count(156, 96, 164, 104, 200, 200), 64);
    EXPECT_EQ(f.count(140, 80, 180, 120, 200, 200), 64);
    // The text, anchored at its bottom centre (code 7) on (160, 190).
    EXPECT_GT(f.count(60, 180, 260, 191, 1, 255), 50);
    EXPECT_EQ(f.count(0, 0, 320, 170, 1, 199), 0);
}

// zorpack takes the run-time, the source, a data folder and the output name, and compiles the
// source itself.
TEST(ZorcPack, PacksASourceWithItsMapAndTheRuntimeFindsTheMap) {
    TempDir dir;
    fs::create_directories(dir.file("data"));
    ASSERT_TRUE(write_file(dir.file("game.zs"), game_source));
    ASSERT_TRUE(write_file(dir.file("data/level.txt"), "1"));
    zortest::RunResult r =
        sh(dir.path(), std::string(ZORPACK_BIN) + " " + q(runtime) + " game.zs data packed");
    ASSERT_EQ(r.status, 0) << r.out;
    r = sh(dir.path(), "./packed --headless --quiet");
    EXPECT_EQ(r.status, 3) << r.out;
    // unzip can list the packed executable, so the appended data is a zip archive that holds the
    // map and the data file.
    r = run_shell("unzip -l " + q(dir.file("packed")));
    EXPECT_NE(r.out.find("game.zmap"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level.txt"), std::string::npos) << r.out;

    // The run-time reads the map from the packed archive, and beside a plain image.
    const std::string packed = dir.file("packed");
    // A non-zero datsize from the trailer means that an archive is appended; alloc_mem must run
    // before load_image fills memory.
    PackedTrailer t = read_trailer(packed.c_str());
    ASSERT_NE(t.datsize, 0);
    alloc_mem();
    ASSERT_EQ(load_image(packed.c_str(), packed.c_str(), t.exesize, t.datsize), LoadResult::loaded);
    testing::internal::CaptureStdout();
    find_debug_map(packed, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // a map changes no output
    ASSERT_EQ(debug_map.processes.size(), 1u);
    EXPECT_EQ(debug_map.processes[0].name, "main");
    datastartpos = 0;

    r = sh(dir.path(), q(zorc_bin) + " -o plain.zx game.zs");
    ASSERT_EQ(r.status, 0);
    // plain.zmap was written beside plain.zx by zorc -o, so the map is found next to the image.
    find_debug_map(dir.file("plain.zx"), false);
    EXPECT_EQ(debug_map.processes.size(), 1u);
    // No none.zx exists; the map that the previous lookup loaded is cleared, not kept.
    find_debug_map(dir.file("none.zx"), false);
    EXPECT_TRUE(debug_map.empty());

    // A source with errors is not packed.
    ASSERT_TRUE(write_file(dir.file("bad.zs"), "process main() { nope(); }\n"));
    r = sh(dir.path(), std::string(ZORPACK_BIN) + " " + q(runtime) + " bad.zs bad_packed");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.zs:1:18: error: undeclared name 'nope'"), std::string::npos) << r.out;
    // The failed compile writes no packed executable.
    EXPECT_FALSE(fs::exists(dir.file("bad_packed")));
}

TEST(ZorcPack, WebSiteFromASourceHasTheMapBesideTheGame) {
    TempDir dir;
    fs::create_directories(dir.file("web"));
    // Each web file holds only its own name; what matters is that the folder named by ZOR32RUN_WEB
    // is present.
    for (const char* name : {"index.html", "zor32run.js", "zor32run.wasm"})
        ASSERT_TRUE(write_file(dir.file(std::string("web/") + name), name));
    ASSERT_TRUE(write_file(dir.file("game.zs"), game_source));
    zortest::RunResult r =
        sh(dir.path(), "ZOR32RUN_WEB=web " + std::string(ZORPACK_BIN) + " --web game.zs site");
    ASSERT_EQ(r.status, 0) << r.out;
    zorc::Output want = zorc::compile_file(dir.file("game.zs"));
    const std::vector<uint8_t> bytes = zorasm::image_file_bytes(want.words);
    // The site holds the compiled image, byte for byte what the compiler library makes, with its
    // map beside it.
    EXPECT_EQ(read_file(dir.file("site/game.zx")), std::string(bytes.begin(), bytes.end()));
    DebugMap map;
    EXPECT_TRUE(map.parse(read_file(dir.file("site/game.zmap"))));
    EXPECT_EQ(map.processes.size(), 1u);
}

}  // namespace
