// Collision speed: collision(type) against 1000 candidates of the type, per call and per
// candidate, when no candidate's box meets the caller's (the filters and the box test only),
// when every box meets it but no pixel does (the whole pixel test for each), and with
// rotated candidates far away (the distance test). Beside them, the floor a hand-written
// loop pays: the same type, status and box filter over 1000 plain structs.
//
// Run: build/bench/bench_collision

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "builtins.h"
#include "inter.h"
#include "regions.h"
#include "resources.h"
#include "startup.h"

namespace {

constexpr int candidates = 1000;
std::vector<std::vector<uint8_t>> records;
std::vector<uint8_t*> table;

// Graphic 1: a 16 x 16 square; graphic 2: a 16 x 16 ring one pixel thick, centred.
void make_graphics() {
    init_resources();
    table.assign(size_t(fpg_graphics), nullptr);
    g[1].grf = table.data();
    for (int code : {1, 2}) {
        std::vector<uint8_t>& r = records.emplace_back(64 + 16 * 16);
        const int32_t words[3] = {16, 16, 0};
        std::memcpy(r.data() + 52, words, sizeof words);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                r[64 + size_t(y) * 16 + size_t(x)] = code == 1 || edge ? 7 : 0;
            }
        table[size_t(code)] = r.data();
    }
}

// The caller (the main block) and 1000 candidates of type 7 placed by `at`.
template <class At> void make_world(int caller_graph, At at) {
    static bool ready = false;
    if (!ready) {
        alloc_mem();
        static std::vector<uint8_t> ghost_table(65536);
        ghost = ghost_table.data();
        make_graphics();
        vga_an = 320, vga_al = 200;
        reset_regions();
        ready = true;
    }
    mouse = reinterpret_cast<_mouse*>(&mem[mouse_addr]);
    iloc_len = 36;
    id_init = 20001;
    id_start = id_init + iloc_len;
    id_end = id_start + candidates * iloc_len;
    for (int b = id_start; b <= id_end; b += iloc_len) {
        std::memset(&mem[b], 0, sizeof(int32_t) * size_t(iloc_len));
        mem[b + _Id] = b;
        mem[b + _Status] = status_alive;
        mem[b + _Bloque] = 7;
        mem[b + _File] = 1;
        mem[b + _Graph] = 1;
        mem[b + _Size] = 100;
    }
    id = id_start;
    mem[id + _Bloque] = 1;
    mem[id + _Graph] = caller_graph;
    mem[id + _X] = 1000, mem[id + _Y] = 1000;
    int k = 0;
    for (int b = id_start + iloc_len; b <= id_end; b += iloc_len, k++)
        at(b, k);
}

void run(benchmark::State& state) {
    int32_t a[1];
    for (auto _ : state) {
        mem[id + _IdScan] = 0;  // every call a new search, as in the first call of a frame
        a[0] = 7;
        collision(a);
        benchmark::DoNotOptimize(a[0]);
    }
    state.counters["ns_per_candidate"] =
        benchmark::Counter(double(state.iterations()) * candidates,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// No box meets the caller's: candidates on a grid far from it.
void BM_collision_no_box_meets(benchmark::State& state) {
    make_world(1, [](int b, int k) {
        mem[b + _X] = 20 * (k % 40);
        mem[b + _Y] = 20 * (k / 40);
    });
    run(state);
}

// Every box meets the caller's ring but no pixel does: small squares inside its hole.
void BM_collision_boxes_meet_pixels_do_not(benchmark::State& state) {
    make_world(2, [](int b, int k) {
        mem[b + _X] = 1000 + k % 5 - 2;
        mem[b + _Y] = 1000 + (k / 5) % 5 - 2;
        mem[b + _Size] = 25;  // 4 x 4 pixels
    });
    run(state);
}

// Rotated candidates far away: the distance test rejects them before any trigonometry.
void BM_collision_rotated_far(benchmark::State& state) {
    make_world(1, [](int b, int k) {
        mem[b + _X] = 20 * (k % 40);
        mem[b + _Y] = 20 * (k / 40);
        mem[b + _Angle] = 1000 * k;
    });
    run(state);
}

// The floor: a hand-written filter over plain structs, type, status and box overlap.
struct Plain {
    int type, status, x, y, w, h;
};

void BM_plain_box_loop(benchmark::State& state) {
    std::vector<Plain> v(candidates);
    for (int k = 0; k < candidates; k++)
        v[size_t(k)] = {7, 2, 20 * (k % 40) - 8, 20 * (k / 40) - 8, 16, 16};
    const int x0 = 992, y0 = 992, x1 = 1007, y1 = 1007;
    for (auto _ : state) {
        int found = 0;
        for (const Plain& p : v) {
            if (p.type != 7 || (p.status != 2 && p.status != 4)) continue;
            if (x1 >= p.x && p.x + p.w > x0 && y1 >= p.y && p.y + p.h > y0) {
                found = 1;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_candidate"] =
        benchmark::Counter(double(state.iterations()) * candidates,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_collision_no_box_meets);
BENCHMARK(BM_collision_boxes_meet_pixels_do_not);
BENCHMARK(BM_collision_rotated_far);
BENCHMARK(BM_plain_box_loop);

}  // namespace

BENCHMARK_MAIN();
