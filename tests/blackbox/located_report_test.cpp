// Error reports and stops, located: standard output keeps the system's report byte for byte,
// standard error adds the number, its meaning, the process, the frame, the source line (Zor
// games, from the debug map) or the address and instruction (assembled games), and the
// creators. Run on the built zor32run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "harness.h"
#include "run.h"
#include "zorasm.h"

using zortest::read_file;
using zortest::TempDir;
using zortest::write_file;

namespace {

const std::string runtime = ZOR32RUN_BIN;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs GAME in `dir` quietly; after `stop_after_ms` (if not negative) sends `sig`.
Outcome run_game(const TempDir& dir, const std::string& game, int stop_after_ms = -1,
                 int sig = SIGINT) {
    const int out =
        open(dir.file("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err =
        open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = zortest::start_program({runtime, "-q", "--headless", "--no-splash", game},
                                             dir.path(), out, err);
    close(out);
    close(err);
    int st = 0;
    if (stop_after_ms >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stop_after_ms));
        kill(pid, sig);
    }
    // A generous limit: it only keeps a broken build from stalling the suite.
    for (int i = 0; i < 3000 && waitpid(pid, &st, WNOHANG) != pid; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (i == 2999) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
        }
    }
    return {zortest::exit_status(st), read_file(dir.file("out.txt")),
            read_file(dir.file("err.txt"))};
}

// Writes the game: a Zor source as it is, an assembler source assembled into game.zx.
std::string put_game(const TempDir& dir, bool zor, const std::string& source) {
    if (zor) {
        EXPECT_TRUE(write_file(dir.file("game.zs"), source));
        return "game.zs";
    }
    const std::vector<uint8_t> bytes = zorasm::image_file_bytes(zortest::assemble_or_fail(source));
    EXPECT_TRUE(write_file(dir.file("game.zx"), std::string(bytes.begin(), bytes.end())));
    return "game.zx";
}

void expect_lines_in_order(const std::string& err, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = err.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << line << "\nin:\n" << err;
        at = found + line.size();
    }
}

// A game error in a process created by another, a fatal error, for either kind of game.
TEST(LocatedReport, ErrorsNameTheProcessThePlaceAndTheCreators) {
    struct Case {
        const char* name;
        bool zor;
        const char* source;
        std::string out;  // standard output, exactly
        std::vector<std::string> err;
    } cases[] = {
        {"game error in a nested Zor process",
         true,
         "global n;\n\nprocess ball(k) {\n    frame;\n    key(k);\n}\n\nprocess main() {\n"
         "    ball(0);\n    loop { frame; }\n}\n",
         std::string("ZOR Execution error: ") + error_text(101) + " (key)",
         {"\nzor32run: error 101: key() called with a key code that does not exist (in key)\n",
          "  in process ball (id ", "), frame 2\n", "  at game.zs:5:5: key(k);\n",
          "  created by main (id ", "), waiting at game.zs:10:12: loop { frame; }\n"}},
        {"fatal error in a Zor game",
         true,
         "process deeper() {\n    deeper();\n}\n\nprocess main() {\n    deeper();\n}\n",
         "Error: Stack overflow!",
         {"\nzor32run: fatal error 3: stack overflow", "  in process deeper (id ", "), frame 1\n",
          "  at game.zs:2:5: deeper();\n", "  created by deeper (id ",
          "), waiting at game.zs:2:5: deeper();\n", " creators before them\n"}},
        {"game error in a nested assembled process",
         false,
         "process main\n ltyp main.type\n lcal child\n lasp\nloop:\n lfrm 0\n ljmp loop\n"
         "process child\n ltyp child.type\n lfrm 0\n lcar 200000000\n lptr\n lret 0\n",
         std::string("ZOR Execution error: ") + error_text(140),
         {"\nzor32run: error 140: out-of-range access", "  in process type 2 (id ", "), frame 2\n",
          ": lptr\n", "  created by type 1 (id ", ": lfrm 0\n"}},
        {"fatal error in an assembled game",
         false,
         "process main\n ltyp main.type\nagain:\n lcal main\n ljmp again\n",
         "Error: Stack overflow!",
         {"\nzor32run: fatal error 3: ", "  in process type 1 (id ", ": lcal ",
          "  created by type 1 (id ", "), waiting at address "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Outcome r = run_game(dir, put_game(dir, c.zor, c.source));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        expect_lines_in_order(r.err, c.err);
    }
}

// Ctrl+C or SIGTERM on a process that loops inside a frame names it and where it loops.
TEST(LocatedReport, AStuckProcessIsNamedWhenStopped) {
    struct Case {
        const char* name;
        bool zor;
        const char* source;
        int sig;
        std::vector<std::string> err;
    } cases[] = {
        {"Zor game, Control+C",
         true,
         "global n;\n\nprocess spin() {\n    loop {\n        n++;\n    }\n}\n\n"
         "process main() {\n    frame;\n    spin();\n}\n",
         SIGINT,
         {"zor32run: stopped (the game did not reach its next frame)\n", "  in process spin (id ",
          "  at game.zs:", "  created by main (id ", "), waiting at game.zs:11:5: spin();\n"}},
        {"assembled game, SIGTERM",
         false,
         "main:\n lfrm 0\nspin:\n ljmp spin\n",
         SIGTERM,
         {"zor32run: stopped (the game did not reach its next frame)\n", "  in process type 0 (id ",
          "  at address ", ": ljmp "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Outcome r = run_game(dir, put_game(dir, c.zor, c.source), 500, c.sig);
        EXPECT_EQ(r.status, 128 + c.sig) << r.err;
        EXPECT_EQ(r.out, "");
        expect_lines_in_order(r.err, c.err);
    }
}

}  // namespace
