// A running zor32run disturbed from outside: SIGINT and SIGTERM end a game that keeps its
// frames in order, and end a game stuck inside one frame at once; a frames folder that goes
// away ends the run as a failure.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "run.h"
#include "zorasm.h"

using zortest::TempDir;

namespace {

const std::string runtime = ZOR32RUN_BIN;

struct Stopped {
    int status = -1;  // exit status; 128 + signal when killed by one; -1 when it never ended
    std::string err;  // standard error
};

// Processor time `pid` has used, in clock ticks (user + system).
long cpu_ticks(pid_t pid) {
    std::istringstream stat(zortest::read_file("/proc/" + std::to_string(pid) + "/stat"));
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; i++)
        if (i >= 14) ticks += std::atol(field.c_str());
    return ticks;
}

// Waits until `pid` has used `ticks` more processor time: a game past its first frame that
// keeps a processor busy that long is in its endless loop, not in the frame's end.
void wait_busy(pid_t pid, long ticks) {
    const long from = cpu_ticks(pid);
    for (int i = 0; i < 6000 && cpu_ticks(pid) - from < ticks; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The first frame file has been written whole (a 320 x 200 BMP with its palette).
bool first_frame_written(const std::string& dir) {
    std::error_code ec;
    return std::filesystem::file_size(dir + "/frame00000.bmp", ec) == 14 + 40 + 1024 + 64000;
}

// Starts the game of `source`, waits until it has presented its first frame (its frame file
// is written), does `disturb` to it and waits for the end.
template <class F>
Stopped disturb_game(const std::string& source, const std::vector<std::string>& options,
                     F disturb) {
    TempDir dir;
    std::vector<uint8_t> bytes = zorasm::image_file_bytes(zortest::assemble_or_fail(source));
    zortest::write_file(dir.file("game.zx"), std::string(bytes.begin(), bytes.end()));
    const std::string frames = dir.file("frames");
    std::filesystem::create_directory(frames);
    std::vector<std::string> args = {runtime, "--headless", "--no-splash", "--dump-frames", frames};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("game.zx");

    const int err =
        open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = zortest::start_program(args, dir.path(), -1, err);
    close(err);
    Stopped r;
    // Generous limits: they only keep a broken build from stalling the suite.
    auto wait_for = [&](auto done, int seconds) {
        for (int i = 0; i < seconds * 100; i++) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    int st = 0;
    auto ended = [&] { return waitpid(pid, &st, WNOHANG) == pid; };
    bool gone = false;
    if (wait_for([&] { return first_frame_written(frames) || (gone = ended()); }, 60) && !gone)
        disturb(pid, frames);
    if (gone || wait_for(ended, 60))
        r.status = zortest::exit_status(st);
    else {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    r.err = zortest::read_file(dir.file("err.txt"));
    return r;
}

// One frame, then a loop that never reaches the next one.
const std::string stuck = "main:\n lfrm 0\nspin:\n ljmp spin\n";
// A frame after another for ever.
const std::string endless = "main:\n lfrm 0\n ljmp main\n";

TEST(Running, TheTerminalCanAlwaysStopAGame) {
    struct Case {
        const char* name;
        const std::string& game;
        std::vector<int> signals;
        int status;
        bool at_once;  // ended without reaching a frame boundary (says so on standard error)
    } cases[] = {
        {"Control+C while stuck in a frame", stuck, {SIGINT}, 130, true},
        {"kill while stuck in a frame", stuck, {SIGTERM}, 143, true},
        {"a second Control+C does not wait", stuck, {SIGINT, SIGINT}, 130, true},
        {"Control+C between frames ends in order", endless, {SIGINT}, 130, false},
        {"kill between frames ends in order", endless, {SIGTERM}, 143, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stopped r = disturb_game(c.game, {}, [&](pid_t pid, const std::string&) {
            if (c.at_once) wait_busy(pid, 30);
            for (int sig : c.signals)
                kill(pid, sig);
        });
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err.find("stopped") != std::string::npos, c.at_once) << r.err;
    }
}

TEST(Running, FramesFolderThatGoesAwayEndsTheRunAsAFailure) {
    Stopped r = disturb_game(endless, {}, [](pid_t, const std::string& frames) {
        // The run-time may be adding a file while the folder goes: try until it is gone.
        std::error_code ec;
        for (int i = 0; i < 100 && std::filesystem::exists(frames, ec); i++)
            std::filesystem::remove_all(frames, ec);
    });
    EXPECT_EQ(r.status, 1);
    // Reported once, on standard error.
    const std::string what = "zor32run: cannot write the frame file ";
    ASSERT_NE(r.err.find(what), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(what, r.err.find(what) + 1), std::string::npos) << r.err;
}

}  // namespace
