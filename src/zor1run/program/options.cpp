// The command line: zor32run [options] GAME
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings.h"
#include "startup.h"

// Filled by parse_options: the defaults, then the settings file, then the command line over both;
// the window options in host.cpp are copied from it.
RunOptions options;

namespace {

// Shared by the help and by every usage error.
constexpr const char* usage_line = "Usage: zor32run [options] GAME";

void print_help() {
    // In a printf format "%%" prints one '%', so the help shows the pattern as DIR/frame%05d.bmp.
    std::printf("%s\n\n"
                "Runs a compiled game.\n\n"
                "Options:\n"
                "  --help             show this help and exit\n"
                "  --version          show the version and exit\n"
                "  --headless         run without a display or sound device\n"
                "  --frames N         end the game in order after N frames\n"
                "  --fixed-clock      every frame starts exactly on time (repeatable runs)\n"
                "  --no-splash        skip the start-up splash\n"
                "  --dump-frames DIR  write every presented frame as DIR/frame%%05d.bmp\n"
                "  --scale N          window N times the screen mode (1 to 8)\n"
                "  --aspect           show 320x200 and 640x400 at the 4:3 shape of their screens\n"
                "  --fullscreen       start in full screen\n"
                "  --no-plugins       load no plug-in: no scan of the folder, imports refused\n"
                "  -q, --quiet        no progress lines (errors and the game's own output stay)\n"
                "  --no-joystick      no joystick: its record keeps what the game writes\n"
                "  --pad-keys         the joystick also presses keys (cursor keys, Space,\n"
                "                     Enter, Escape, Control), for games that read only keys\n"
                "  --config FILE      read the settings from FILE instead of\n"
                "                     ~/.config/zor32run/zor32run.conf\n"
                "  --                 end of options\n",
                usage_line);
}

// The message goes to standard output like the help; the 2 it returns is the status parse_options
// hands back for any mistake on the command line.
int bad_usage(const std::string& message) {
    std::printf("zor32run: %s\n%s (zor32run --help lists the options)\n", message.c_str(),
                usage_line);
    return 2;
}

// A whole decimal number within [lo, hi].
bool parse_int(const char* s, int lo, int hi, int& out) {
    // `s` is null when an option that needs a value is the last argument.
    if (!s || !*s) return false;
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The check of `end` refuses trailing text: "3x" fails, "3" passes. A value far out of range
    // saturates in strtol and still fails the bounds, so "--scale 9" and huge numbers are refused
    // alike, and `out` keeps its value.
    if (*end != '\0' || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

// The command line over what `options` holds.
int parse_command_line(int argc, char** argv) {
    // Returns 0 after --help or --version, 2 on a mistake, and -1 when the game should run.
    // Parsing stops at the game's name, so later arguments are never read as options.
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--") {
            // After "--" the next argument is the game even if it starts with "--"; "--" as the
            // last argument leaves the game unset.
            if (i + 1 < argc) options.game = argv[i + 1];
            break;
        }
        // Only "-q" is a short option; any other argument without a leading "--", such as "-v", is
        // taken as the game's name.
        if (arg.rfind("--", 0) != 0 && arg != "-q") {
            options.game = arg;  // the first argument that is not an option
            break;
        }
        // Options with a value take the next argument and skip it with i++.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help") {
            print_help();
            return 0;
        } else if (arg == "--version") {
            std::printf("zor32run %s\n", ZOR_VERSION);
            return 0;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fixed-clock") {
            options.fixed_clock = true;
        } else if (arg == "--no-splash") {
            options.no_splash = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--aspect") {
            options.aspect = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--no-plugins") {
            options.no_plugins = true;
        } else if (arg == "--no-joystick") {
            options.joystick = false;
        } else if (arg == "--pad-keys") {
            options.pad_keys = true;
        } else if (arg == "--config") {
            if (!value || !*value) return bad_usage("--config needs a settings file");
            options.config = value;
            i++;
        } else if (arg == "--frames") {
            if (!parse_int(value, 0, 1 << 30, options.frames))
                return bad_usage("--frames needs a number of frames (0 or more)");
            i++;
        } else if (arg == "--scale") {
            if (!parse_int(value, 1, 8, options.scale))
                return bad_usage("--scale needs a number from 1 to 8");
            i++;
        } else if (arg == "--dump-frames") {
            if (!value || !*value) return bad_usage("--dump-frames needs a folder");
            options.dump_dir = value;
            i++;
        } else {
            return bad_usage("unknown option " + arg);
        }
    }
    // -1: no early end was asked for.
    return -1;
}

}  // namespace

// The settings file first, then the command line over it. A first pass over the command
// line finds --help, --version, mistakes and --config before any file is read.
int parse_options(int argc, char** argv) {
    // The first pass starts from the defaults and only keeps --config, so --help, --version and
    // mistakes are answered before any settings file is read.
    options = RunOptions{};
    const int status = parse_command_line(argc, argv);
    if (status >= 0) return status;
    const std::string named = options.config;
    // Back to the defaults, so the file applies over them and the second pass puts the command
    // line over the file. Without --config, an unreadable default settings file is no error.
    options = RunOptions{};
    if (!load_settings(named.empty() ? settings_path() : named) && !named.empty())
        return bad_usage("--config: cannot read " + named);
    // The same arguments as the first pass, so this returns -1 as well; it only sets the options
    // again over the file.
    return parse_command_line(argc, argv);
}
