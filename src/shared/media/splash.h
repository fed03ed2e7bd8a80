// The start-up splash picture, drawn by our own code.
#pragma once

#include <cstdint>
#include <vector>

constexpr int splash_an = 320, splash_al = 200;

// A complete 32-bit BMP file of 320 x 200 pixels: "ZOR32RUN" in the system font, enlarged,
// over a simple pattern.
const std::vector<uint8_t>& madewithsplash();

// An 8-bit version of a true-colour picture for the 8-bit window: one palette index per
// pixel and the palette that shows them. A picture of 256 colours or fewer is exact; a
// richer one is mapped to the nearest colours of a 6 x 7 x 6 cube.
struct IndexedPicture {
    std::vector<uint8_t> pixels;   // rows back to back
    uint8_t palette[256][3] = {};  // red, green, blue, 8 bits each
    int colours = 0;               // palette entries in use
};
IndexedPicture index_colours(const std::vector<uint32_t>& rgb);  // 0xRRGGBB per pixel
