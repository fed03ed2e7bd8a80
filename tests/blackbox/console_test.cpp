// What a person reads: the run-time's messages on a UTF-8 terminal and in pipes, --quiet,
// and an error report shown in the window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../shared/run/tool_support.h"
#include "harness.h"
#include "run.h"
#include "zorasm.h"

namespace {

const std::string runtime = ZOR32RUN_BIN;

// Raises error 101, whose message has an accented letter: "... código de tecla ...".
const std::string bad_key = "main:\n call key 200\n";
// Looks for a palette that is not there (a file-search line), then raises error 102.
const std::string missing_palette = "text f \"nofile.pal\"\nmain:\n lfrm 0\n call load_pal f\n";

std::string write_game(const zortest::TempDir& dir, const std::string& source) {
    const std::vector<uint8_t> bytes = zorasm::image_file_bytes(zortest::assemble_or_fail(source));
    const std::string path = dir.file("game.zx");
    zortest::write_file(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

TEST(Console, AccentedLettersOnATerminalAndExactBytesElsewhere) {
    if (!zortest::have_tool("script")) GTEST_SKIP() << "script (util-linux) not installed";
    zortest::TempDir dir;
    const std::string game = write_game(dir, bad_key);
    const std::string run = runtime + " --headless --no-splash " + game;
    struct Case {
        const char* name;
        std::string command;
        const char* word;  // how "código" must arrive
    } cases[] = {
        {"UTF-8 terminal", "LC_ALL=C.UTF-8 script -qec '" + run + "' /dev/null",
         "c\xC3\xB3"
         "digo"},
        {"pipe under a UTF-8 locale", "LC_ALL=C.UTF-8 " + run + " | cat",
         "c\xA2"
         "digo"},
        {"terminal in another character set", "LC_ALL=C script -qec '" + run + "' /dev/null",
         "c\xA2"
         "digo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = zortest::run_shell(c.command).out;
        EXPECT_NE(out.find(std::string("un ") + c.word + " de tecla"), std::string::npos) << out;
    }
}

TEST(Console, QuietKeepsOnlyTheErrorReport) {
    zortest::TempDir dir;
    const std::string game = write_game(dir, missing_palette);
    const zortest::RunResult plain =
        zortest::run_program({runtime, "--headless", "--no-splash", game}, dir.path());
    for (const char* quiet : {"-q", "--quiet"}) {
        SCOPED_TRACE(quiet);
        const zortest::RunResult q =
            zortest::run_program({runtime, quiet, "--headless", "--no-splash", game}, dir.path());
        EXPECT_EQ(q.status, plain.status);
        const std::string report = "ZOR Execution error: ";
        ASSERT_NE(plain.out.find(report), std::string::npos) << plain.out;
        // The default run shows its progress lines before the report; the quiet one only
        // the report, byte for byte the same.
        EXPECT_NE(plain.out.find("Set mode: 320,200"), std::string::npos) << plain.out;
        EXPECT_NE(plain.out.find("failed nofile.pal"), std::string::npos) << plain.out;
        EXPECT_EQ(q.out, plain.out.substr(plain.out.find(report))) << q.out;
    }
}

TEST(Console, ErrorReportShownInTheWindow) {
    if (!zortest::have_tool("convert")) GTEST_SKIP() << "ImageMagick not installed";
    struct Case {
        const char* name;
        const char* choice;  // ZOR_ERROR_WINDOW
        bool shown;
    } cases[] = {
        {"forced", "always", true},
        {"headless by default", "", false},
        {"refused", "never", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zortest::TempDir dir;
        const std::string game = write_game(dir, missing_palette);
        const zortest::RunResult r = zortest::run_shell(
            std::string("cd ") + dir.path() + " && ZOR_ERROR_WINDOW=" + c.choice + " " + runtime +
            " --headless --no-splash --fixed-clock --dump-frames frames " + game);
        EXPECT_NE(r.out.find("ZOR Execution error: "), std::string::npos) << r.out;
        // One frame of the game, and one more with the report when it is shown.
        ASSERT_FALSE(zortest::decode_rgb(dir.file("frames/frame00000.bmp"), 320, 200).empty());
        const std::string last = dir.file("frames/frame00001.bmp");
        const std::vector<uint8_t> rgb = zortest::decode_rgb(last, 320, 200);
        ASSERT_EQ(rgb.empty(), !c.shown) << r.out;
        if (!c.shown) continue;
        // A dark background with light glyphs on a band of rows in the middle.
        int ink_rows = 0, background = 0;
        for (int y = 0; y < 200; y++) {
            bool ink = false;
            for (int x = 0; x < 320; x++) {
                const uint8_t* p = &rgb[(size_t(y) * 320 + size_t(x)) * 3];
                if (p[0] == 32 && p[1] == 32 && p[2] == 96) background++;
                if (p[0] == 252 && p[1] == 252 && p[2] == 252) ink = true;
            }
            ink_rows += ink;
        }
        EXPECT_GT(background, 320 * 200 * 8 / 10);
        EXPECT_GE(ink_rows, 7);  // at least one line of text
    }
}

}  // namespace
