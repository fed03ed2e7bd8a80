// Writing FLC animations: the first frame whole (byte run, or the pixels as they stand),
// every later frame as a word-oriented delta from the one before, palettes as 256-level
// colour chunks when they change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flcenc {

struct Frame {
    std::vector<uint8_t> pixels;   // width x height palette indices, top row first
    std::vector<uint8_t> palette;  // 768 bytes, 8-bit red, green, blue
};

// The FLC file of `frames` (all width x height, 1 to 65535 frames of 1 to 65535 pixels a
// side) with `speed` milliseconds between frames. Empty with `error` set when the frames
// cannot be written.
std::vector<uint8_t> encode(const std::vector<Frame>& frames, int width, int height, int speed,
                            std::string* error);

}  // namespace flcenc
