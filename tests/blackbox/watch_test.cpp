// --watch on a Zor game: the test rewrites the source while the game runs. A source that
// does not compile leaves the running game alone (the errors on standard error); one that
// compiles restarts the game in the same process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "bmp_frame.h"
#include "run.h"

using zortest::read_file;
using zortest::TempDir;
using zortest::write_file;

namespace {

// Writes its version into v.dat every frame; version 2 ends the game with status 7 after
// a few frames.
std::string version(int v, const char* end = "") {
    return "global v;\nprocess main() {\n    private f;\n    v = " + std::to_string(v) +
           ";\n    loop {\n        save(\"v.dat\", &v, 1);\n        f++;\n" + end +
           "        frame;\n    }\n}\n";
}

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 3000; i++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Watch, RecompilesAndRestartsWhenTheSourceChanges) {
    TempDir dir;
    ASSERT_TRUE(write_file(dir.file("game.zs"), version(1)));
    const int err =
        open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = zortest::start_program({ZOR32RUN_BIN, "-q", "--headless", "--no-splash",
                                              "--dump-frames", "frames", "--watch", "game.zs"},
                                             dir.path(), -1, err);
    close(err);
    auto holds = [&](char v) {
        return [&dir, v] {
            const std::string s = read_file(dir.file("v.dat"));
            return s.size() == 4 && s[0] == v;
        };
    };
    ASSERT_TRUE(wait_until(holds(1)));
    // A compile error: reported, and version 1 goes on.
    ASSERT_TRUE(write_file(dir.file("game.zs"), "process main() { nope(); }\n"));
    ASSERT_TRUE(wait_until([&] {
        return read_file(dir.file("err.txt")).find("until its source compiles") !=
               std::string::npos;
    }));
    EXPECT_NE(read_file(dir.file("err.txt")).find("game.zs:1:18: error: undeclared name 'nope'"),
              std::string::npos);
    std::remove(dir.file("v.dat").c_str());
    ASSERT_TRUE(wait_until(holds(1)));
    // The window says so too, over the game's picture (which is all colour 0 here): ink in
    // the top band of the frames shown from now on.
    auto newest_frame_inked = [&dir] {
        std::string newest;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("frames")))
            if (e.path().string() > newest) newest = e.path().string();
        const zortest::Frame f = zortest::read_frame(newest);
        return f.w == 320 && f.count(0, 0, 320, 40, 1, 255) > 0;
    };
    EXPECT_TRUE(wait_until(newest_frame_inked));
    // Version 2 compiles: the game restarts as version 2 and ends by itself.
    ASSERT_TRUE(write_file(dir.file("game.zs"), version(2, "        if (f == 5) exit(7);\n")));
    int st = 0;
    const bool ended = wait_until([&] { return waitpid(pid, &st, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(zortest::exit_status(st), 7);
    EXPECT_TRUE(holds(2)());
    EXPECT_NE(read_file(dir.file("err.txt")).find("zor32run: --watch: restarted\n"),
              std::string::npos);
}

}  // namespace
