// Cost per frame of restore + presentation, beside a plain memcpy of the same bytes, and
// the transparency table build against a brute-force nearest-colour table.
//   SDL_VIDEODRIVER=dummy build/bench/bench_video
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "ghost.h"
#include "host.h"
#include "inter.h"
#include "palette.h"
#include "spans.h"
#include "startup.h"
#include "video.h"
#include "video_sdl.h"

namespace {

// Each Screen starts SDL on the dummy driver unless one is already set, sets the screen size and
// points mem at a static block of words shared by every Screen before calling svmode; frame is
// filled with 1s and background with 2s, an × al bytes each (320 × 200 gives 64000).
struct Screen {
    std::vector<uint8_t> frame, background;
    Screen(int an, int al) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        vga_an = an;
        vga_al = al;
        static int32_t words[imem_max + mem_guard];
        mem = words;
        options.no_splash = true;
        svmode();
        frame.assign(size_t(an) * size_t(al), 1);
        background.assign(size_t(an) * size_t(al), 2);
    }
};

// 24 sprites of 32 x 32 spread over the screen: the boxes a typical frame marks.
void mark_sprites() {
    // The modulus keeps every 32 × 32 box inside the screen: at 320 × 200, i = 7 gives x = 371 %
    // 288 = 83 and y = 259 % 168 = 91.
    for (int i = 0; i < 24; i++)
        volcado_parcial((i * 53) % (vga_an - 32), (i * 37) % (vga_al - 32), 32, 32);
}

// One frame: restore (partial or complete), then the presentation of the whole buffer.
void BM_RestoreAndPresent(benchmark::State& state) {
    const int an = int(state.range(0)), al = int(state.range(1));
    // The third argument picks the case: 1 restores through the marked boxes, 0 copies the whole
    // background.
    const bool partial = state.range(2) != 0;
    Screen s(an, al);
    for (auto _ : state) {
        if (partial) {
            init_volcado();
            mark_sprites();
            restore(s.frame.data(), s.background.data());
        } else {
            std::memcpy(s.frame.data(), s.background.data(), s.frame.size());
        }
        video_show(s.frame.data(), vga_an, vga_al);
        // ClobberMemory stops the compiler from dropping the writes into frame as unused.
        benchmark::ClobberMemory();
    }
    // Each iteration counts the whole frame, an × al bytes (307200 at 640 × 480).
    state.SetBytesProcessed(int64_t(state.iterations()) * an * al);
    state.SetLabel(partial ? "partial restore" : "complete restore");
    // This pairs with the SDL_Init in Screen, so each benchmark run starts SDL again.
    SDL_Quit();
}
BENCHMARK(BM_RestoreAndPresent)
    ->Args({320, 200, 1})
    ->Args({320, 200, 0})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0});

// The floor: copying the frame's bytes once, as the presentation must.
void BM_Memcpy(benchmark::State& state) {
    const size_t n = size_t(state.range(0)) * size_t(state.range(1));
    std::vector<uint8_t> a(n, 1), b(n, 2);
    for (auto _ : state) {
        std::memcpy(a.data(), b.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_Memcpy)->Args({320, 200})->Args({640, 480});

// The same seed always gives the same palette, so both table builds see equal colours, each
// component in 0..63.
void random_palette(unsigned seed) {
    std::mt19937 rng(seed);
    for (uint8_t& v : paleta)
        v = uint8_t(rng() % 64);
}

void BM_CrearGhost(benchmark::State& state) {
    // The table is static so that ghost still points at live memory after this function returns.
    static std::vector<uint8_t> table(65536);
    ghost = table.data();
    crea_cuad();
    random_palette(7);
    for (auto _ : state) {
        init_ghost();
        crear_ghost();
        benchmark::DoNotOptimize(ghost[1234]);
    }
}
BENCHMARK(BM_CrearGhost)->Unit(benchmark::kMillisecond);

// Every pair against all 256 colours.
void BM_BruteForceGhost(benchmark::State& state) {
    static std::vector<uint8_t> table(65536);
    crea_cuad();
    random_palette(7);
    for (auto _ : state) {
        // Only pairs with m < n are computed and each result is written to both mirrored cells, so
        // the diagonal n == m is never written.
        for (int n = 0; n < 256; n++)
            for (int m = 0; m < n; m++) {
                // Each channel is the integer mean: 63 and 0 give 31.
                const int r = (paleta[3 * n] + paleta[3 * m]) / 2;
                const int g = (paleta[3 * n + 1] + paleta[3 * m + 1]) / 2;
                const int b = (paleta[3 * n + 2] + paleta[3 * m + 2]) / 2;
                int best = 1 << 30, col = 0;
                for (int k = 0; k < 256; k++) {
                    int d = cuad[r][paleta[3 * k]] + cuad[g][paleta[3 * k + 1]] +
                            cuad[b][paleta[3 * k + 2]];
                    // Only a strictly smaller distance replaces the best, so ties keep the lowest
                    // colour index.
                    if (d < best) best = d, col = k;
                }
                table[size_t(n * 256 + m)] = table[size_t(m * 256 + n)] = uint8_t(col);
            }
        // Index 1234 is row 4, column 210, written through the mirror when n = 210 and m = 4.
        benchmark::DoNotOptimize(table[1234]);
    }
}
BENCHMARK(BM_BruteForceGhost)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
