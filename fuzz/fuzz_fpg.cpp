// The FPG check and the walk of the records; every graphic accepted is read whole.
#include "fuzz_support.h"
#include "loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    FuzzImage image(data, size);
    if (check_fpg_image(image.p, image.len) != 0) return 0;
    std::vector<uint8_t*> table(fpg_graphics, nullptr);
    enter_fpg(table.data(), image.p, image.len);
    unsigned sum = 0;
    for (uint8_t* r : table) {
        if (!r) continue;
        int x, y;
        grf_centre(r, &x, &y);
        const size_t pixels = size_t(grf_an(r)) * size_t(grf_al(r));
        if (grf_an(r) < 1 || grf_al(r) < 1 || grf_npuntos(r) < 0) std::abort();
        sum += touch(r, grf_header + 4 * size_t(grf_npuntos(r))) + touch(grf_pixels(r), pixels);
    }
    return int(sum & 0);
}
