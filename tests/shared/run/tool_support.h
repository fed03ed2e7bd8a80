// Helpers for the video tests: a scratch current directory and pictures decoded by
// ImageMagick, an independent reader of PCX and BMP files.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run.h"

namespace zortest {

inline bool have_tool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The picture's pixels as 8-bit red, green, blue, decoded by ImageMagick; empty when the
// size differs from width x height or the file cannot be read.
inline std::vector<uint8_t> decode_rgb(const std::string& path, int width, int height) {
    const std::string out = path + ".rgb";
    const std::string cmd = "convert '" + path + "' -depth 8 rgb:'" + out + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<uint8_t> rgb = read_bytes(out);
    std::filesystem::remove(out);
    if (rgb.size() != size_t(width) * size_t(height) * 3) return {};
    return rgb;
}

}  // namespace zortest
