// Linked into the zor32run program (not into the core library): lets it run a game source,
// `zor32run GAME.zs`, by compiling it in memory. Errors print as zorc prints them.
#include <cstdio>

#include "startup.h"
#include "zorc.h"

namespace {

bool compile_game(const std::string& path, std::vector<int32_t>& words, DebugMap& map) {
    zorc::Output out = zorc::compile_file(path);
    if (!out.ok()) {
        std::fputs(zorc::format_errors(out.errors).c_str(), stderr);
        return false;
    }
    words = std::move(out.words);
    map = std::move(out.map);
    return true;
}

// Set before main() runs: the program's start-up finds the compiler there.
[[maybe_unused]] const bool installed = (source_compiler = compile_game, true);

}  // namespace
