// The located part of error reports and of the stop of a stuck game.
#include "located.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "debug_map.h"
#include "debugger.h"
#include "inter.h"
#include "platform.h"
#include "rerun.h"
#include "shutdown.h"
#include "startup.h"

bool in_slice = false;

namespace {

// Line `line` (from 1) of a source file, without its end and leading blanks; "" if unread.
std::string source_line(const std::string& path, int line) {
    std::ifstream in(path);
    std::string text;
    for (int n = 1; n <= line && std::getline(in, text); n++)
        if (n == line) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            const size_t from = text.find_first_not_of(" \t");
            return from == std::string::npos ? "" : text.substr(from);
        }
    return "";
}

bool is_process(int32_t id) { return id >= id_init && id <= id_end && mem_ok(id) && mem[id] == id; }

constexpr int max_creators_shown = 8;

// Where process `p` waits: its creation instruction when it is creating a child now (the
// stack holds its identifier and the return address), else the instruction before its saved
// ip (a frame boundary, or the creation of a child that has reached its frame).
int32_t waiting_at(int32_t p) {
    for (int i = std::min(sp, pila_max - 1) - 1; i > pila_base; i--) {
        if (pila[i] != p) continue;
        const int32_t back = pila[i + 1] - 2;
        if (mem_ok(back) && (uint8_t(mem[back]) == op::lcal || uint8_t(mem[back]) == op::lclo))
            return back;
    }
    return instruction_at(mem[p + _IP] - 1);
}

}  // namespace

std::string process_label(int32_t id) {
    if (id == id_init) return "the root (id " + std::to_string(id) + ")";
    if (!is_process(id)) return "no process (id " + std::to_string(id) + ")";
    const int32_t type = mem[id + _Bloque];
    const DebugMap::Process* p = debug_map.process_of_type(type);
    const std::string name = p ? p->name : "type " + std::to_string(type);
    return name + " (id " + std::to_string(id) + ")";
}

int32_t instruction_at(int32_t addr) {
    // An operand word follows an opcode that takes one. Used where a saved ip points after
    // a creation (lcal, lclo) or frame boundary, all of which take one operand.
    if (mem_ok(addr - 1) && opcode_operands(uint8_t(mem[addr - 1])) == 1) return addr - 1;
    return addr;
}

std::string code_place(int32_t addr) {
    if (const DebugMap::Line* l = debug_map.line_at(addr)) {
        const std::string& file = debug_map.file_name(*l);
        std::string s = file + ":" + std::to_string(l->line) + ":" + std::to_string(l->col);
        const std::string text = source_line(file, l->line);
        return text.empty() ? s : s + ": " + text;
    }
    std::string s = "address " + std::to_string(addr);
    if (!mem_ok(addr)) return s;
    const int code = uint8_t(mem[addr]);
    const char* name = opcode_name(code);
    s += ": ";
    s += name ? name : "(not an instruction)";
    if (name && opcode_operands(code) == 1 && mem_ok(addr + 1))
        s += " " + std::to_string(mem[addr + 1]);
    return s;
}

std::string located_lines(int32_t process, int32_t addr) {
    std::string out = "  in process " + process_label(process) + ", frame " +
                      std::to_string(frames_run + 1) + "\n";
    if (addr >= 0) out += "  at " + code_place(addr) + "\n";
    // The creators. One that is creating its child now has its return address on the
    // stack, just above its identifier (lcal and lclo push both); one that waits for its
    // next frame resumes at its saved ip, after the frame instruction.
    int32_t child = process;
    int shown = 0, more = 0;
    for (int depth = 0; depth < 100000 && is_process(child); depth++) {
        const int32_t father = mem[child + _Father];
        if (father == id_init || !is_process(father)) break;
        if (shown == max_creators_shown) {
            more++;
        } else {
            out += "  created by " + process_label(father) + ", waiting at " +
                   code_place(waiting_at(father)) + "\n";
            shown++;
        }
        child = father;
    }
    if (more != 0) out += "  ... and " + std::to_string(more) + " creators before them\n";
    return out;
}

std::string located_here() {
    if (!mem || id_init == 0) return "  before the game started\n";
    if (in_slice) return located_lines(id, ip - 1);  // the loops report with ip past the opcode
    if (is_process(ide) && ide != id_init) return located_lines(ide, -1);
    return "  in frame " + std::to_string(frames_run + 1) + ", outside any process\n";
}

namespace {

// Runs in the signal handler: one store, through volatile so that it is not merged away.
void arm_stop_at_next_jump() { *static_cast<volatile int64_t*>(&jump_budget) = 0; }

// The jump budget ran out: after a stop request that the frame boundary did not answer,
// this is the process that loops, at the jump it was taking.
void stop_where_stuck() {
    const int sig = platform_stop_signal();
    if (sig == 0) return;  // no request: the budget starts again
    if (debugger_on) {
        debug_console("stopped by the terminal (the game did not reach its next frame)");
        return;
    }
    const std::string report =
        "\nzor32run: stopped (the game did not reach its next frame)\n" + located_here();
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    platform_shutdown(true);
    zor_exit(128 + sig);
}

}  // namespace

void name_stuck_process_on_stop() {
    platform_set_stuck_hook(arm_stop_at_next_jump);
    on_budget_spent = stop_where_stuck;
}
