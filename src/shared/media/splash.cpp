// The splash picture: a dark gradient with a diagonal stripe pattern, a frame, and the
// name "ZOR32RUN" in the 6 x 8 system font enlarged five times, with a shadow; under it,
// "run-time" at twice the size. Built once, on first use.
#include "splash.h"

#include <cstring>
#include <unordered_map>

#include "sysfont.h"

namespace {

struct Rgb {
    uint8_t r, g, b;
};

// Fixes the target to the splash size and the system font; k scales each glyph pixel, and pixels
// outside the picture are dropped.
void draw_text(Rgb* px, const char* text, int x, int y, int k, Rgb ink) {
    draw_sysfont_text(px, splash_an, splash_al, sysfont_bits, text, x, y, k, ink);
}

// Paints the picture into an Rgb array first, then writes that array out as the bytes of a BMP
// file.
std::vector<uint8_t> build() {
    std::vector<Rgb> px(size_t(splash_an) * splash_al);
    for (int y = 0; y < splash_al; y++)
        for (int x = 0; x < splash_an; x++) {
            // Bands 8 pixels wide run diagonally: x+y from 0 to 7 is a stripe, 8 to 15 is not. At
            // y = 199 the colour is (65, 32, 147), or 159 blue on a stripe, so no component
            // overflows.
            const bool stripe = ((x + y) / 8) % 2 == 0;
            px[size_t(y) * splash_an + x] = {uint8_t(16 + y / 4), uint8_t(8 + y / 8),
                                             uint8_t(48 + y / 2 + (stripe ? 12 : 0))};
        }
    // The top and bottom three rows become the gold frame.
    for (int x = 0; x < splash_an; x++)
        for (int t = 0; t < 3; t++) {
            px[size_t(t) * splash_an + x] =
                px[size_t(splash_al - 1 - t) * splash_an + x] = {200, 160, 40};
        }
    for (int y = 0; y < splash_al; y++)
        for (int t = 0; t < 3; t++)
            px[size_t(y) * splash_an + t] =
                px[size_t(y) * splash_an + splash_an - 1 - t] = {200, 160, 40};

    const char* name = "ZOR32RUN";
    // Eight characters of 6 pixels at scale 5 give w = 240, so x = (320 - 240) / 2 = 40.
    const int k = 5, w = int(std::strlen(name)) * 6 * k, x = (splash_an - w) / 2, y = 60;
    // The shadow, offset by 3 pixels, is drawn first so the gold text lands over it.
    draw_text(px.data(), name, x + 3, y + 3, k, {0, 0, 0});
    draw_text(px.data(), name, x, y, k, {255, 220, 80});
    const char* sub = "run-time";
    // Eight characters at scale 2 give w2 = 96, which centres the line at x = 112.
    const int w2 = int(std::strlen(sub)) * 6 * 2;
    draw_text(px.data(), sub, (splash_an - w2) / 2, 120, 2, {230, 230, 255});

    // BMP: file header, 40-byte info header, 32 bits per pixel, rows bottom to top.
    constexpr uint32_t data_at = 54, data_size = uint32_t(splash_an) * splash_al * 4;
    std::vector<uint8_t> b(data_at + data_size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, data_at + data_size);
    put32(10, data_at);
    put32(14, 40);
    put32(18, splash_an);
    // A positive height means rows are stored bottom to top, hence the flipped row index below.
    put32(22, splash_al);
    b[26] = 1;   // planes
    b[28] = 32;  // bits per pixel
    put32(34, data_size);
    for (int y = 0; y < splash_al; y++)
        for (int x = 0; x < splash_an; x++) {
            const Rgb& c = px[size_t(y) * splash_an + x];
            // The fourth byte of each pixel is left at the zero the vector was filled with.
            uint8_t* q = &b[data_at + (size_t(splash_al - 1 - y) * splash_an + x) * 4];
            q[0] = c.b;
            q[1] = c.g;
            q[2] = c.r;
        }
    return b;
}

}  // namespace

const std::vector<uint8_t>& madewithsplash() {
    // A function-local static is built on the first call only, and that initialisation is
    // thread-safe.
    static const std::vector<uint8_t> image = build();
    return image;
}

IndexedPicture index_colours(const std::vector<uint32_t>& rgb) {
    IndexedPicture out;
    out.pixels.resize(rgb.size());
    std::unordered_map<uint32_t, uint8_t> index;
    bool exact = true;
    for (size_t i = 0; i < rgb.size() && exact; i++) {
        // The top byte is ignored. Colours get palette slots in the order they are first seen.
        const uint32_t c = rgb[i] & 0xFFFFFF;
        auto found = index.find(c);
        if (found == index.end()) {
            // A 257th distinct colour ends the exact pass. The cube pass below then rewrites every
            // pixel.
            if (out.colours == 256) {
                exact = false;
                break;
            }
            found = index.emplace(c, uint8_t(out.colours)).first;
            out.palette[out.colours][0] = uint8_t(c >> 16);
            out.palette[out.colours][1] = uint8_t(c >> 8);
            out.palette[out.colours][2] = uint8_t(c);
            out.colours++;
        }
        out.pixels[i] = found->second;
    }
    if (exact) return out;

    // 6 levels of red, 7 of green, 6 of blue: 252 colours, each pixel its nearest.
    out.colours = 6 * 7 * 6;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 7; g++)
            for (int b = 0; b < 6; b++) {
                // Index (r·7+g)·6+b runs from 0 to 251.
                uint8_t* p = out.palette[(r * 7 + g) * 6 + b];
                p[0] = uint8_t(r * 255 / 5);
                p[1] = uint8_t(g * 255 / 6);
                p[2] = uint8_t(b * 255 / 5);
            }
    // Rounds to the nearest level. For v = 200 and 6 steps, (1000+127)/255 = 4.
    auto level = [](uint32_t v, uint32_t steps) { return (v * (steps - 1) + 127) / 255; };
    for (size_t i = 0; i < rgb.size(); i++) {
        const uint32_t c = rgb[i];
        out.pixels[i] = uint8_t((level((c >> 16) & 255, 6) * 7 + level((c >> 8) & 255, 7)) * 6 +
                                level(c & 255, 6));
    }
    return out;
}
