// zorc: the compiler of the Zor language. It reads a main source file (and the files it
// includes) and produces a game image the run-time loads, together with the game's debug
// map (debug_map.h). The command (main.cpp), the run-time (`zor32run GAME.zs`) and zorpack
// all compile through this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug_map.h"

namespace zorc {

struct Options {
    std::vector<std::string> include_dirs;  // -I folders, searched after the includer's
};

// One error: where it was found and why, with the source line it is on.
struct Diagnostic {
    std::string file;
    int line = 1;
    int col = 1;
    std::string message;
    std::string source_line;
};

constexpr size_t max_errors = 50;  // a compilation reports at most this many errors

struct Output {
    std::vector<int32_t> words;  // the image (what an image file holds after its first bytes)
    DebugMap map;
    std::vector<Diagnostic> errors;  // in order of file and position; empty on success
    bool ok() const { return errors.empty(); }
};

// Compiles the file at `path`. A file that cannot be read is an error at line 1.
Output compile_file(const std::string& path, const Options& options = {});
// Compiles `source` as if it were the file `path` (includes are found from its folder).
Output compile_source(std::string_view source, const std::string& path,
                      const Options& options = {});

// The error report as zorc prints it: for each error "FILE:LINE:COL: error: MESSAGE", the
// source line and a caret under the column.
std::string format_errors(const std::vector<Diagnostic>& errors);

// Writes the image and, beside it, the debug map (debug_map_path). False when a file cannot
// be written (`why` says which).
bool write_output(const Output& out, const std::string& image_path, std::string* why);

}  // namespace zorc
