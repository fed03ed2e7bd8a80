// Runs assembled games inside the test process.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "inter.h"

namespace zortest {

// Thrown by the exit hook: the program would have ended here with `status`.
struct GameExit : std::runtime_error {
    int status;
    explicit GameExit(int s) : std::runtime_error("program ended"), status(s) {}
};

// Assembles `source` (failing the test on an assembler error) and returns the words.
std::vector<int32_t> assemble_or_fail(std::string_view source);

// A game loaded into the run-time's globals, set up as start-up does, with a fixed clock
// and no display. Errors and exit end in GameExit instead of ending the test program.
class Game {
  public:
    explicit Game(std::string_view source);
    explicit Game(const std::vector<int32_t>& words);

    // Runs `n` frames (main-loop iterations), or fewer if the game ends. Returns the number
    // run. Throws GameExit when the game reports an error or calls exit.
    int frames(int n);
    // Runs frames until no process is left (at most `limit`).
    int run(int limit = 1000);

    // The value of a symbol of the source (global address, local index, label ...).
    int32_t sym(const std::string& name) const;
    // The value of a global of the source.
    int32_t global(const std::string& name) const { return mem[sym(name)]; }
    int32_t global(const std::string& name, int index) const { return mem[sym(name) + index]; }

    // Every alive-or-not process slot with a non-free status, in block order.
    std::vector<int> processes() const;

  private:
    void load(const std::vector<int32_t>& words);
    std::vector<int32_t> words_;
    std::vector<std::pair<std::string, int32_t>> symbols_;
};

// Runs `body`, returning the exit status it ended with (GameExit) and the text it printed.
struct Ended {
    bool ended = false;
    int status = 0;
    std::string output;
};
template <class F> Ended capture_end(F&& body);

}  // namespace zortest

#include "harness_impl.h"
