// The animation player over a whole file: start, every frame the header counts (and one
// more), end. The failures that end the program come back here instead.
#include <cstdio>

#include "fuzz_support.h"
#include "topflc.h"

namespace {

struct Ended {};
void end_here(int) { throw Ended{}; }

// A target smaller than most animations, so that clipping is exercised.
constexpr int target_w = 64, target_h = 48;
uint8_t target[target_w * target_h];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    exit_hook = end_here;
    if (size == 0) return 0;
    FuzzImage image(data, size);
    FILE* f = fmemopen(image.p, image.len, "rb");
    if (!f) return 0;
    try {
        const int frames = StartFLI(f, "fuzz.flc", target, target_w, target_h, 0, 0);
        for (int k = 0; k <= frames; k++)
            Nextframe();
    } catch (const Ended&) {}
    EndFli();
    return 0;
}
