// The built zor32run run on assembled images: command line, start-up checks, packed
// executables, "sound.cfg", exit statuses and what is printed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "run.h"
#include "zorasm.h"

using zortest::run_program;
using zortest::RunResult;
using zortest::TempDir;

namespace {

const std::string runtime = ZOR32RUN_BIN;

std::string image_bytes(const std::string& source) {
    std::vector<uint8_t> bytes = zorasm::image_file_bytes(zortest::assemble_or_fail(source));
    return std::string(bytes.begin(), bytes.end());
}

// The image file of `source` with header word `word` changed to `value`.
std::string patched_image(const std::string& source, int word, int32_t value) {
    std::string bytes = image_bytes(source);
    std::memcpy(&bytes[size_t(image_skip + 4 * word)], &value, 4);
    return bytes;
}

RunResult run_game(const TempDir& dir, const std::string& image,
                   std::vector<std::string> extra = {}) {
    zortest::write_file(dir.file("game.zx"), image);
    std::vector<std::string> args = {runtime, "--headless", "--no-splash", "--fixed-clock"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("game.zx");
    return run_program(args, dir.path());
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const std::string exits_with_7 = "main:\n call exit 7\n";

TEST(Cli, OptionsAndUsage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* expect;  // a line the output must contain
    } cases[] = {
        {"help", {"--help"}, 0, "Usage: zor32run [options] GAME"},
        {"version", {"--version"}, 0, "zor32run "},
        {"unknown option", {"--bogus", "x"}, 2, "unknown option --bogus"},
        {"frames without a number", {"--frames"}, 2, "--frames needs"},
        {"frames not a number", {"--frames", "ten", "x"}, 2, "--frames needs"},
        {"scale out of range", {"--scale", "9", "x"}, 2, "--scale needs a number from 1 to 8"},
        {"dump folder missing", {"--dump-frames"}, 2, "--dump-frames needs a folder"},
        {"no game", {"--headless"}, 2, "No game to run"},
        {"missing game file", {"--headless", "nothere.zx"}, 1, "Error: FILE NOT FOUND."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {runtime};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = run_program(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    }
    // Usage errors print the usage; the missing-game message has its two lines.
    RunResult none = run_program({runtime, "--headless"});
    EXPECT_NE(none.out.find("No game to run: name a compiled game on the command line.\n"
                            "Usage: zor32run [options] GAME"),
              std::string::npos);
    RunResult missing = run_program({runtime, "--headless", "nothere.zx"});
    EXPECT_TRUE(ends_with(missing.out, "Error: FILE NOT FOUND.")) << missing.out;
}

// Only a regular file is read as a game: a folder is not one, and a FIFO would wait for a
// writer for ever.
TEST(Cli, GameMustBeARegularFile) {
    TempDir dir;
    mkdir(dir.file("folder").c_str(), 0755);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    // Should the open wait on the FIFO, a writer comes along, so the case fails instead of
    // hanging the suite.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            int fd = open(dir.file("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    struct Case {
        const char* name;
        std::string game;
        const char* tail;
    } cases[] = {
        {"a folder", "folder", "Error: folder is not a file."},
        {"a FIFO", "fifo", "Error: fifo is not a file."},
        {"a device", "/dev/null", "Error: /dev/null is not a file."},
        {"a regular file that is not a game", "notgame", "Needs a ZOR32RUN executable to load."},
    };
    zortest::write_file(dir.file("notgame"), std::string(9000, 'x'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = run_program({runtime, "--headless", c.game}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(ends_with(r.out, c.tail)) << r.out;
    }
    done = true;
    writer.join();
}

// The frames folder is made and tried before the game starts: a folder that cannot take
// the frames is a bad command line, not a run that silently writes nothing.
TEST(Cli, DumpFramesFolderMustBeWritable) {
    TempDir dir;
    zortest::write_file(dir.file("plainfile"), "x");
    mkdir(dir.file("readonly").c_str(), 0555);
    const bool root_writes_anyway = access(dir.file("readonly").c_str(), W_OK) == 0;
    struct Case {
        const char* name;
        std::string folder;
        bool skip;
    } cases[] = {
        {"a path under a file", dir.file("plainfile/frames"), false},
        {"a read-only folder", dir.file("readonly"), root_writes_anyway},
        {"a folder of the kernel", "/proc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.skip) continue;
        RunResult r = run_game(dir, image_bytes(exits_with_7), {"--dump-frames", c.folder});
        EXPECT_EQ(r.status, 2);
        // One line, and nothing of the game's start-up.
        EXPECT_EQ(
            r.out.rfind("zor32run: --dump-frames: cannot write frames in " + c.folder + ": ", 0),
            0u)
            << r.out;
        EXPECT_TRUE(ends_with(r.out, "\n")) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    // A new nested folder is made and gets the frames, and nothing else.
    const std::string nested = dir.file("a/b/frames");
    RunResult r = run_game(dir, image_bytes("main:\n lfrm 0\n lfrm 0\n call exit 0\n"),
                           {"--dump-frames", nested});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(nested))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame00000.bmp", "frame00001.bmp"}));
}

TEST(Cli, StartupLinesAndTheGamesExitStatus) {
    TempDir dir;
    RunResult r = run_game(dir, image_bytes(exits_with_7));
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r.out.rfind("searching for magic\n", 0), 0u);
    EXPECT_NE(r.out.find("\nexesize: 0 datasize: 0 exestart: 0 datstart: 0 filepos:0\n "),
              std::string::npos)
        << r.out;
}

TEST(Cli, ModeWordRules) {
    struct Case {
        const char* name;
        int32_t mode;
        int status;
        const char* tail;
    } cases[] = {
        {"mode 0", 0, 7, nullptr},
        {"mode 1", 1, 7, nullptr},
        {"trace flag with mode 1", 0x81, 7, nullptr},
        {"mode 2 refused", 2, 1, "Error: 2 255 Needs a ZOR32RUN executable to load."},
        {"mode 0x82 refused after the trace flag", 0x82, 1,
         "Error: 2 255 Needs a ZOR32RUN executable to load."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunResult r = run_game(dir, patched_image(exits_with_7, hdr_mode, c.mode));
        EXPECT_EQ(r.status, c.status);
        if (c.tail) { EXPECT_TRUE(ends_with(r.out, c.tail)) << r.out; }
    }
}

TEST(Cli, ImpossibleLayoutIsRefusedNotRun) {
    struct Case {
        const char* name;
        int word;
        int32_t value;
    } cases[] = {
        {"blocks shorter than the predefined locals", hdr_pub_len, 3},
        {"negative private size", hdr_private, -100},
        {"template outside mem", hdr_iloc, 262143},
        {"text area beyond mem", hdr_txt_len, 262000},
        {"text area before mem", hdr_itxt, -40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunResult r = run_game(dir, patched_image(exits_with_7, c.word, c.value));
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(ends_with(r.out, "Needs a ZOR32RUN executable to load.")) << r.out;
    }
}

// The template's public words are copied to the root block and the main process at the end
// of the image; a header that makes the template reach past that end would overlap the
// copies. The family example's template ends exactly where the image ends.
TEST(Cli, TemplateMustEndWithinTheImage) {
    const std::string source = zortest::read_file(ZOR_SOURCE_DIR "/examples/family.zasm");
    ASSERT_FALSE(source.empty());
    const std::vector<int32_t> words = zortest::assemble_or_fail(source);
    // Template, then text area, then the root block at the first odd address after them.
    const int32_t end = words[hdr_itxt] + words[hdr_txt_len];
    ASSERT_EQ(words[hdr_iloc] + words[hdr_pub_len], end);
    ASSERT_EQ(end & 1, 1);
    struct Case {
        const char* name;
        int32_t more_public, more_text;
        bool runs;
    } cases[] = {
        {"as assembled", 0, 0, true},
        {"one public word more reaches into the root block", 1, 0, false},
        {"a longer text area makes room for it", 1, 1, true},
        {"three public words more with room for two", 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> w = words;
        w[hdr_pub_len] += c.more_public;
        w[hdr_txt_len] += c.more_text;
        w.resize(size_t(w[hdr_itxt] + w[hdr_txt_len]), 0);
        std::vector<uint8_t> b = zorasm::image_file_bytes(w);
        TempDir dir;
        RunResult r = run_game(dir, std::string(b.begin(), b.end()), {"--frames", "5"});
        if (c.runs) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(r.out.find("Needs a ZOR32RUN"), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(ends_with(r.out, "Needs a ZOR32RUN executable to load.")) << r.out;
        }
    }
}

TEST(Cli, FramesOptionEndsAnEndlessGameInOrder) {
    TempDir dir;
    RunResult r = run_game(dir, image_bytes("main:\n lfrm 0\n ljmp main\n"),
                           {"--frames", "25", "--dump-frames", "out"});
    EXPECT_EQ(r.status, 0);
    // Exactly 25 frames were shown: frame00000.bmp to frame00024.bmp, and no other.
    std::vector<std::string> shown;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out")))
        shown.push_back(e.path().filename().string());
    std::sort(shown.begin(), shown.end());
    ASSERT_EQ(shown.size(), 25u);
    EXPECT_EQ(shown.front(), "frame00000.bmp");
    EXPECT_EQ(shown.back(), "frame00024.bmp");
}

TEST(Cli, FixedClockMakesTimersRepeatable) {
    // Counts frames until timer(0) reaches one second: frame k starts at int(5.5 k).
    const std::string game = R"(
global count
main:
    lcar count
    lipt
    lasp
    ld timer
    lcar 100
    lmai
    ljpf wait
    ld count
    lfun exit
wait:
    lfrm 0
    ljmp main
)";
    TempDir dir;
    EXPECT_EQ(run_game(dir, image_bytes(game)).status, 19);
    EXPECT_EQ(run_game(dir, image_bytes(game)).status, 19);
}

TEST(Cli, RunTimeErrorReportEndsWithStatusOne) {
    TempDir dir;
    RunResult r = run_game(dir, image_bytes("main:\n lcar 12\n lchk\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        ends_with(r.out, "ZOR Execution error: Se intent\xA2 acceder a un proceso inv\xA0lido."))
        << r.out;
}

// A copy of the run-time with `game` and an optional archive appended, and the trailer.
std::string packed(const std::string& game, const std::string& archive, int32_t exesize) {
    std::string bytes = zortest::read_file(runtime) + game + archive;
    int32_t datsize = int32_t(archive.size());
    bytes.append(reinterpret_cast<const char*>(&exesize), 4);
    bytes.append(reinterpret_cast<const char*>(&datsize), 4);
    bytes += "DX";
    return bytes;
}

RunResult run_packed(const TempDir& dir, const std::string& exe, std::vector<std::string> args) {
    zortest::write_file(dir.file("packed"), exe);
    chmod(dir.file("packed").c_str(), 0755);
    args.insert(args.begin(), dir.file("packed"));
    return run_program(args, dir.path());
}

TEST(Cli, OwnFileWithoutTrailerPrintsItsLastTwoBytesAsText) {
    struct Case {
        const char* name;
        std::string tail;
        const char* line;
    } cases[] = {
        {"two letters", "ab", "failed: ab\n"},
        {"a zero byte ends the text", std::string("a\0", 2), "failed: a\n"},
        {"two zero bytes print nothing", std::string("\0\0", 2), "failed: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        RunResult r = run_packed(dir, zortest::read_file(runtime) + c.tail, {"--headless"});
        EXPECT_EQ(r.out.rfind(std::string("searching for magic\n") + c.line + "No game to run", 0),
                  0u)
            << r.out;
    }
}

TEST(Cli, ArchiveOfAPackedFileIsNamedByTheRunTimesOwnPath) {
    // A trailer with an archive but no game: the game comes from the command line, the
    // archive is looked for in "data.zor", and the archive's file name is still the
    // run-time's own file, not the game's.
    TempDir dir;
    zortest::write_file(dir.file("other.zx"),
                        image_bytes("text f \"nofile.pal\"\nmain:\n call load_pal f\n"));
    const std::string exe = packed("", "ARCHIVE", 0);
    RunResult r = run_packed(dir, exe, {"--headless", "--no-splash", "--fixed-clock", "other.zx"});
    EXPECT_EQ(r.status, 1);
    char* real = realpath(dir.file("packed").c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string self = real;
    std::free(real);
    EXPECT_NE(r.out.find("exesize: 0 datasize: 7 exestart: 0 datstart: 0 filepos:0\n "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("loaded zip: 0 " + self + " 0\n"), std::string::npos) << r.out;
}

TEST(Cli, PackedExecutableRunsItsOwnGame) {
    TempDir dir;
    const std::string game = image_bytes(exits_with_7);
    zortest::write_file(dir.file("other.zx"), image_bytes("main:\n call exit 3\n"));
    // The command-line argument is ignored: the packed game runs.
    RunResult r = run_packed(dir, packed(game, "", int32_t(game.size())),
                             {"--headless", "--no-splash", "--fixed-clock", "other.zx"});
    EXPECT_EQ(r.status, 7);
    EXPECT_NE(r.out.find("Found exe\ndata and exe packed\nexesize: " + std::to_string(game.size()) +
                         "\ndatsize: 0\n[D][X]\n"),
              std::string::npos)
        << r.out;
}

TEST(Cli, PackedTrailerWithoutAGameNeedsTheArgument) {
    TempDir dir;
    const std::string exe = packed(image_bytes(exits_with_7), "", 0);
    RunResult alone = run_packed(dir, exe, {"--headless"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.out.find("No game to run"), std::string::npos);
    zortest::write_file(dir.file("other.zx"), image_bytes("main:\n call exit 3\n"));
    RunResult named =
        run_packed(dir, exe, {"--headless", "--no-splash", "--fixed-clock", "other.zx"});
    EXPECT_EQ(named.status, 3);
}

TEST(Cli, TrailerWhoseSizesDoNotFitIsNotAPackedGame) {
    TempDir dir;
    zortest::write_file(dir.file("other.zx"), image_bytes("main:\n call exit 3\n"));
    RunResult r = run_packed(dir, packed("", "", 0x7FFFFFF0),
                             {"--headless", "--no-splash", "--fixed-clock", "other.zx"});
    EXPECT_EQ(r.status, 3);
}

}  // namespace
