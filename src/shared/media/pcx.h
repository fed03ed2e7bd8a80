// Screenshots in PCX format: 8 bits per pixel, run-length encoded, 256-colour palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int pcx_header_size = 128;

// The 128-byte header of a width x height picture.
void pcx_header(int width, int height, uint8_t out[pcx_header_size]);

// Run-length encodes the pixels into `out`, which must hold width x height x 2 bytes (the
// worst case: every pixel a lone value of 64 or more). Returns the bytes written.
size_t pcx_encode(const uint8_t* image, int width, int height, uint8_t* out);

// Writes header, pixels, the byte 12 and the palette the window shows to `f`.
// Returns 0 when written, 1 when the encoding buffer cannot be allocated (nothing written).
int graba_PCX(const uint8_t* image, int width, int height, FILE* f);

// Writes the w x h frame to the first free "SNAP%04d.PCX" of the current directory.
void snapshot(const uint8_t* buffer, int w, int h);
