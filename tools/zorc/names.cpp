// The predefined names of the language. Built-ins come from the run-time's built-in list;
// the locals' indices and the globals' addresses from the symbols zorasm derives from the
// run-time's layout (inter.h), so the three cannot disagree.
#include "names.h"

#include <deque>
#include <map>

#include "builtin_list.h"
#include "inter.h"
#include "zorasm.h"

namespace zorc {
namespace {

// The locals every process has: the language's name and the run-time's.
constexpr std::pair<const char*, const char*> local_names[] = {
    {"id", "_Id"},
    {"status", "_Status"},
    {"father", "_Father"},
    {"son", "_Son"},
    {"bigbro", "_BigBro"},
    {"smallbro", "_SmallBro"},
    {"priority", "_Priority"},
    {"ctype", "_Ctype"},
    {"x", "_X"},
    {"y", "_Y"},
    {"z", "_Z"},
    {"graph", "_Graph"},
    {"flags", "_Flags"},
    {"size", "_Size"},
    {"angle", "_Angle"},
    {"region", "_Region"},
    {"file", "_File"},
    {"xgraph", "_XGraph"},
    {"height", "_Height"},
    {"cnumber", "_Cnumber"},
    {"resolution", "_Resolution"},
};

// Records and their element counts (0: one record).
constexpr std::pair<const char*, int> records[] = {
    {"mouse", 0}, {"joy", 0}, {"setup", 0}, {"scroll", 10}, {"m7", 10},
};
constexpr int32_t record_words[] = {sizeof(_mouse) / 4, sizeof(_joy) / 4, sizeof(_setup) / 4,
                                    sizeof(_scroll) / 4, sizeof(_m7) / 4};

// Plain predefined globals; timer is an array of 10.
constexpr const char* plain_globals[] = {
    "text_z",    "fading",           "shift_status", "ascii",
    "scan_code", "joy_filter",       "joy_status",   "restore_type",
    "dump_type", "max_process_time", "fps",
};

struct Constant {
    const char* name;
    int32_t value;
};

constexpr Constant constants[] = {
    {"true", 1},
    {"false", 0},
    // signal
    {"KILL", 0},
    {"WAKE", 1},
    {"SLEEP", 2},
    {"FREEZE", 3},
    {"KILL_TREE", 100},
    {"WAKE_TREE", 101},
    {"SLEEP_TREE", 102},
    {"FREEZE_TREE", 103},
    // flags
    {"FLIP_X", 1},
    {"FLIP_Y", 2},
    {"GHOST", 4},
    // the anchor of a text (write, write_int)
    {"TOP_LEFT", 0},
    {"TOP_CENTER", 1},
    {"TOP_RIGHT", 2},
    {"CENTER_LEFT", 3},
    {"CENTER", 4},
    {"CENTER_RIGHT", 5},
    {"BOTTOM_LEFT", 6},
    {"BOTTOM_CENTER", 7},
    {"BOTTOM_RIGHT", 8},
    // start_scroll's flags: which graphic repeats in which direction
    {"FG_REPEAT_X", 1},
    {"FG_REPEAT_Y", 2},
    {"BG_REPEAT_X", 4},
    {"BG_REPEAT_Y", 8},
    // ctype: the plane a process lives in
    {"C_SCREEN", 0},
    {"C_SCROLL", 1},
    {"C_M7", 2},
    // keys, by scan code
    {"_ESC", 1},
    {"_1", 2},
    {"_2", 3},
    {"_3", 4},
    {"_4", 5},
    {"_5", 6},
    {"_6", 7},
    {"_7", 8},
    {"_8", 9},
    {"_9", 10},
    {"_0", 11},
    {"_MINUS", 12},
    {"_PLUS", 13},
    {"_BACKSPACE", 14},
    {"_TAB", 15},
    {"_Q", 16},
    {"_W", 17},
    {"_E", 18},
    {"_R", 19},
    {"_T", 20},
    {"_Y", 21},
    {"_U", 22},
    {"_I", 23},
    {"_O", 24},
    {"_P", 25},
    {"_L_BRACKET", 26},
    {"_R_BRACKET", 27},
    {"_ENTER", 28},
    {"_L_CTRL", 29},
    {"_R_CTRL", 29},
    {"_A", 30},
    {"_S", 31},
    {"_D", 32},
    {"_F", 33},
    {"_G", 34},
    {"_H", 35},
    {"_J", 36},
    {"_K", 37},
    {"_L", 38},
    {"_SEMICOLON", 39},
    {"_APOSTROPHE", 40},
    {"_WAVE", 41},
    {"_L_SHIFT", 42},
    {"_BACKSLASH", 43},
    {"_Z", 44},
    {"_X", 45},
    {"_C", 46},
    {"_V", 47},
    {"_B", 48},
    {"_N", 49},
    {"_M", 50},
    {"_COMMA", 51},
    {"_POINT", 52},
    {"_SLASH", 53},
    {"_R_SHIFT", 54},
    {"_PRN_SCR", 55},
    {"_L_ALT", 56},
    {"_R_ALT", 56},
    {"_SPC", 57},
    {"_CAPS_LOCK", 58},
    {"_F1", 59},
    {"_F2", 60},
    {"_F3", 61},
    {"_F4", 62},
    {"_F5", 63},
    {"_F6", 64},
    {"_F7", 65},
    {"_F8", 66},
    {"_F9", 67},
    {"_F10", 68},
    {"_NUM_LOCK", 69},
    {"_SCROLL_LOCK", 70},
    {"_HOME", 71},
    {"_UP", 72},
    {"_PGUP", 73},
    {"_C_MINUS", 74},
    {"_LEFT", 75},
    {"_C_CENTER", 76},
    {"_RIGHT", 77},
    {"_C_PLUS", 78},
    {"_END", 79},
    {"_DOWN", 80},
    {"_PGDN", 81},
    {"_INS", 82},
    {"_DEL", 83},
    {"_F11", 87},
    {"_F12", 88},
};

std::vector<PredefinedName> build() {
    const auto& sym = zorasm::predefined_symbols();
    std::vector<PredefinedName> out;
    static_assert(std::size(builtin_names) == max_builtins);
    for (int i = 0; i < max_builtins; i++) {
        PredefinedName n{builtin_names[i].name, Sym::builtin, i};
        n.nargs = builtin_names[i].nargs;
        out.push_back(n);
    }
    for (const auto& [zor, runtime] : local_names)
        out.push_back({zor, Sym::local, sym.at(runtime)});

    static std::deque<Record> record_table;
    for (size_t r = 0; r < std::size(records); r++) {
        const std::string base = records[r].first;
        Record rec{sym.at(base), records[r].second, record_words[r], {}};
        // The fields are the symbols "base.field"; their offsets are taken from element 0.
        for (const auto& [name, addr] : sym)
            if (name.size() > base.size() + 1 && name.compare(0, base.size() + 1, base + ".") == 0)
                rec.fields.emplace_back(name.substr(base.size() + 1), addr - rec.addr);
        record_table.push_back(std::move(rec));
        PredefinedName n{base, Sym::record, record_table.back().addr};
        n.rec = &record_table.back();
        n.len = record_table.back().count ? record_table.back().count : 1;
        out.push_back(n);
    }
    PredefinedName timer{"timer", Sym::global, sym.at("timer"), 10, true};
    out.push_back(timer);
    for (const char* g : plain_globals)
        out.push_back({g, Sym::global, sym.at(g)});
    for (const Constant& c : constants)
        out.push_back({c.name, Sym::constant, c.value});
    // sizeof is an operator with a name's form; it cannot be declared either.
    out.push_back({"sizeof", Sym::constant, 0});
    return out;
}

}  // namespace

const std::vector<PredefinedName>& predefined_names() {
    static const std::vector<PredefinedName> table = build();
    return table;
}

}  // namespace zorc
