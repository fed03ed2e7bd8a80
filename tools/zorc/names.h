// The names every Zor program starts with: the built-ins, the locals of every process, the
// predefined globals and records, and the named constants. One table, built from the
// run-time's own tables and layout (the built-in table, inter.h, zorasm's symbols).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zorc {

// A predefined record (mouse, joy, setup) or array of records (scroll[10], m7[10]).
struct Record {
    int32_t addr;   // word of the first record's first field
    int count;      // 0: a single record; else the number of records
    int32_t words;  // words of one record
    std::vector<std::pair<std::string, int32_t>> fields;  // name and word offset
};

enum class Sym : uint8_t { constant, global, local, record, builtin, process, plugin, priv };

struct PredefinedName {
    std::string name;
    Sym kind;
    int32_t value = 0;  // constant: value; global: address; local: block index; built-in: number
    int32_t len = 1;    // words (arrays: their length)
    bool is_array = false;
    const Record* rec = nullptr;
    int nargs = 0;  // built-ins
};

const std::vector<PredefinedName>& predefined_names();

}  // namespace zorc
