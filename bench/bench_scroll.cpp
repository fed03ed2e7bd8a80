// Scroll frames: one plane, and two planes with parallax, at 320 x 200 and 640 x 480, each
// frame a camera step of 1 to 4 pixels in x and y plus the composition into the frame
// buffer (no sprites); beside memcpy of the window's bytes row by row into the same frame.
//
// Run: build/bench/bench_scroll   (the ratio table, from CPU time per frame, is printed after
// the usual report)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "builtins.h"
#include "graphics.h"
#include "inter.h"
#include "planes.h"
#include "regions.h"
#include "resources.h"
#include "scroll.h"
#include "startup.h"

namespace {

std::vector<uint8_t> frame, window_src;
std::vector<std::vector<uint8_t>> records;
std::vector<int32_t> memory;
std::vector<uint8_t*> table(fpg_graphics);

// Graphic `code` of file 1: w x h; the foreground has sky holes (colour 0) in blocks, about
// 10 to 20 runs per row of 640, as a level's platforms, trees and hills give.
void make_map(int code, int w, int h, bool holes) {
    std::vector<uint8_t>& r = records.emplace_back(64 + size_t(w) * h);
    const int32_t words[3] = {w, h, 0};
    std::memcpy(r.data() + 52, words, sizeof words);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const bool hole = holes && (x / 53 + y / 23) % 3 == 0;
            r[64 + size_t(y) * w + x] = hole ? 0 : uint8_t(1 + (x + 3 * y) % 250);
        }
    table[size_t(code)] = r.data();
}

void setup(int an, int al, int maps) {
    static bool once = false;
    if (!once) {
        once = true;
        memory.assign(imem_max + mem_guard, 0);
        mem = memory.data();
        scroll = reinterpret_cast<_scroll*>(&mem[scroll_addr]);
        id_start = id_end = 1000;  // no processes
        iloc_len = 40;
        init_resources();
        g[1].grf = table.data();
        make_map(1, 4096, 2048, true);
        make_map(2, 2048, 1024, false);
    }
    for (int n = 0; n < 10; n++)
        if (iscroll[n].on) stop_scroll_plane(n);
    vga_an = an, vga_al = al;
    frame.assign(size_t(an) * al, 0);
    window_src.assign(size_t(an) * al, 7);
    copia = frame.data();
    reset_regions();
    std::memset(scroll, 0, 10 * sizeof(_scroll));
    scroll[0].ratio = 200;
    int32_t a[6] = {0, 1, 1, maps == 2 ? 2 : 0, 0, 0};
    start_scroll(a);
}

void BM_scroll(benchmark::State& state, int maps) {
    const int an = int(state.range(0)), al = int(state.range(1));
    setup(an, al, maps);
    int step = 0;
    for (auto _ : state) {
        const int d = 1 + step % 4;  // 1 to 4 pixels, right and down, then back
        const int dir = (step / 64) % 2 ? -1 : 1;
        scroll[0].x0 += dir * d, scroll[0].y0 += dir * (5 - d) / 2;
        scroll[0].x1 += dir * d / 2, scroll[0].y1 += dir;
        step++;
        snum = 0;
        maps == 2 ? scroll_parallax() : scroll_simple();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(an) * al);
}

void BM_memcpy(benchmark::State& state) {
    const int an = int(state.range(0)), al = int(state.range(1));
    setup(an, al, 1);
    for (auto _ : state) {
        for (int y = 0; y < al; y++)
            std::memcpy(frame.data() + size_t(y) * an, window_src.data() + size_t(y) * an,
                        size_t(an));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(an) * al);
}

BENCHMARK_CAPTURE(BM_scroll, one_plane, 1)->Args({320, 200})->Args({640, 480});
BENCHMARK_CAPTURE(BM_scroll, parallax, 2)->Args({320, 200})->Args({640, 480});
BENCHMARK(BM_memcpy)->Args({320, 200})->Args({640, 480});

// Collects the time per frame of each run for the ratio table.
class Collector : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            ns[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%-10s %14s %14s %14s %10s %10s\n", "window", "memcpy (us)", "one plane (us)",
                "parallax (us)", "one/memcpy", "two/memcpy");
    for (const char* size : {"320/200", "640/480"}) {
        const double m = collector.ns["BM_memcpy/" + std::string(size)];
        const double one = collector.ns["BM_scroll/one_plane/" + std::string(size)];
        const double two = collector.ns["BM_scroll/parallax/" + std::string(size)];
        if (m <= 0) continue;
        std::printf("%-10s %14.2f %14.2f %14.2f %10.2f %10.2f\n", size, m / 1000, one / 1000,
                    two / 1000, one / m, two / m);
    }
    benchmark::Shutdown();
    return 0;
}
