// Frame files: a paletted picture as an 8-bit BMP, written by our own code so that the
// bytes are the same on every system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The BMP file of a width x height picture of palette indices (rows top to bottom, back
// to back) with a 256-entry palette of 6-bit values (red, green, blue), stored x 4.
std::vector<uint8_t> bmp_8bit(const uint8_t* pixels, int width, int height,
                              const uint8_t* palette6);
// The same with a palette of 8-bit values, stored as they are.
std::vector<uint8_t> bmp_8bit_rgb(const uint8_t* pixels, int width, int height,
                                  const uint8_t* palette8);

// Writes `bytes` to `path`; false when the file cannot be written.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// --dump-frames: the folder ("" = off) and the number of the next frame file.
extern std::string dump_dir;
extern int dump_count;
// Writes the w x h frame with the palette the window shows as dump_dir/frame%05d.bmp. The first
// frame that cannot be written is reported on standard error and sets `dump_failed`, which
// ends the run (with status 1) at the next frame boundary; no later frame is tried.
void dump_frame(const uint8_t* buffer, int w, int h);
extern bool dump_failed;

// Makes `dir` (and its parents) and checks that a file can be created in it. Returns "" when
// it can, else the reason.
std::string prepare_dump_folder(const std::string& dir);
