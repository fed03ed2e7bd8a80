// The built zor32run and sound: the mixer is opened only for images that ask for sound
// (mode 0), and a game's sound built-ins answer what the player's run would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "run.h"
#include "zorasm.h"

namespace {

TEST(SoundCli, TheMixerOpensOnlyForImagesWithSound) {
    // Loads a one-byte PCM, plays it, and exits with (code + 10) * 16 + (channel + 1).
    const std::string body = R"(
global code
global chan
text t_snd "a.pcm"
main:
    lcar code
    call load_pcm t_snd, 0
    lasi
    lasp
    lcar chan
    ld code
    lcar 128
    lcar 256
    lfun sound
    lasi
    lasp
    ld code
    lcar 10
    ladd
    lcar 16
    lmul
    ld chan
    lcar 1
    ladd
    ladd
    lfun exit
)";
    struct Case {
        const char* mode;
        int status;
        bool decoders_listed;
    } cases[] = {
        {".mode 0", 10 * 16 + 1, true},  // sound 0 playing on channel 0
        {".mode 1", 9 * 16 + 0, false},  // no mixer: -1 and -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        zortest::TempDir dir;
        const std::vector<uint8_t> image =
            zorasm::image_file_bytes(zortest::assemble_or_fail(std::string(c.mode) + body));
        zortest::write_file(dir.file("game.zx"), std::string(image.begin(), image.end()));
        zortest::write_file(dir.file("a.pcm"), std::string(1, '\xC0'));
        const zortest::RunResult r = zortest::run_program(
            {ZOR32RUN_BIN, "--headless", "--no-splash", "--fixed-clock", "game.zx"}, dir.path());
        EXPECT_EQ(r.status, c.status) << r.out;
        // Opening the mixer names the decoders it has, or "None".
        const bool listed =
            r.out.find("OGG \n") != std::string::npos || r.out.find("None\n") != std::string::npos;
        EXPECT_EQ(listed, c.decoders_listed) << r.out;
    }
}

}  // namespace
