// Mode 7 floor speed: a 640 x 480 window drawn from a 1024 x 1024 map, in nanoseconds per
// window pixel, beside a memcpy of the same window (640 x 480 bytes) measured in the same
// run. Three views: all of the window on the map, the eye at the map's edge with half the
// view on a 64 x 64 exterior, and the same with a plain colour outside. The eye turns and
// moves every frame, as a driving game's does.
//
// Run: build/bench/bench_mode7   (the table of ns per pixel is printed after the report)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "inter.h"
#include "mode7.h"
#include "planes.h"
#include "startup.h"

namespace {

constexpr int screen_an = 640, screen_al = 480, window_pixels = screen_an * screen_al;
std::vector<uint8_t> frame(window_pixels), source(window_pixels);
std::vector<uint8_t> floor_map(1024 * 1024), exterior(64 * 64);

void set_up() {
    alloc_mem();
    m7 = reinterpret_cast<_m7*>(&mem[m7_addr]);
    init_sin_cos();
    vga_an = screen_an, vga_al = screen_al;
    copia = frame.data();
    uint32_t x = 12345;
    for (uint8_t& b : floor_map)
        b = uint8_t((x = x * 1664525 + 1013904223) >> 24);
    for (size_t i = 0; i < exterior.size(); i++)
        exterior[i] = uint8_t(i * 7);
    for (size_t i = 0; i < source.size(); i++)
        source[i] = uint8_t(i);
    _im7& p = im7[0];
    p.on = 1;
    p.x = p.y = 0, p.an = screen_an, p.al = screen_al;
    p.map = floor_map.data(), p.map_an = p.map_al = 1024;
    m7[0] = {256, 0, 32, 0, 0, 256, 9};  // z, camera, height, distance, horizon, focus, colour
}

enum View { on_map, edge_exterior, edge_colour };

void BM_floor(benchmark::State& state, View view) {
    _im7& p = im7[0];
    p.ext = view == edge_exterior ? exterior.data() : nullptr;
    p.ext_an = p.ext_al = view == edge_exterior ? 64 : 0;
    // On the map: from its middle; at the edge: from x = 0 looking across it.
    const int64_t x0 = view == on_map ? 512 : 0;
    int step = 0;
    for (auto _ : state) {
        const int angle = (step * 7) & 4095;
        const int64_t cx = (x0 << 16) + step * 40000, cz = -(int64_t(512) << 16);
        pinta_modo7(0, cx, int64_t(m7[0].height) * 16384, cz, angle);
        step = (step + 1) & 63;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * window_pixels);
}

void BM_memcpy_window(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * window_pixels);
}

// Keeps items-per-second by benchmark name for the table.
class RateReporter : public benchmark::ConsoleReporter {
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
    set_up();
    const struct {
        const char* name;
        View view;
    } views[] = {{"floor_on_map", on_map},
                 {"floor_edge_exterior", edge_exterior},
                 {"floor_edge_colour", edge_colour}};
    for (const auto& v : views)
        benchmark::RegisterBenchmark(v.name, BM_floor, v.view)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memcpy_window", BM_memcpy_window)
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto m = reporter.rate.find("memcpy_window");
    std::printf("\n%-22s %12s %14s\n", "640 x 480 window", "ns/pixel", "x memcpy time");
    for (const auto& v : views) {
        const auto d = reporter.rate.find(v.name);
        if (d == reporter.rate.end() || m == reporter.rate.end()) continue;
        std::printf("%-22s %12.3f %14.1f\n", v.name, 1e9 / d->second, m->second / d->second);
    }
    if (m != reporter.rate.end())
        std::printf("%-22s %12.3f %14.1f\n", "memcpy_window", 1e9 / m->second, 1.0);
    benchmark::Shutdown();
    return 0;
}
