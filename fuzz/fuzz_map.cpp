// The MAP check and the record made of the image; an accepted map is read whole.
#include "fuzz_support.h"
#include "loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    FuzzImage image(data, size);
    if (check_map_image(image.p, image.len) != 0) return 0;
    uint8_t* r = map_to_record(image.p);
    int x, y;
    grf_centre(r, &x, &y);
    const size_t pixels = size_t(grf_an(r)) * size_t(grf_al(r));
    return int(touch(grf_pixels(r), pixels) & 0);
}
