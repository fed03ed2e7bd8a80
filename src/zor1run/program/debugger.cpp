// The --debug console.
#include "debugger.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "debug_loop.h"
#include "debug_map.h"
#include "inter.h"
#include "located.h"
#include "platform.h"
#include "shutdown.h"

// Set only by debugger_start; debugger_frame does nothing while it is false.
bool debugger_on = false;

namespace {

// Set by next-frame; debugger_frame consumes it at the top of the next frame.
bool stop_next_frame = false;
// The process, instruction address and line record current when step was typed; on_instruction
// compares each later instruction with them.
int32_t step_process = 0;
const DebugMap::Line* step_line = nullptr;
int32_t step_addr = 0;

void say(const std::string& s) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
}

// A process block's first word holds its own id, so a number in the id range whose word is not
// itself is no process.
bool is_block(int32_t p) { return p >= id_init && p <= id_end && mem_ok(p) && mem[p] == p; }

// The process the console talks about: the one running, else the one last run.
int32_t current() { return in_slice ? id : ide; }

bool parse_number(const std::string& s, int32_t& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 also takes 0x hex and leading-0 octal: "0x10" and "020" are both 16. Any trailing
    // text fails, and the long is cast to int32.
    const long v = std::strtol(s.c_str(), &end, 0);
    if (*end != 0) return false;
    out = int32_t(v);
    return true;
}

// A name to the address of its word in mem: ID.NAME, NAME[i], NAME (a global, else a
// local or private of the current process), or an address. -1 when unknown.
int64_t address_of(std::string name, std::string& why) {
    int32_t index = 0;
    // For "score[2]" the index 2 is parsed and the name becomes "score"; the index is then added
    // to whatever address the name yields.
    if (const size_t open = name.find('['); open != std::string::npos && name.back() == ']') {
        if (!parse_number(name.substr(open + 1, name.size() - open - 2), index)) {
            why = "bad index";
            return -1;
        }
        name = name.substr(0, open);
    }
    int32_t proc = current();
    // "37.x" reads x from process 37 instead of the current one; a plain number is an address and
    // returns at once, before any name lookup.
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        if (!parse_number(name.substr(0, dot), proc) || !is_block(proc)) {
            why = "no process " + name.substr(0, dot);
            return -1;
        }
        name = name.substr(dot + 1);
    } else if (int32_t addr; parse_number(name, addr)) {
        return int64_t(addr) + index;
    } else {
        // Globals are tried first and need no process, so a global hides a local or private of the
        // same name.
        for (const DebugMap::Variable& g : debug_map.globals)
            if (g.name == name) return int64_t(g.offset) + index;
    }
    if (!is_block(proc)) {
        why = "no process to read " + name + " from";
        return -1;
    }
    // Locals and privates are offsets from the block's id; privates are found through the block's
    // type code, mapped to its process type's name.
    for (const DebugMap::Variable& l : debug_map.locals)
        if (l.name == name) return int64_t(proc) + l.offset + index;
    if (const DebugMap::Process* t = debug_map.process_of_type(mem[proc + _Bloque]))
        for (const DebugMap::Variable& v : debug_map.privates)
            if (v.process == t->name && v.name == name) return int64_t(proc) + v.offset + index;
    why = "unknown name " + name;
    return -1;
}

void ps() {
    static const char* const status[] = {"free", "killed", "alive", "sleeping", "frozen"};
    say("  id      type        status    x      y      graph  priority\n");
    // Blocks lie iloc_len words apart from id_start; the walk stops at the first block whose last
    // word is outside memory.
    for (int32_t p = id_start; p <= id_end && mem_ok(p + iloc_len - 1); p += iloc_len) {
        const int32_t st = mem[p + _Status];
        if (st == status_free) continue;
        const DebugMap::Process* t = debug_map.process_of_type(mem[p + _Bloque]);
        char line[160];
        // Without a map the type column shows the numeric type code; a status outside 0..4 shows
        // "?".
        std::snprintf(line, sizeof line, "  %-7d %-11s %-9s %-6d %-6d %-6d %d\n", p,
                      t ? t->name.c_str() : std::to_string(mem[p + _Bloque]).c_str(),
                      st >= 0 && st <= 4 ? status[st] : "?", mem[p + _X], mem[p + _Y],
                      mem[p + _Graph], mem[p + _Priority]);
        say(line);
    }
}

bool set_break(const std::string& where) {
    int32_t addr;
    // A number is taken as an address only when it is inside memory; otherwise it is tried as
    // FILE:LINE.
    if (parse_number(where, addr) && mem_ok(addr)) {
        debug_stop_at[addr] = 1;
        say("breakpoint at " + code_place(addr) + "\n");
        return true;
    }
    // Split at the last colon, so the file part may itself hold colons.
    const size_t colon = where.rfind(':');
    int32_t line;
    if (colon == std::string::npos || !parse_number(where.substr(colon + 1), line)) return false;
    const std::string file = where.substr(0, colon);
    for (const DebugMap::Line& l : debug_map.lines) {
        const std::string& f = debug_map.file_name(l);
        // "main.prg" matches "main.prg" and "src/main.prg" but not "xmain.prg": a shorter name
        // must follow a '/' at the end of the path.
        const bool same = f == file || (f.size() > file.size() &&
                                        f.compare(f.size() - file.size(), file.size(), file) == 0 &&
                                        f[f.size() - file.size() - 1] == '/');
        // Lines are sorted by address, so the breakpoint goes on the lowest address of that line;
        // other code of the same line stays unmarked.
        if (same && l.line == line && mem_ok(l.addr)) {
            debug_stop_at[l.addr] = 1;
            say("breakpoint at " + code_place(l.addr) + "\n");
            return true;
        }
    }
    return false;
}

// Called by the debugger's loop before a marked instruction or, while stepping, before each.
void on_instruction() {
    // The instruction being reached is taken at ip - 1, the same address the step command records.
    const int32_t at = ip - 1;
    if (debug_stepping) {
        // Other processes run on without stopping while one is stepped.
        if (id != step_process) return;
        const DebugMap::Line* l = debug_map.line_at(at);
        // Without line records any other address counts as a step; with them it stops only at the
        // first word of a record for another file or line, so more code of the same source line
        // does not stop it.
        const bool new_line =
            debug_map.lines.empty()
                ? at != step_addr
                : l && l != step_line && l->addr == at &&
                      (!step_line || l->line != step_line->line || l->file != step_line->file);
        if (!new_line && !debug_stop_at[at]) return;
        // Cleared before the console opens, so continue does not keep stepping; step sets it
        // again.
        debug_stepping = false;
        debug_console("step");
        return;
    }
    debug_console("breakpoint");
}

}  // namespace

bool debugger_start() {
    // Commands come from standard input, so without a terminal nobody could answer the console.
    if (!isatty(0)) {
        say("zor32run: --debug needs a terminal on standard input; the game plays on without "
            "the debugger\n");
        return false;
    }
    debugger_on = true;
    // debug_loop and debug_hook make the interpreter call on_instruction.
    debug_loop = true;
    debug_hook = on_instruction;
    return true;
}

void debugger_frame() {
    if (!debugger_on) return;
    // A stop request is served first; a pending next-frame then stays set and opens the console
    // one frame later.
    if (platform_stop_signal() != 0) {
        platform_stop_clear();
        debug_console("stopped by the terminal");
    } else if (stop_next_frame) {
        stop_next_frame = false;
        debug_console("next frame");
    }
}

void debug_console(const std::string& why) {
    // Clears the request that may have opened the console, so debugger_frame does not open it
    // again.
    platform_stop_clear();
    say("zor32run debug: " + why + "\n" + located_here());
    std::string line;
    for (;;) {
        say("(zdb) ");
        if (!std::getline(std::cin, line)) {
            if (std::feof(stdin)) {
                say("\n");
                return;  // no more commands: the game goes on
            }
            // Control+C while the console waits: the request is dropped, the console stays.
            std::clearerr(stdin);
            std::cin.clear();
            platform_stop_clear();
            say("\n");
            continue;
        }
        std::istringstream in(line);
        std::string cmd, arg, value;
        in >> cmd >> arg >> value;
        if (cmd.empty()) continue;
        if (cmd == "where") {
            say(located_here());
        } else if (cmd == "ps") {
            ps();
        } else if (cmd == "print" || cmd == "set") {
            std::string why;
            const int64_t addr = address_of(arg, why);
            int32_t v = 0;
            // The name lookup gives its own reason; a plain number outside memory gets the generic
            // one.
            if (addr < 0 || !mem_ok(addr)) {
                say((why.empty() ? "address outside the game's memory" : why) + "\n");
            } else if (cmd == "print") {
                say(arg + " = " + std::to_string(mem[addr]) + "\n");
            } else if (!parse_number(value, v)) {
                say("set NAME VALUE: a number is needed\n");
            } else {
                mem[addr] = v;
                say(arg + " = " + std::to_string(v) + "\n");
            }
        } else if (cmd == "break") {
            if (!set_break(arg)) say("no code at " + arg + "\n");
        } else if (cmd == "step") {
            // Recorded here so on_instruction can tell when this process reaches a new line;
            // returning lets the game run to it.
            step_process = in_slice ? id : ide;
            step_addr = ip - 1;
            step_line = debug_map.line_at(step_addr);
            debug_stepping = true;
            return;
        } else if (cmd == "next-frame") {
            stop_next_frame = true;
            return;
        } else if (cmd == "continue" || cmd == "c") {
            return;
        } else if (cmd == "quit" || cmd == "q") {
            // Ends the program at once, from inside the console.
            platform_exit(0);
        } else {
            say("commands: where, ps, print NAME, set NAME VALUE, break FILE:LINE|ADDRESS, step, "
                "next-frame, continue, quit\n");
        }
    }
}
