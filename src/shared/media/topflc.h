// The animation player: FLI (0xAF11) and FLC (0xAF12) files decoded frame by frame into a
// target picture (the background), their palette chunks sent straight to the window.
//
// One animation is open at a time. Each frame is read with one read that also brings the
// next frame's 16-byte header, so no frame needs a seek.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int flc_header_size = 128;       // the file header; frames start after it
constexpr int flc_frame_header_size = 16;  // size, magic, chunk count, 8 free bytes
constexpr int flc_chunk_header_size = 6;   // size, type
constexpr uint16_t flc_magic_fli = 0xAF11, flc_magic_flc = 0xAF12;
constexpr uint16_t flc_frame_magic = 0xF1FA, flc_prefix_magic = 0xF100;

// The player state.
struct FlcPlayer {
    FILE* file = nullptr;             // the open animation, null when none is open
    uint8_t* pMembuf = nullptr;       // the current frame's body, then the next frame's header
    uint32_t membufSize = 0;          // capacity of pMembuf
    uint32_t membufData = 0;          // bytes the last read brought into pMembuf
    const uint8_t* pFrame = nullptr;  // the frame header being examined
    const uint8_t* pChunk = nullptr;  // the chunk being decoded
    uint16_t FrameCount = 0;          // number of the frame last shown (0 before the first)
    uint32_t HeaderSize = 0;          // file size as the header states it
    uint16_t HeaderCheck = 0, HeaderFrames = 0, HeaderWidth = 0, HeaderHeight = 0;
    uint16_t HeaderDepth = 0;  // bits per pixel, not checked
    uint16_t HeaderSpeed = 0;  // delay between frames as stored (x 14 for FLI); not used
    uint32_t FrameSize = 0;    // size of the current frame, header included
    uint16_t FrameCheck = 0, FrameChunks = 0;
    uint32_t ChunkSize = 0;
    uint16_t ChunkType = 0;
    uint8_t colors[768] = {};   // the palette packet being applied, 8-bit red, green, blue
    uint8_t* buffer = nullptr;  // the target picture, rows of target_w bytes
    int target_w = 0, target_h = 0;
    int offx = 0, offy = 0;  // accepted, not used
    int screen_w = 0, screen_h = 0, screen_depth = 0;
    int loop = 0;
    uint8_t ok = 0;
    long remaining = 0;  // bytes of the file not read yet
    bool drawn = false;  // the last Nextframe decoded a frame into the target
};
extern FlcPlayer flc;

// Opens the animation in `file` (found as `path`; the player owns and closes it) for
// decoding into `target` (target_w x target_h, rows back to back). An animation still open
// is closed first. Prints "Loaded <path>" and "Frames: N" and returns the number of frames;
// prints "Wrong header" and returns 0 (nothing left open) when the header is not an FLI or
// FLC header.
int StartFLI(FILE* file, const char* path, uint8_t* target, int target_w, int target_h, int x,
             int y);
// Decodes the next frame into the target. Returns its number (1, 2, ...), or 0 after the
// last frame, for a corrupt frame, or when no animation is open. `flc.drawn` tells whether
// the target changed (a prefix frame counts but draws nothing).
int Nextframe();
// Points the animation that is open (if any) at a new target, for when the old one is
// freed (a change of screen mode): later frames are decoded into it, clipped to its size.
void FlcRetarget(uint8_t* target, int target_w, int target_h);
// Closes the animation and frees its buffer.
void EndFli();

// The steps, exposed for the tests.
int FlcCheckHeader(FILE* file);  // 0 good, 1 bad
void FlcInitFirstFrame();
int FlcCheckFrame();  // 0 good, 1 bad
void FlcDoOneFrame();
