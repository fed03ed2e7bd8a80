// The speed effect on 8 busy channels: CPU time per second of audio (44100 frames of
// signed 16-bit stereo per channel, in the mixer's 1024-frame buffers), beside what the
// same second costs without it: a plain copy of the channels' samples (memcpy) and the
// mixer's own volume-scaled mixing of them (SDL_MixAudio), which runs whatever the effect.
//   SDL_AUDIODRIVER=dummy build/bench/bench_sound
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "sound.h"

namespace {

constexpr int busy = 8;
constexpr int buffer_bytes = 1024 * 4;
constexpr int buffers_per_second = (44100 + 1023) / 1024;  // 44 buffers: a little over 1 s

// Eight looping sounds of 1.5 s (PCM, so each is converted to the output format) in the
// channel table as eight playbacks, without the mixer's thread touching them.
struct Busy {
    Busy() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The mixer's start-up lines go to /dev/null, the figures to standard output.
        std::fflush(stdout);
        const int out = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        InitSound();
        std::vector<uint8_t> pcm(16538);
        for (size_t i = 0; i < pcm.size(); i++)
            pcm[i] = uint8_t(128 + 100 * ((i / 9) % 2 ? 1 : -1));
        for (int c = 0; c < busy; c++) {
            const int code = LoadSound(pcm.data(), int(pcm.size()), 1);
            channels[c] = t_channel{256, 128, c, code, 0};
        }
        std::fflush(stdout);
        dup2(out, 1);
        close(out);
        close(null);
    }
};

void BM_SpeedEffect(benchmark::State& state) {
    static Busy setup;
    const int speed = int(state.range(0));
    std::vector<uint8_t> buf(buffer_bytes);
    for (auto _ : state) {
        for (int k = 0; k < buffers_per_second; k++)
            for (int c = 0; c < busy; c++) {
                channels[c].freq = speed;
                freqEffect(c, buf.data(), buffer_bytes, nullptr);
                benchmark::DoNotOptimize(buf.data());
            }
    }
    state.SetLabel("8 channels, 1 s of audio per iteration");
}
BENCHMARK(BM_SpeedEffect)->Arg(256)->Arg(384)->Arg(1024)->Unit(benchmark::kMicrosecond);

// The same bytes copied out of the sounds: the least any effect writing the buffer costs.
void BM_Memcpy(benchmark::State& state) {
    static Busy setup;
    std::vector<uint8_t> buf(buffer_bytes);
    const uint8_t* src = sonido[0].sound->abuf;
    for (auto _ : state) {
        for (int k = 0; k < buffers_per_second; k++)
            for (int c = 0; c < busy; c++) {
                std::memcpy(buf.data(), src + size_t(k) * buffer_bytes, buffer_bytes);
                benchmark::DoNotOptimize(buf.data());
            }
    }
    state.SetLabel("8 channels, 1 s of audio per iteration");
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

// The mixer's mixing of the 8 channels into the output at half volume.
void BM_MixerMix(benchmark::State& state) {
    static Busy setup;
    std::vector<uint8_t> out(buffer_bytes);
    const uint8_t* src = sonido[0].sound->abuf;
    for (auto _ : state) {
        for (int k = 0; k < buffers_per_second; k++) {
            std::memset(out.data(), 0, out.size());
            for (int c = 0; c < busy; c++)
                SDL_MixAudio(out.data(), src + size_t(k) * buffer_bytes, buffer_bytes, 64);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel("8 channels, 1 s of audio per iteration");
}
BENCHMARK(BM_MixerMix)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
