/*
 * Loads an assembled word image into the run-time's global memory and steps it frame by frame
 * inside the test process. Both constructors end in load(), which selects dummy drivers, installs
 * an exit hook that throws GameExit, fixes the clock and options, copies the words into mem,
 * checks the header and runs start-up. frames() then drives mainloop until enough frames have
 * passed or the game stops. Symbol values reach a Game only through last_symbols, which
 * assemble_or_fail fills.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "errors.h"
#include "functions.h"
#include "input.h"
#include "platform.h"
#include "scheduler.h"
#include "startup.h"
#include "zorasm.h"

namespace zortest {

namespace {

void throw_exit(int status) { throw GameExit(status); }

// Holds the symbols of the most recent assembly; only the source constructor copies them, so a
// Game built from words has none and sym() fails for every name.
std::map<std::string, int32_t> last_symbols;

}  // namespace

std::vector<int32_t> assemble_or_fail(std::string_view source) {
    zorasm::Result r = zorasm::assemble(source);
    if (!r.ok()) throw std::runtime_error("assembler: " + r.error);
    last_symbols = r.image.symbols;
    return r.image.words;
}

Game::Game(std::string_view source) {
    std::vector<int32_t> words = assemble_or_fail(source);
    for (const auto& [name, value] : last_symbols)
        symbols_.emplace_back(name, value);
    load(words);
}

Game::Game(const std::vector<int32_t>& words) { load(words); }

void Game::load(const std::vector<int32_t>& words) {
    words_ = words;
    // An overwrite flag of 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    exit_hook = throw_exit;
    fixed_clock = true;
    options = RunOptions{};
    options.headless = true;
    options.no_splash = true;
    options.fixed_clock = true;
    frames_run = 0;
    alloc_mem();
    // Checked before the copy so that mem, imem_max words long, is never written past its end.
    if (words.size() > size_t(imem_max)) throw std::runtime_error("image too large");
    std::memcpy(mem, words.data(), words.size() * sizeof(int32_t));
    if (!check_header()) throw std::runtime_error("header refused");
    inicializacion();
}

int Game::frames(int n) {
    int run = 0;
    // Stops at n frames, when no process is left, while Ctrl and Esc are both held, or once alt_x
    // is set.
    while (run < n && procesos != 0 && !(kbdFLAGS[_ESC] && kbdFLAGS[_L_CTRL]) && alt_x == 0) {
        int before = frames_run;
        mainloop();
        // Only iterations that advanced frames_run count, so a mainloop call that completes no
        // frame does not use up the budget.
        if (frames_run != before) run++;
    }
    return run;
}

int Game::run(int limit) { return frames(limit); }

int32_t Game::sym(const std::string& name) const {
    for (const auto& [n, v] : symbols_)
        if (n == name) return v;
    // Records a non-fatal test failure and goes on with 0.
    ADD_FAILURE() << "no symbol " << name;
    return 0;
}

std::vector<int> Game::processes() const {
    std::vector<int> out;
    for (int i = id_start; i <= id_end; i += iloc_len)
        if (mem[i + _Status] != status_free) out.push_back(i);
    return out;
}

}  // namespace zortest
