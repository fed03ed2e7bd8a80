// The start-up splash picture, drawn by our own code.
#pragma once

#include <cstdint>
#include <vector>

constexpr int splash_an = 320, splash_al = 200;

// A complete 32-bit BMP file of 320 x 200 pixels: "ZOR32RUN" in the system font, enlarged,
// over a simple pattern.
const std::vector<uint8_t>& madewithsplash();
