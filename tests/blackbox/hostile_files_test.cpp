// The built zor32run given hostile files by name: FIFOs that no one writes, files of
// gigabytes (sparse), and an animation read from the archive of a packed executable while
// the game looks up other members.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../shared/run/flic_fixture.h"
#include "bmp_frame.h"
#include "errors.h"
#include "harness.h"
#include "resource_fixtures.h"
#include "run.h"
#include "zorasm.h"

namespace fs = std::filesystem;
using fixtures::Bytes;

namespace {

const std::string runtime = ZOR32RUN_BIN;

void write_game(const zortest::TempDir& dir, const std::string& source) {
    const std::vector<uint8_t> image =
        zorasm::image_file_bytes(zortest::assemble_or_fail(".mode 0\n" + source));
    ASSERT_TRUE(zortest::write_file(dir.file("game.zx"), std::string(image.begin(), image.end())));
}

// Runs game.zx in `dir` through the shell after `limits` (ulimit commands), killed after
// 60 seconds (status 124) if it hangs.
zortest::RunResult run_limited(const zortest::TempDir& dir, const std::string& limits) {
    return zortest::run_shell("cd '" + dir.path() + "' && " + limits +
                              " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 " + runtime +
                              " --headless --no-splash --fixed-clock game.zx </dev/null");
}

std::string report(int num, const char* name) {
    return std::string("ZOR Execution error: ") + error_text(num) + " (" + name + ")";
}

// A game that calls one loader on the file "f" and exits with its result.
struct LoaderCall {
    const char* builtin;
    const char* name;  // of the file
    const char* call;  // the call, with `f` for the file name
};
std::string loader_game(const LoaderCall& c) {
    return std::string("text f \"") + c.name + "\"\nmain:\n " + c.call + "\n lfun exit\n";
}

// A name that is a FIFO no one writes to is not a file to load: the loader reports it as
// not found at once, as a folder would be, instead of waiting for a writer for ever.
TEST(HostileFiles, AFifoIsNotFoundAndNothingWaits) {
    struct Case {
        LoaderCall call;
        int error;
    } cases[] = {
        {{"load_pal", "x.pal", "call load_pal f"}, 102},
        {{"load_fpg", "x.fpg", "call load_fpg f"}, 105},
        {{"load_map", "x.map", "call load_map f"}, 143},
        {{"load_fnt", "x.fnt", "call load_fnt f"}, 114},
        {{"load_pcm", "x.pcm", "call load_pcm f, 0"}, 128},
        {{"start_fli", "x.flc", "call start_fli f, 0, 0"}, 147},
        {{"load", "x.dat", "call load f, 100"}, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.builtin);
        zortest::TempDir dir;
        write_game(dir, loader_game(c.call));
        ASSERT_EQ(mkfifo(dir.file(c.call.name).c_str(), 0644), 0);
        const zortest::RunResult r = run_limited(dir, "");
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(std::string("failed ") + c.call.name), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(report(c.error, c.call.builtin)), std::string::npos) << r.out;
    }
}

// Files of 3 GB whose bytes are mostly unwritten (sparse), loaded by a run-time that may
// take 1 GB of address space: each loader checks the header and reads only what the
// format uses, so the file's size costs neither memory nor time.
TEST(HostileFiles, HugeFilesAreCheckedBeforeTheyAreRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a limit on address space";
#endif
    const uint64_t huge = 3ull << 30;
    Bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                 ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B,
                 0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  100,  0,   0,   0};
    wav.resize(wav.size() + 100, 0x80);
    fixtures::put32(wav, 4, int32_t(wav.size() - 8));
    struct Case {
        const char* what;
        LoaderCall call;
        Bytes start;     // the file's first bytes; zeros up to 3 GB follow
        int error;       // 0: the game exits with the loader's result
        int status = 0;  // the exit status then
    } cases[] = {
        {"zeros as a palette", {"load_pal", "x.pal", "call load_pal f"}, {}, 103},
        {"zeros as a graphics pack", {"load_fpg", "x.fpg", "call load_fpg f"}, {}, 106},
        {"a graphics pack whose records end at once",
         {"load_fpg", "x.fpg", "call load_fpg f"},
         fixtures::fpg_file(fixtures::palette(), {}),
         0,
         0},  // file 0
        {"zeros as a map", {"load_map", "x.map", "call load_map f"}, {}, 144},
        {"a map of 4 x 4 at the start",
         {"load_map", "x.map", "call load_map f"},
         fixtures::map_file(fixtures::palette(), fixtures::graphic(0, 4, 4)),
         0,
         1000 % 256},
        {"zeros as a font", {"load_fnt", "x.fnt", "call load_fnt f"}, {}, 115},
        {"zeros as a sound", {"load_pcm", "x.pcm", "call load_pcm f, 0"}, {}, 0, 255},  // -1
        {"a WAV file at the start", {"load_pcm", "x.wav", "call load_pcm f, 0"}, wav, 0, 0},
        {"zeros as an animation", {"start_fli", "x.flc", "call start_fli f, 0, 0"}, {}, 130},
        {"zeros as saved words", {"load", "x.dat", "call load f, 100"}, {}, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zortest::TempDir dir;
        write_game(dir, loader_game(c.call));
        fixtures::write_file(dir.file(c.call.name), c.start);
        fs::resize_file(dir.file(c.call.name), huge);
        const zortest::RunResult r = run_limited(dir, "ulimit -v 1048576;");
        if (c.error != 0) {
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_NE(r.out.find(report(c.error, c.call.builtin)), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.status, c.status) << r.out;
        }
    }
}

// The mixer keeps a sound converted to 44100 Hz 16-bit stereo in one buffer whose length is
// an int: a WAV whose converted copy could be longer (65 MiB of 8-bit mono at 4000 Hz) is
// refused before the mixer sees it, like undecodable data (-1); a shorter one at the same
// rate loads.
TEST(HostileFiles, AWavTooLongForTheMixerIsRefusedBeforeItIsDecoded) {
    struct Case {
        const char* what;
        uint32_t samples;
        int status;
    } cases[] = {
        {"65 MiB at 4000 Hz", 65u << 20, 255},
        {"1 MiB at 4000 Hz", 1u << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zortest::TempDir dir;
        write_game(dir, loader_game({"load_pcm", "x.wav", "call load_pcm f, 0"}));
        Bytes wav = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                     ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0xA0, 0x0F, 0,   0,   0xA0, 0x0F,
                     0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
        fixtures::put32(wav, 4, int32_t(36 + c.samples));
        fixtures::put32(wav, 40, int32_t(c.samples));
        fixtures::write_file(dir.file("x.wav"), wav);
        fs::resize_file(dir.file("x.wav"), wav.size() + c.samples);
        const zortest::RunResult r = run_limited(dir, "");
        EXPECT_EQ(r.status, c.status) << r.out;
        if (c.status != 0) {
            EXPECT_NE(r.out.find("Mix_LoadWAV: a layout or a format the decoders cannot take"),
                      std::string::npos)
                << r.out;
        }
    }
}

// The animation stream of an archive member stays good while the game looks up other
// members: every frame shows. A large animation (over 256 KB) is not held whole in the
// stream's own buffer, so a stream over freed memory would show garbage or crash.
TEST(HostileFiles, AnAnimationFromAPackedArchivePlaysOnAfterOtherLookups) {
    zortest::TempDir dir;
    constexpr int w = 320, h = 200, frames = 5;
    std::vector<flic::Bytes> body;
    for (int k = 1; k <= frames; k++)
        body.push_back(flic::frame({flic::chunk(16, flic::Bytes(size_t(w * h), uint8_t(k)))}));
    const flic::Bytes anim = flic::flc(w, h, body);
    ASSERT_GT(anim.size(), 257u * 1024);
    fs::create_directories(dir.file("data"));
    fixtures::write_file(dir.file("data/big.flc"), anim);
    fixtures::write_file(dir.file("data/other.fpg"),
                         fixtures::fpg_file(fixtures::palette(), {fixtures::graphic(1, 8, 8)}));
    write_game(dir, R"(
text a "big.flc"
text f "other.fpg"
main:
    call start_fli a, 0, 0
    lasp
    call frame_fli
    lasp
    call load_fpg f
    lasp
loop:
    lfrm 0
    call frame_fli
    lasp
    ljmp loop
)");
    const zortest::RunResult pack = zortest::run_shell("cd '" + dir.path() + "' && " + ZORPACK_BIN +
                                                       " '" + runtime + "' game.zx data packed");
    ASSERT_EQ(pack.status, 0) << pack.out;
    fs::remove_all(dir.file("data"));
    fs::remove(dir.file("game.zx"));
    const zortest::RunResult r =
        zortest::run_program({dir.file("packed"), "--headless", "--no-splash", "--fixed-clock",
                              "--frames", std::to_string(frames - 1), "--dump-frames", "out"},
                             dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    for (int k = 0; k < frames - 1; k++) {
        SCOPED_TRACE(k);
        char name[64];
        std::snprintf(name, sizeof name, "/out/frame%05d.bmp", k);
        const zortest::Frame f = zortest::read_frame(dir.path() + name);
        ASSERT_EQ(f.w, w);
        EXPECT_EQ(f.count(uint8_t(k + 1)), w * h);  // the whole of animation frame k + 1
    }
}

}  // namespace
