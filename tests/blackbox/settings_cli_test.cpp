// The built zor32run with a settings file and without a display: what reaches stdout and
// stderr, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "run.h"
#include "zorasm.h"

using zortest::TempDir;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Runs a two-frame game in `dir` with the given environment changes (env(1) arguments)
// and options; settings are looked for in `dir`.
Outcome run(const TempDir& dir, const std::string& env, const std::string& args) {
    const std::vector<uint8_t> image =
        zorasm::image_file_bytes(zortest::assemble_or_fail("main:\n lfrm 0\n ljmp main\n"));
    zortest::write_file(dir.file("game.zx"), std::string(image.begin(), image.end()));
    const zortest::RunResult r = zortest::run_shell(
        "(cd " + dir.path() + " && env " + env + " XDG_CONFIG_HOME=" + dir.path() + " " +
        ZOR32RUN_BIN + " --no-splash --fixed-clock --frames 2 " + args +
        " game.zx </dev/null >out.txt 2>err.txt)");
    EXPECT_EQ(r.out, "");  // the shell's own complaints
    return {r.status, zortest::read_file(dir.file("out.txt")),
            zortest::read_file(dir.file("err.txt"))};
}

TEST(NoDisplay, SaysOnceThatItPlaysHeadless) {
    const std::string notice = "zor32run: no display (DISPLAY is not set): playing headless, "
                               "without a window or sound; stop it with Ctrl+C\n";
    const std::string no_display = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
    struct Case {
        const char* name;
        std::string env, args, err;
    } cases[] = {
        {"no display", no_display, "", notice},
        {"no display, quiet", no_display, "-q", notice},
        {"no display but --headless", no_display, "--headless", ""},
        {"the dummy driver asked for", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Outcome o = run(dir, c.env, c.args);
        EXPECT_EQ(o.status, 0) << o.out;
        EXPECT_EQ(o.err, c.err);
    }
}

TEST(SettingsFile, AppliesToTheRunAndReportsABadLine) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("zor32run"));
    const Outcome loud = run(dir, "", "--headless");
    ASSERT_EQ(loud.status, 0);
    ASSERT_NE(loud.out, "");  // progress lines, which the settings below turn off
    zortest::write_file(dir.file("zor32run/zor32run.conf"), "quiet = on\nvolume = 11\n");
    const Outcome o = run(dir, "", "--headless");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "zor32run: " + dir.file("zor32run/zor32run.conf") +
                         ":2: unknown option 'volume'; line ignored\n");
}

}  // namespace
