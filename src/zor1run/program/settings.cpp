// The settings file. Blank lines and everything after a # are ignored; every other line
// is `name = value`, names in any case with - or _ between words. Switches take on/off,
// yes/no, true/false or 1/0; the pad's keys take a key name (keymap.h) or a scan code.
#include "settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "keymap.h"
#include "startup.h"

namespace {

enum class Kind { on_off, scale, key };
struct Setting {
    const char* name;
    Kind kind;
    bool RunOptions::*flag;  // on_off: the switch it sets
    int pad;                 // key: the pad control, in the joystick record's order
};
constexpr Setting settings[] = {
    {"scale", Kind::scale, nullptr, 0},
    {"fullscreen", Kind::on_off, &RunOptions::fullscreen, 0},
    {"aspect", Kind::on_off, &RunOptions::aspect, 0},
    {"quiet", Kind::on_off, &RunOptions::quiet, 0},
    {"joystick", Kind::on_off, &RunOptions::joystick, 0},
    {"pad_keys", Kind::on_off, &RunOptions::pad_keys, 0},
    {"pad_button1", Kind::key, nullptr, 0},
    {"pad_button2", Kind::key, nullptr, 1},
    {"pad_button3", Kind::key, nullptr, 2},
    {"pad_button4", Kind::key, nullptr, 3},
    {"pad_left", Kind::key, nullptr, 4},
    {"pad_right", Kind::key, nullptr, 5},
    {"pad_up", Kind::key, nullptr, 6},
    {"pad_down", Kind::key, nullptr, 7},
};

struct Switch {
    const char* word;
    bool on;
};
constexpr Switch switches[] = {{"on", true},   {"yes", true}, {"true", true},   {"1", true},
                               {"off", false}, {"no", false}, {"false", false}, {"0", false}};

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::string normal_name(std::string s) {
    for (char& c : s)
        c = c == '-' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Applies one setting; returns why the value is refused, "" when it was applied.
std::string apply(const Setting& s, const std::string& value) {
    switch (s.kind) {
    case Kind::on_off:
        for (const Switch& w : switches)
            if (normal_name(value) == w.word) {
                options.*s.flag = w.on;
                return "";
            }
        return std::string(s.name) + " takes on or off";
    case Kind::scale: {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || n < 1 || n > 8)
            return "scale takes a number from 1 to 8";
        options.scale = int(n);
        return "";
    }
    case Kind::key: {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        int scan = !value.empty() && *end == '\0' ? int(n) : key_by_name(value.c_str()).scan;
        if (scan < 1 || scan > 127)
            return std::string(s.name) + " takes a key name (space, enter, esc, control, up, " +
                   "a, f1 ...) or a scan code from 1 to 127";
        options.pad_keys_scan[size_t(s.pad)] = scan;
        return "";
    }
    }
    return "";
}

// Why a line is refused, "" when it was applied (or holds nothing).
std::string apply_line(std::string line) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) return "";
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return "expected a line 'option = value'";
    const std::string name = normal_name(trim(line.substr(0, eq)));
    const std::string value = trim(line.substr(eq + 1));
    for (const Setting& s : settings)
        if (name == s.name) return apply(s, value);
    return "unknown option '" + name + "'";
}

}  // namespace

std::string settings_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/zor32run/zor32run.conf";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/zor32run/zor32run.conf";
    return "";
}

bool load_settings(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        const std::string why = apply_line(line);
        if (!why.empty())
            std::fprintf(stderr, "zor32run: %s:%d: %s; line ignored\n", path.c_str(), number,
                         why.c_str());
    }
    return true;
}
