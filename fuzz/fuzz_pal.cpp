// load_pal on any bytes: the check of every input, then the palette switch with its fade,
// the transparency table and the system font recolouring.
//
// Building the transparency table costs tens of milliseconds, against microseconds for the
// check; doing it for every input would hold the target near 30 inputs a second. The switch
// therefore runs once per distinct palette, for the first palettes of a run (the seeds') and
// then for one palette in 4096, picked by a hash of its bytes (so that an input run alone
// takes the same path and a crash reproduces). The fuzzer keeps the palettes that reach new
// table code, and a minute still runs millions of checks.
#include <unordered_set>

#include "fuzz_support.h"
#include "loaders.h"
#include "palette.h"

namespace {

uint64_t palette_hash(const uint8_t* p) {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 768; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h ^ (h >> 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    // load_pal reads at most this many bytes of a file.
    FuzzImage image(data, size < size_t(pal_read) ? size : size_t(pal_read));
    size_t offset = 0;
    if (check_pal_image(image.p, image.len, &offset) == 0) {
        if (offset + 768 > image.len) std::abort();
        static std::unordered_set<uint64_t> switched;
        const uint64_t h = palette_hash(image.p + offset);
        if ((switched.size() < 16 || h % 4096 == 0) && switched.insert(h).second)
            palette_switch(image.p + offset);
    }
    return 0;
}
