// The debug map of a compiled game: for every code address the source file, line and
// column, and the names of the process types and of the variables. zorc writes it beside
// the image (GAME.zmap); the run-time reads it for the game it runs and keeps it in
// `debug_map`. Nothing the game does depends on it: a game runs the same without one.
//
// Text format, one record a line, fields separated by one space (a path is the rest of its
// line, so it may hold spaces):
//   zormap 1                              the format and its version; the first line
//   file IDX PATH                         source file IDX (0, 1, ...)
//   line ADDR FILE LINE COL               code from word ADDR of mem on comes from FILE:LINE:COL
//   process NAME TYPE START END           a process type: its type code, its code [START, END)
//   global NAME OFFSET LEN                a global: its word in mem and its length in words
//   local NAME OFFSET LEN                 a public or predefined local: its index in a block
//   private PROCESS NAME OFFSET LEN       a private local (or parameter) of one process type
// Lines of an unknown kind are skipped, so later versions may add records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DebugMap {
    struct Line {
        int32_t addr;
        int file;
        int line;
        int col;
    };
    struct Process {
        std::string name;
        int32_t type;
        int32_t start, end;  // code words [start, end)
    };
    struct Variable {
        std::string process;  // the process type of a private; empty otherwise
        std::string name;
        int32_t offset;  // global: word in mem; local or private: index in a process block
        int32_t len;
    };

    std::vector<std::string> files;
    std::vector<Line> lines;  // in order of address
    std::vector<Process> processes;
    std::vector<Variable> globals, locals, privates;

    bool empty() const { return files.empty() && lines.empty() && processes.empty(); }
    void clear() { *this = DebugMap(); }

    // Reads the text form; false (with `error` set to "line N: why") when it is not a map.
    bool parse(std::string_view text, std::string* error = nullptr);
    std::string to_text() const;
    bool write_file(const std::string& path) const;  // the text form; false when not written

    // The source position of the code at `addr`: the record with the greatest address not
    // above it, inside the same process type; null when none.
    const Line* line_at(int32_t addr) const;
    // The file name of a line record, "" when out of range.
    const std::string& file_name(const Line& l) const;
    // The process type whose code holds `addr`, or whose type code is `type`.
    const Process* process_at(int32_t addr) const;
    const Process* process_of_type(int32_t type) const;
    // The global that holds word `addr` of mem; the local or private at index `index`.
    const Variable* global_at(int32_t addr) const;
    const Variable* local_at(int32_t index) const;
    const Variable* private_at(std::string_view process, int32_t index) const;
};

// The map of the game being run (empty when it has none).
extern DebugMap debug_map;

// The map's file name for an image path: the path with its extension replaced by .zmap.
std::string debug_map_path(const std::string& image_path);
// Reads the map beside the image `image_path` into `debug_map` (cleared when there is none
// or it is not a valid map). Returns whether one was read.
bool load_debug_map_beside(const std::string& image_path);
