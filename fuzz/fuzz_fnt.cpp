// The FNT check and the metrics; every glyph of an accepted font is read whole.
#include "fuzz_support.h"
#include "loaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_init();
    FuzzImage image(data, size);
    if (check_fnt_image(image.p, image.len) != 0) return 0;
    const _fnt_info info = font_metrics(image.p);
    if (info.ancho < 0 || info.alto < 0) std::abort();
    unsigned sum = 0;
    for (int c = 0; c < 256; c++) {
        TABLAFNT t;
        std::memcpy(&t, image.p + fnt_table + 16 * c, sizeof t);
        if (t.ancho == 0) continue;
        sum += touch(image.p + t.offset, size_t(t.ancho) * size_t(t.alto));
    }
    return int(sum & 0);
}
