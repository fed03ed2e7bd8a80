// Gem Chase's sounds as a player hears them: the game runs in-process on its own source and
// data, the mixer records its output with the media library's "disk" driver, and every
// pickup and every hit must be audible in the recording where the game played it.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "inter.h"
#include "run.h"
#include "sound.h"

namespace {

namespace fs = std::filesystem;

constexpr long frame_bytes = 4;  // signed 16-bit stereo
constexpr long second = 44100 * frame_bytes;

struct Event {
    const char* what;
    long from, to;  // bytes recorded before and after the frame that played it
};

TEST(Examples, GemChasePickupsAndHitsAreHeard) {
    const std::string data = ZOR_BUILD_DIR "/examples/demo/data";
    ASSERT_TRUE(fs::exists(data + "/chime.pcm"));
    zortest::ScratchCwd cwd;
    for (const char* f : {"demo.fpg", "chime.pcm", "hit.wav"})
        fs::copy_file(data + "/" + f, f);
    const std::string out = cwd.file("audio.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);

    zortest::Game game(zortest::read_file(ZOR_SOURCE_DIR "/examples/demo/demo.zasm"));
    testing::internal::CaptureStdout();
    InitSound();
    testing::internal::GetCapturedStdout();

    // 14 seconds of self-play; around each frame, note how much output the mixer had
    // written, and after it what the game did.
    std::vector<Event> events;
    const int32_t score = game.sym("score");
    const int32_t player = game.sym("player");
    int32_t last_score = 0, last_x = 160, last_y = 100;
    for (int frame = 0; frame < 255; frame++) {
        const long from = long(fs::file_size(out));
        ASSERT_EQ(game.frames(1), 1);
        const long to = long(fs::file_size(out));
        const int32_t ship = mem[player];
        const int32_t x = mem[ship + _X], y = mem[ship + _Y];
        if (mem[score] > last_score) events.push_back({"pickup", from, to});
        // A monster that catches the ship sends it back to the middle.
        if (x == 160 && y == 100 && (last_x != 160 || last_y != 100))
            events.push_back({"hit", from, to});
        last_score = mem[score], last_x = x, last_y = y;
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseSound();

    const std::string raw = zortest::read_file(out);
    const long size = long(raw.size()) & ~3L;
    auto value = [&](long byte) {
        return int(int16_t(uint8_t(raw[size_t(byte)]) | uint8_t(raw[size_t(byte) + 1]) << 8));
    };
    // The loudest value in [from, to) bytes of the recording.
    auto peak = [&](long from, long to) {
        int p = 0;
        for (long b = std::max(0L, from) & ~3L; b < std::min(to, size); b += 2)
            p = std::max(p, std::abs(value(b)));
        return p;
    };

    int pickups = 0, hits = 0;
    for (const Event& ev : events)
        (ev.what[0] == 'p' ? pickups : hits)++;
    EXPECT_GE(pickups, 3);
    EXPECT_GE(hits, 1);
    // Each sound starts during the frame that played it or within a few mixer buffers
    // after it, and is still heard a tenth of a second later.
    const long buffer = 1024 * frame_bytes;
    for (const Event& ev : events) {
        SCOPED_TRACE(testing::Message() << ev.what << " in bytes " << ev.from << " to " << ev.to);
        long onset = std::max(0L, ev.from - buffer) & ~3L;
        while (onset < size && onset < ev.to + 4 * buffer && std::abs(value(onset)) < 1000)
            onset += 2;
        EXPECT_LT(onset, ev.to + 4 * buffer);
        EXPECT_GT(peak(onset + second / 10, onset + second / 5), 300);
    }
    // Before the first event nothing plays.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(peak(0, events.front().from - buffer), 0);
}

}  // namespace
