// How late frames start and what waiting for them costs: a game that only runs FRAME, at
// 20 frames per second on the real clock, run frame by frame through the frame cycle.
// Lateness is the time from a frame's due instant (the millisecond at which the clock in
// hundredths reaches the due value) to the end of frame_start, which is where the frame's
// processes begin. Beside it, in the same run, the frame wait as it was before: the clock
// polled in a loop, sleeping while more than a hundredth remained.
//
// Run: taskset -c 0 build/bench/bench_wait [frames]      (default 200 frames a phase)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "functions.h"
#include "inter.h"
#include "platform.h"
#include "scheduler.h"
#include "startup.h"
#include "zorasm.h"

namespace {

using steady = std::chrono::steady_clock;

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The steady-clock instant at which platform_ticks() read 0. Each reading t of the
// millisecond clock followed by a reading of the steady clock gives an upper bound
// (steady - t ms); over 20 ms of readings the least of them is within microseconds of it.
steady::time_point ticks_zero() {
    steady::time_point best = steady::time_point::max();
    const steady::time_point end = steady::now() + std::chrono::milliseconds(20);
    for (steady::time_point now = steady::now(); now < end; now = steady::now()) {
        const uint32_t t = platform_ticks();
        best = std::min(best, steady::now() - std::chrono::milliseconds(t));
    }
    return best;
}

// The frame wait before this change, for the side-by-side figures.
void old_wait() {
    const int due = int(freloj);
    for (int now = get_reloj(); now < due; now = get_reloj())
        if (due - now > 1) platform_sleep(10 * (due - now - 1));
}

struct Phase {
    std::vector<double> late_ms;
    int skipped = 0;
    double cpu = 0, wall = 0;
};

// One frame as mainloop runs it, the wait replaced by `wait` when it is given (the frame
// is then already due when frame_start looks, so frame_start does not wait again).
Phase run(int frames, steady::time_point zero, void (*wait)()) {
    Phase p;
    const double cpu0 = cpu_seconds();
    const steady::time_point wall0 = steady::now();
    for (int f = 0; f < frames; f++) {
        const int due = int(freloj);
        if (wait) wait();
        frame_start();
        const steady::time_point started = steady::now();
        if (saltar_volcado) p.skipped++;
        const double late =
            std::chrono::duration<double, std::milli>(started - zero).count() - 10.0 * due;
        p.late_ms.push_back(late);
        do
            exec_process();
        while (ide != 0);
        frame_end();
    }
    p.cpu = cpu_seconds() - cpu0;
    p.wall = std::chrono::duration<double>(steady::now() - wall0).count();
    return p;
}

void report(const char* name, Phase p) {
    std::vector<double>& v = p.late_ms;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size())))]; };
    const auto over = std::count_if(v.begin(), v.end(), [](double x) { return x > 1.0; });
    std::printf("%-22s %6zu %8.3f %8.3f %8.3f %8.3f %8.3f %8zd %7.2f %%\n", name, v.size(),
                v.front(), at(0.5), at(0.9), at(0.99), v.back(), size_t(over),
                100.0 * p.cpu / p.wall);
    const double edges[] = {0.1, 0.25, 0.5, 1, 2, 5};
    std::printf("%-22s histogram:", "");
    double lo = -1e9;
    for (double e : edges) {
        const auto n =
            std::count_if(v.begin(), v.end(), [&](double x) { return x > lo && x <= e; });
        std::printf(" <=%gms %ld,", e, long(n));
        lo = e;
    }
    std::printf(" >5ms %ld\n",
                long(std::count_if(v.begin(), v.end(), [](double x) { return x > 5; })));
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    zorasm::Result r =
        zorasm::assemble("main:\n    lcar 20\n    lcar 0\n    lfun set_fps\n    lasp\n"
                         "loop: lfrm 0\n    ljmp loop\n");
    if (!r.ok()) {
        std::fprintf(stderr, "assembler: %s\n", r.error.c_str());
        return 1;
    }
    fixed_clock = false;
    options = RunOptions{};
    options.headless = options.no_splash = true;
    platform_init();
    alloc_mem();
    std::memcpy(mem, r.image.words.data(), r.image.words.size() * sizeof(int32_t));
    if (!check_header()) return 1;
    inicializacion();
    mainloop();  // the first frame sets 20 frames per second
    const steady::time_point zero = ticks_zero();

    std::printf("%d frames a phase at 20 fps; lateness of the frame start in ms\n", frames);
    std::printf("%-22s %6s %8s %8s %8s %8s %8s %8s %9s\n", "wait", "frames", "min", "median", "p90",
                "p99", "max", ">1ms", "CPU/wall");
    const Phase polled = run(frames, zero, old_wait);
    const Phase slept = run(frames, zero, nullptr);
    report("clock polled (before)", polled);
    report("sleep until due", slept);
    if (polled.skipped || slept.skipped)
        std::printf("frames skipped as late: %d before, %d now\n", polled.skipped, slept.skipped);
    return 0;
}
