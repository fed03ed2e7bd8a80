// The settings file: what each line sets, the command line over it, where the file is
// looked for, and the one-line report of a line that is not understood.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run.h"
#include "settings.h"
#include "startup.h"

namespace {

// parse_options on `args` (after the program's name) with $XDG_CONFIG_HOME at `home`;
// returns the status and what went to stderr.
struct Parsed {
    int status;
    std::string err;
};
Parsed parse(const std::string& home, std::vector<std::string> args) {
    // Overwriting (the 1) replaces any value left by an earlier test, so parse_options reads its
    // settings only from this test's directory.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    args.insert(args.begin(), "zor32run");
    // The pointers point into the strings of the by-value `args`, which outlive the parse_options
    // call, so argv stays valid for as long as it is used.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStderr();
    // Standard output is captured too and then dropped, so that only what goes to stderr is
    // compared.
    testing::internal::CaptureStdout();
    const int status = parse_options(int(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    return {status, testing::internal::GetCapturedStderr()};
}

// The `zor32run` directory must exist before the file can be written into it; a failed ASSERT_TRUE
// leaves only this helper, not the calling test.
void write_settings(const zortest::TempDir& home, const std::string& text) {
    std::filesystem::create_directories(home.file("zor32run"));
    ASSERT_TRUE(zortest::write_file(home.file("zor32run/zor32run.conf"), text));
}

TEST(Settings, EachLineSetsItsOption) {
    zortest::TempDir home;
    write_settings(home, "# a player's settings\n"
                         "\n"
                         "scale = 3\n"
                         "Fullscreen=yes   # at start\n"
                         "aspect = on\n"
                         "quiet = true\n"
                         "joystick = off\n"
                         "pad-keys = 1\n"
                         "pad_button1 = A\n"
                         "pad_button4 = f12\n"
                         "pad_up = w\n"
                         "pad_down = 31\n");
    // `game.zx` is the one argument that is not an option and ends up in options.game.
    const Parsed p = parse(home.path(), {"game.zx"});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(options.scale, 3);
    EXPECT_TRUE(options.fullscreen);
    EXPECT_TRUE(options.aspect);
    EXPECT_TRUE(options.quiet);
    EXPECT_FALSE(options.joystick);
    EXPECT_TRUE(options.pad_keys);
    // Entries 6 and 7 come from pad_up and pad_down; `pad_down = 31` shows that a plain number is
    // kept as the scan code itself.
    const std::array<int, 8> keys = {30, 28, 1, 88, 75, 77, 17, 31};
    EXPECT_EQ(options.pad_keys_scan, keys);
    EXPECT_EQ(options.game, "game.zx");
}

TEST(Settings, TheCommandLineWins) {
    zortest::TempDir home;
    // The file writes `pad_keys`, while the first test writes `pad-keys`, and both spellings set
    // the option.
    write_settings(home, "scale = 3\njoystick = on\npad_keys = off\n");
    // Each option given here overrides the file's line for it: scale 3 becomes 2, joystick on
    // becomes off, and pad_keys off becomes on.
    const Parsed p = parse(home.path(), {"--scale", "2", "--no-joystick", "--pad-keys", "g"});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(options.scale, 2);
    EXPECT_FALSE(options.joystick);
    EXPECT_TRUE(options.pad_keys);
}

TEST(Settings, BadLinesAreReportedWithTheirPlaceAndIgnored) {
    zortest::TempDir home;
    const std::string path = home.file("zor32run/zor32run.conf");
    struct Case {
        const char* name;
        const char* line;
        const char* report;  // after "zor32run: PATH:2: "
    } cases[] = {
        {"no equals sign", "fullscreen", "expected a line 'option = value'"},
        {"unknown option", "colour = red", "unknown option 'colour'"},
        {"scale out of range", "scale = 9", "scale takes a number from 1 to 8"},
        {"scale not a number", "scale = big", "scale takes a number from 1 to 8"},
        {"switch without on or off", "fullscreen = maybe", "fullscreen takes on or off"},
        {"unknown key", "pad_up = hyperspace", "pad_up takes a key name"},
        {"scan code out of range", "pad_up = 128", "pad_up takes a key name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_settings(home, std::string("quiet = on\n") + c.line + "\nscale = 4\n");
        const Parsed p = parse(home.path(), {"g"});
        EXPECT_EQ(p.status, -1);
        const std::string head = "zor32run: " + path + ":2: " + c.report;
        // rfind with position 0 returns 0 only when the report begins with `head`, so further text
        // after it is allowed.
        EXPECT_EQ(p.err.rfind(head, 0), 0u) << p.err;
        // A count of exactly one newline means the whole report fits on one line.
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
        // The lines around it still count; the bad one changed nothing.
        EXPECT_TRUE(options.quiet);
        EXPECT_EQ(options.scale, 4);
        // `options` is global, yet fullscreen reads false after the first test set it, so each
        // parse starts again from the defaults.
        EXPECT_FALSE(options.fullscreen);
        // Index 6 holds pad_up's default, 72, which the rejected pad_up line leaves unchanged.
        EXPECT_EQ(options.pad_keys_scan[6], 72);
    }
}

TEST(Settings, ConfigNamesAnotherFile) {
    zortest::TempDir home;
    write_settings(home, "scale = 3\n");
    ASSERT_TRUE(zortest::write_file(home.file("other.conf"), "scale = 5\n"));
    // The file named by --config is read in place of the usual one, so scale ends up 5, not 3.
    Parsed p = parse(home.path(), {"--config", home.file("other.conf"), "g"});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(options.scale, 5);
    // Status 2 comes back both when the named file is missing and when --config has no value after
    // it.
    EXPECT_EQ(parse(home.path(), {"--config", home.file("missing.conf"), "g"}).status, 2);
    EXPECT_EQ(parse(home.path(), {"--config"}).status, 2);
    // No file in the usual place: the defaults, and nothing said.
    zortest::TempDir empty;
    p = parse(empty.path(), {"g"});
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.err, "");
    // Scale 1 here, after 5 above, shows the defaults are restored when no file is found.
    EXPECT_EQ(options.scale, 1);
}

TEST(Settings, WhereTheFileIsLookedFor) {
    struct Case {
        const char* name;
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string want;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/x/conf", "/h", "/x/conf/zor32run/zor32run.conf"},
        {"unset", nullptr, "/h", "/h/.config/zor32run/zor32run.conf"},
        {"empty", "", "/h", "/h/.config/zor32run/zor32run.conf"},
        {"relative is ignored", "conf", "/h", "/h/.config/zor32run/zor32run.conf"},
    };
    // HOME is saved here and put back after the loop, so later tests see the real value.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", c.home, 1);
        // Per the cases, XDG_CONFIG_HOME is used only when it is set, non-empty and absolute;
        // otherwise the path is built on `$HOME/.config`.
        EXPECT_EQ(settings_path(), c.want);
    }
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
