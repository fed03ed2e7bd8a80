// --debug driven through a pseudo-terminal as a person would type: a breakpoint at a line,
// print, step, ps, set, next-frame, continue, and an error caught before its report ends the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run.h"

using zortest::TempDir;
using zortest::write_file;

namespace {

const std::string runtime = ZOR32RUN_BIN;

class Terminal {
  public:
    Terminal(const std::vector<std::string>& args, const std::string& cwd) {
        // On failure forkpty returns -1, which leaves pid_ at -1 so the destructor sends no kill;
        // in the child (0) exec_program replaces it with the runtime, and the parent keeps the
        // terminal's master side in fd_.
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ == 0) zortest::exec_program(args, cwd);
    }
    ~Terminal() {
        // A runtime that status() has not already reaped is killed and reaped here, so an
        // assertion failing halfway through a test does not leave it running.
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(fd_);
    }
    // Reads until `what` has appeared after what was read before; all of it, for messages.
    bool wait_for(const std::string& what) {
        // The 30-second deadline is checked between 100 ms polls, so a runtime that never prints
        // the text fails the test instead of hanging it; a read of 0 or less (the terminal closed)
        // ends the wait at once.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seen_.find(what, from_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return false;
            seen_.append(buf, size_t(n));
        }
        // Moving from_ past the match means the next wait needs a fresh occurrence: each "(zdb) "
        // must be a new prompt, not the one already read. seen_ keeps everything for the failure
        // message.
        from_ = seen_.find(what, from_) + what.size();
        return true;
    }
    // Writes bytes with no newline; the Control+C byte 0x03 must go this way so the terminal turns
    // it into an interrupt rather than a line.
    void raw(const std::string& bytes) {
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void type(const std::string& line) {
        const std::string l = line + "\n";
        ASSERT_EQ(write(fd_, l.data(), l.size()), ssize_t(l.size()));
    }
    int status() {
        int st = 0;
        // Blocks until the runtime exits and marks it reaped so the destructor leaves it alone.
        waitpid(pid_, &st, 0);
        ended_ = true;
        return zortest::exit_status(st);
    }
    const std::string& seen() const { return seen_; }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool ended_ = false;
    std::string seen_;
    size_t from_ = 0;
};

const char* const game = R"(global n;
process main() {
    private k;
    loop {
        k = k + 1;
        n = k * 2;
        if (k == 1000) { key(0); }
        frame;
    }
}
)";

TEST(Debugger, BreakpointStepPrintSetAndAnErrorCaught) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("game.zs"), game));
    // -q drops the progress lines, so the terminal shows only the debugger's talk and the final
    // report.
    Terminal t({runtime, "-q", "--headless", "--no-splash", "--debug", "game.zs"}, dir.path());
    // The game runs a few frames; Control+C (typed on the terminal) opens the console at the
    // next frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    struct Step {
        const char* type;  // "" = only wait
        std::vector<std::string> expect;
    } steps[] = {
        {"\x03", {"zor32run debug: stopped by the terminal", "(zdb) "}},
        {"break game.zs:6", {"breakpoint at game.zs:6:9: n = k * 2;", "(zdb) "}},
        {"continue", {"zor32run debug: breakpoint", "  at game.zs:6:9: n = k * 2;", "(zdb) "}},
        {"print k", {"k = ", "(zdb) "}},
        {"step", {"zor32run debug: step", "  at game.zs:7:", "(zdb) "}},
        {"ps", {"main", "alive", "(zdb) "}},
        {"set k 999", {"k = 999", "(zdb) "}},
        {"print n", {"n = ", "(zdb) "}},
        {"next-frame", {"zor32run debug: next frame", "(zdb) "}},
        {"continue", {"zor32run debug: breakpoint", "(zdb) "}},
        {"print k", {"k = 1000", "(zdb) "}},
        {"continue",
         {"zor32run debug: error 101: key() called with a key code that does not exist",
          "  at game.zs:7:", "(zdb) "}},
        {"where", {"  in process main (id ", "(zdb) "}},
        {"continue",
         {"ZOR Execution error: Llamada a key() con un ", " (key)", "zor32run: error 101"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        if (s.type[0] == '\x03')
            t.raw(s.type);
        else
            t.type(s.type);
        // wait_for moves forward through the output, so the strings of a step must appear in the
        // order listed.
        for (const std::string& e : s.expect)
            ASSERT_TRUE(t.wait_for(e)) << "waiting for: " << e << "\nseen:\n" << t.seen();
    }
    // Exit status 1 shows the error went on to end the game once the debugger let it through.
    EXPECT_EQ(t.status(), 1);
}

// Without a terminal on standard input the debugger says so in one line; the game plays on.
TEST(Debugger, WithoutATerminalTheGamePlaysOn) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("game.zs"), "process main() { frame; exit(5); }\n"));
    const int err =
        open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = zortest::start_program(
        {runtime, "-q", "--headless", "--no-splash", "--debug", "game.zs"}, dir.path(), -1, err);
    // The runtime has its own copy as standard error; only the test's copy is closed.
    close(err);
    int st = 0;
    waitpid(pid, &st, 0);
    // 5 is the game's own exit code, so the game ran to its end without stopping in the debugger.
    EXPECT_EQ(zortest::exit_status(st), 5);
    EXPECT_EQ(zortest::read_file(dir.file("err.txt")),
              "zor32run: --debug needs a terminal on standard input; the game plays on without "
              "the debugger\n");
}

}  // namespace
