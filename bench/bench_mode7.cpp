// Mode 7 floor speed: a 640 x 480 window drawn from a 1024 x 1024 map, in nanoseconds per
// window pixel, beside a memcpy of the same window (640 x 480 bytes) measured in the same
// run. Three views: all of the window on the map, the eye at the map's edge with half the
// view on a 64 x 64 exterior, and the same with a plain colour outside. The eye turns and
// moves every frame, as a driving game's does. Each view is also drawn by the plain loop
// that tests every pixel against the map's bounds (`_checked`), the obvious way to write it.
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

// The straightforward loop for comparison: the same rows, but every pixel tests the map's
// bounds itself (32-bit positions, as the floor's fixed point was first written).
void floor_checked(int64_t cx, int64_t cy, int64_t cz, int angle) {
    const _im7& p = im7[0];
    const int32_t F = (p.an * m7[0].focus / 320) * 65536, half16 = (p.an / 2) * 65536;
    for (int r = 0; r < p.al; r++) {
        const int d = m7[0].horizon - r - 1;
        if (d >= 0) continue;
        const int32_t dist = int32_t(-cy / d);
        const int32_t s = int32_t((int64_t(seno[angle]) * dist) >> 24);
        const int32_t c = int32_t((int64_t(coseno[angle]) * dist) >> 24);
        uint32_t u = uint32_t(cx + ((int64_t(F) * c) >> 16) + ((int64_t(s) * -half16) >> 16));
        uint32_t v = uint32_t(-(cz + ((int64_t(F) * s) >> 16) - ((int64_t(c) * -half16) >> 16)));
        uint8_t* dst = copia + r * vga_an;
        for (int i = 0; i < p.an; i++, u += uint32_t(s), v += uint32_t(c)) {
            const int px = int32_t(u) >> 16, py = int32_t(v) >> 16;
            if (unsigned(px) < unsigned(p.map_an) && unsigned(py) < unsigned(p.map_al))
                dst[i] = p.map[py * p.map_an + px];
            else if (p.ext)
                dst[i] = p.ext[(py & (p.ext_al - 1)) * p.ext_an + (px & (p.ext_an - 1))];
            else
                dst[i] = uint8_t(m7[0].color);
        }
    }
}

void BM_floor_checked(benchmark::State& state, View view) {
    _im7& p = im7[0];
    p.ext = view == edge_exterior ? exterior.data() : nullptr;
    p.ext_an = p.ext_al = view == edge_exterior ? 64 : 0;
    const int64_t x0 = view == on_map ? 512 : 0;
    int step = 0;
    for (auto _ : state) {
        const int angle = (step * 7) & 4095;
        const int64_t cx = (x0 << 16) + step * 40000, cz = -(int64_t(512) << 16);
        floor_checked(cx, int64_t(m7[0].height) * 16384, cz, angle);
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
    for (const auto& v : views) {
        benchmark::RegisterBenchmark(v.name, BM_floor, v.view)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(v.name) + "_checked").c_str(), BM_floor_checked,
                                     v.view)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("memcpy_window", BM_memcpy_window)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto m = reporter.rate.find("memcpy_window");
    std::printf("\n%-28s %12s %14s\n", "640 x 480 window", "ns/pixel", "x memcpy time");
    for (const auto& v : views)
        for (const std::string& name : {std::string(v.name), std::string(v.name) + "_checked"}) {
            const auto d = reporter.rate.find(name);
            if (d == reporter.rate.end() || m == reporter.rate.end()) continue;
            std::printf("%-28s %12.3f %14.1f\n", name.c_str(), 1e9 / d->second,
                        m->second / d->second);
        }
    if (m != reporter.rate.end())
        std::printf("%-28s %12.3f %14.1f\n", "memcpy_window", 1e9 / m->second, 1.0);
    benchmark::Shutdown();
    return 0;
}
