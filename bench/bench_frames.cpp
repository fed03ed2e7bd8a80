// The frame cycle's cost against the number of processes: frames of 100 to 6000 processes
// that only run FRAME (idle), and of processes that each move a 32 x 32 sprite at
// 320 x 200, run through the real main loop (choice of processes, slices, restore,
// depth-ordered drawing, box marking). Reported as CPU time per frame; bench/plot-frames
// divides it by the number of processes.
//
// BM_create: the same idle processes live while main creates 10000 processes a frame that
// end at once (creation, first turn, return): the cost of finding a free block as the
// number of live processes grows. The figure per creation is the frame's time minus the
// idle frame's of the same size, divided by 10000; BM_create/scan is the same with the
// plain search of every block.
//
// Run: build/bench/bench_frames --benchmark_out=F.json --benchmark_out_format=json

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "errors.h"
#include "functions.h"
#include "graphics.h"
#include "inter.h"
#include "processes.h"
#include "resources.h"
#include "startup.h"
#include "zorasm.h"

namespace {

// main creates `count` movers, then only runs FRAME. A mover with graph 0 only runs
// FRAME; with graph 1 it moves its 32 x 32 sprite one pixel a frame across the screen.
std::string game_source(int count, bool sprites) {
    return "global i\n"
           "process mover\n"
           "    ltyp mover.type\n"
           "    lcbp 3\n"
           "    lea _Graph\n    lcpa\n"
           "    lea _X\n    lcpa\n"
           "    lea _Y\n    lcpa\n"
           "mloop:\n" +
           std::string(sprites ? "    lea _X\n    lcar 1\n    lada\n    lasp\n"
                                 "    lea _X\n    lcar 320\n    lmoa\n    lasp\n"
                               : "") +
           "    lfrm 3\n    ljmp mloop\n"
           "main:\n"
           "cl: ld i\n    lcar " +
           std::to_string(count) +
           "\n    lmen\n    ljpf done\n"
           "    lcar " +
           std::to_string(sprites ? 1 : 0) +
           "\n    ld i\n    lcar 7\n    lmul\n    lcar 320\n    lmod\n"  // x
           "    ld i\n    lcar 13\n    lmul\n    lcar 200\n    lmod\n"   // y
           "    lcal mover\n    lasp\n"
           "    lcar i\n    lipt\n    lasp\n    ljmp cl\n"
           "done: lfrm 0\n    ljmp done\n";
}

// `count` idle movers; then every frame main creates 10000 processes that return at once.
std::string create_source(int count) {
    std::string src = "global j\n" + game_source(count, false);
    src.replace(src.find("done: lfrm 0"), std::string::npos,
                "done: lcar j\n    lcar 0\n    lasi\n    lasp\n"
                "cr: ld j\n    lcar 10000\n    lmen\n    ljpf fr\n"
                "    lcal brief\n    lasp\n"
                "    lcar j\n    lipt\n    lasp\n    ljmp cr\n"
                "fr: lfrm 0\n    ljmp done\n"
                "process brief\n    ltyp brief.type\n    lret 0\n");
    return src;
}

std::vector<uint8_t> record(64 + 32 * 32);
std::vector<uint8_t*> table;

void load_game(const std::string& source) {
    zorasm::Result r = zorasm::assemble(source);
    if (!r.ok()) {
        std::fprintf(stderr, "assembler: %s\n", r.error.c_str());
        std::exit(1);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    fixed_clock = true;
    options = RunOptions{};
    options.headless = options.no_splash = options.fixed_clock = true;
    alloc_mem();
    std::memcpy(mem, r.image.words.data(), r.image.words.size() * sizeof(int32_t));
    if (!check_header()) std::exit(1);
    inicializacion();
    // Graphic 1 of file 0: 32 x 32, every pixel set, centred.
    const int32_t words[3] = {32, 32, 0};
    std::memcpy(record.data() + 52, words, sizeof words);
    for (size_t i = 64; i < record.size(); i++)
        record[i] = uint8_t(1 + i % 200);
    if (!g[0].grf) {
        table.assign(file0_graphics, nullptr);
        g[0].grf = table.data();
    }
    g[0].grf[1] = record.data();
    mainloop();  // main creates every mover; they run their first turn
}

void BM_frame(benchmark::State& state, bool sprites) {
    const int count = int(state.range(0));
    load_game(game_source(count, sprites));
    for (auto _ : state)
        mainloop();
    if (procesos != count + 1) state.SkipWithError("processes missing");
    state.counters["processes"] = count;
}

void BM_create(benchmark::State& state, bool scan) {
    const int count = int(state.range(0));
    free_slots_reference = scan;
    load_game(create_source(count));
    for (auto _ : state)
        mainloop();
    if (procesos != count + 1) state.SkipWithError("processes missing");
    state.counters["processes"] = count;
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    free_slots_reference = false;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {100, 250, 1000, 4000, 6000})
        b->Arg(n);
    b->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
}

BENCHMARK_CAPTURE(BM_frame, idle, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_frame, sprites, true)->Apply(sizes);
BENCHMARK_CAPTURE(BM_create, free_set, false)->Apply(sizes);
BENCHMARK_CAPTURE(BM_create, scan, true)->Apply(sizes);  // the search of every block, as before

}  // namespace

BENCHMARK_MAIN();
