// Sprite drawing speed: unscaled, scaled and rotated graphics of 16 x 16, 64 x 64 and
// 256 x 256 pixels, opaque and through the transparency table, in target pixels per second,
// each beside memcpy of the same bytes in the same rows; and the cost of a frame of 1000
// moving 32 x 32 sprites at 640 x 480.
//
// Run: build/bench/bench_sprites   (the ratio table is printed after the usual report)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "graphics.h"
#include "inter.h"
#include "regions.h"
#include "resources.h"
#include "sprites.h"
#include "startup.h"

namespace {

constexpr int screen_an = 640, screen_al = 480;
std::vector<uint8_t> frame(screen_an*screen_al), background(screen_an*screen_al);
std::vector<uint8_t> ghost_table(65536);
std::vector<std::vector<uint8_t>> records;

// Graphic `side` x `side` (code = side) of file 1, every pixel non-zero, centre in the middle.
void make_graphics() {
    init_resources();
    static std::vector<uint8_t*> table(fpg_graphics);
    g[1].grf = table.data();
    for (int side : {16, 32, 64, 256}) {
        std::vector<uint8_t>& r = records.emplace_back(64 + size_t(side) * side);
        const int32_t words[3] = {side, side, 0};
        std::memcpy(r.data() + 52, words, sizeof words);
        for (size_t i = 64; i < r.size(); i++)
            r[i] = uint8_t(1 + i % 255);
        table[size_t(side)] = r.data();
    }
    for (size_t i = 0; i < ghost_table.size(); i++)
        ghost_table[i] = uint8_t(i ^ (i >> 8));
    ghost = ghost_table.data();
    vga_an = screen_an, vga_al = screen_al;
    copia = frame.data();
    copia2 = background.data();
    reset_regions();
}

enum Kind { unscaled, scaled, rotated };

// Target pixels drawn by one call.
int64_t pixels_of(Kind kind, int side) {
    return kind == scaled ? int64_t(side * 3 / 2) * (side * 3 / 2) : int64_t(side) * side;
}

void BM_sprite(benchmark::State& state, Kind kind, bool transparent) {
    const int side = int(state.range(0));
    const int angle = kind == rotated ? 30000 : 0;
    const int size = kind == scaled ? 150 : 100;
    for (auto _ : state) {
        put_sprite(1, side, 320, 240, angle, size, transparent ? 4 : 0, -1, frame.data(), screen_an,
                   screen_al);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels_of(kind, side));
}

// memcpy of the bytes an unscaled sprite writes, row by row in the frame.
void BM_memcpy(benchmark::State& state) {
    const int side = int(state.range(0));
    const uint8_t* src = records[0].data();
    for (const auto& r : records)
        if (r.size() == 64 + size_t(side) * side) src = r.data() + 64;
    for (auto _ : state) {
        uint8_t* dst = frame.data() + 240 * screen_an + 320 - side / 2;
        for (int y = 0; y < side; y++)
            std::memcpy(dst + y * screen_an, src + y * side, size_t(side));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// One frame's drawing: the background restored, then 1000 processes with 32 x 32 graphics
// drawn where they moved to.
void BM_frame_1000_sprites(benchmark::State& state) {
    alloc_mem();
    constexpr int blocks = 1001, block_len = 40, count = 1000;
    for (int k = 0; k < count; k++) {
        int32_t* p = &mem[blocks + k * block_len];
        p[_File] = 1, p[_Graph] = 32, p[_Size] = 100, p[_Region] = 0;
        p[_X] = (k * 37) % screen_an, p[_Y] = (k * 53) % screen_al;
    }
    int step = 0;
    for (auto _ : state) {
        std::memcpy(frame.data(), background.data(), frame.size());
        for (int k = 0; k < count; k++) {
            ide = blocks + k * block_len;
            // Across the screen and in again from the other side, 16 pixels beyond it.
            mem[ide + _X] = (mem[ide + _X] + 16 + 1 + step) % (screen_an + 32) - 16;
            mem[ide + _Y] = (mem[ide + _Y] + 16 + 2) % (screen_al + 32) - 16;
            pinta_sprite();
        }
        step = (step + 1) & 3;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Keeps items-per-second by benchmark name for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.counters.count("items_per_second"))
                rate[r.benchmark_name()] = r.counters.at("items_per_second");
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    make_graphics();
    const struct {
        const char* name;
        Kind kind;
        bool transparent;
    } kinds[] = {
        {"unscaled", unscaled, false}, {"unscaled_ghost", unscaled, true},
        {"scaled", scaled, false},     {"scaled_ghost", scaled, true},
        {"rotated", rotated, false},   {"rotated_ghost", rotated, true},
    };
    for (const auto& k : kinds)
        benchmark::RegisterBenchmark(k.name, BM_sprite, k.kind, k.transparent)
            ->Arg(16)
            ->Arg(64)
            ->Arg(256);
    benchmark::RegisterBenchmark("memcpy", BM_memcpy)->Arg(16)->Arg(64)->Arg(256);
    benchmark::RegisterBenchmark("frame_1000_sprites_32x32_640x480", BM_frame_1000_sprites)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-16s %5s %14s %14s %12s\n", "drawing", "side", "Mpixels/s", "memcpy Mpx/s",
                "memcpy/draw");
    for (const auto& k : kinds)
        for (int side : {16, 64, 256}) {
            const std::string arg = "/" + std::to_string(side);
            auto d = reporter.rate.find(k.name + arg), m = reporter.rate.find("memcpy" + arg);
            if (d == reporter.rate.end() || m == reporter.rate.end()) continue;
            std::printf("%-16s %5d %14.0f %14.0f %12.2f\n", k.name, side, d->second / 1e6,
                        m->second / 1e6, m->second / d->second);
        }
    benchmark::Shutdown();
    return 0;
}
