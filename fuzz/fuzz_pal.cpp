// load_pal on any bytes: the check, then the palette switch with its fade and the
// system font recolouring.
#include "fuzz_support.h"
#include "loaders.h"
#include "palette.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    // load_pal reads at most this many bytes of a file.
    FuzzImage image(data, size < size_t(pal_read) ? size : size_t(pal_read));
    size_t offset = 0;
    if (check_pal_image(image.p, image.len, &offset) == 0) {
        if (offset + 768 > image.len) std::abort();
        palette_switch(image.p + offset);
    }
    return 0;
}
