// Animation decoding: a 640 x 480 FLC with typical deltas (a still backdrop, sixteen boxes
// moving over it, a flickering panel), played frame after frame into a 640 x 480 target.
// Beside it, a plain memcpy of a whole frame per frame: the ceiling of any decoder.
//
//   build/bench/bench_fli                        the figures (frames per second)
//   build/bench/bench_fli --write FILE.flc       writes the same animation, for bench/run-fli
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flc_encode.h"
#include "topflc.h"

namespace {

constexpr int W = 640, H = 480, frames = 60;

std::vector<uint8_t> make_animation() {
    std::vector<flcenc::Frame> out;
    std::vector<uint8_t> pal(768);
    for (int c = 0; c < 256; c++) {
        pal[3 * size_t(c)] = uint8_t(c);
        pal[3 * size_t(c) + 1] = uint8_t(c * 3);
        pal[3 * size_t(c) + 2] = uint8_t(255 - c);
    }
    for (int k = 0; k < frames; k++) {
        std::vector<uint8_t> px(size_t(W) * size_t(H));
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                px[size_t(y) * W + size_t(x)] =
                    uint8_t(((x / 16) ^ (y / 16)) & 1 ? 20 + y / 8 : 90);
        for (int b = 0; b < 16; b++) {  // 40 x 30 boxes, each on its own path
            const int bx = (b * 97 + k * (3 + b % 5)) % (W - 40);
            const int by = (b * 61 + k * (2 + b % 3)) % (H - 30);
            for (int y = 0; y < 30; y++)
                for (int x = 0; x < 40; x++)
                    px[size_t(by + y) * W + size_t(bx + x)] =
                        uint8_t(x < 2 || y < 2 ? 255 : 150 + b);
        }
        unsigned seed = 777u + unsigned(k);
        for (int y = 400; y < 440; y++)  // a 64 x 40 panel of noise, new every frame
            for (int x = 560; x < 624; x++) {
                seed = seed * 1103515245u + 12345u;
                px[size_t(y) * W + size_t(x)] = uint8_t(seed >> 24);
            }
        out.push_back({std::move(px), pal});
    }
    std::string error;
    return flcenc::encode(out, W, H, 40, &error);
}

const std::vector<uint8_t>& animation() {
    static const std::vector<uint8_t> file = make_animation();
    return file;
}

// Starts the animation from memory; what the player prints goes nowhere.
void start(std::vector<uint8_t>& file, uint8_t* target) {
    std::fflush(stdout);
    const int saved = dup(1);
    FILE* null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    StartFLI(fmemopen(file.data(), file.size(), "rb"), "bench.flc", target, W, H, 0, 0);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(null);
}

void BM_DecodeFlc(benchmark::State& state) {
    std::vector<uint8_t> file = animation();
    std::vector<uint8_t> target(size_t(W) * size_t(H));
    start(file, target.data());
    for (auto _ : state) {
        if (Nextframe() == 0) {
            state.PauseTiming();
            start(file, target.data());
            state.ResumeTiming();
            Nextframe();
        }
        benchmark::ClobberMemory();
    }
    EndFli();
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(std::to_string(file.size() / 1024) + " KiB, " + std::to_string(frames) +
                   " frames; items = frames");
}
BENCHMARK(BM_DecodeFlc)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> src(size_t(W) * size_t(H), 1), dst(size_t(W) * size_t(H));
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), dst.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        const std::vector<uint8_t>& file = animation();
        FILE* f = std::fopen(argv[2], "wb");
        if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size()) return 1;
        return std::fclose(f) == 0 ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
