// The animation player: reads an FLI or FLC file frame by frame and decodes each frame's
// chunks into the target picture through one table of chunk decoders.
//
// An animation file is outside input. Every read of a frame's bytes stays inside what was
// read for that frame and inside the chunk being decoded: a chunk, packet or run that
// claims more bytes than are there ends its chunk. Every write is clipped to the part of
// the target that the animation covers (the top-left screen_w x screen_h pixels, cut to
// the target's size): whatever sizes, counts and skips a file holds, nothing is written
// outside the target, and an animation larger than the target shows its top-left part.
#include "topflc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "le.h"
#include "palette.h"
#include "shutdown.h"

FlcPlayer flc;

namespace {

// The failures that end the program at once (status 1).
[[noreturn]] void fail_now() { platform_exit(1); }

// Reads `size` bytes of the file into pMembuf, growing it as needed. A short read is
// accepted (the last frame has no next header after it); reading stops at the end of the
// file, so a size the file cannot hold never makes a buffer larger than the file. When
// `needed` bytes were wanted and nothing at all can be read, the program ends.
void FlcReadFile(uint32_t size, uint32_t needed) {
    const uint32_t want = uint32_t(
        std::min<int64_t>({int64_t(size), int64_t(flc.remaining), int64_t(UINT32_MAX - 1)}));
    if (flc.membufSize < want + 1u) {
        void* p = std::realloc(flc.pMembuf, size_t(want) + 1);
        if (!p) {
            std::printf("Realloc failed: %d\n", int(size));
            fail_now();
        }
        flc.pMembuf = static_cast<uint8_t*>(p);
        flc.membufSize = want + 1;
    }
    const size_t got = want ? std::fread(flc.pMembuf, 1, want, flc.file) : 0;
    flc.membufData = uint32_t(got);
    flc.remaining -= long(got);
    if (got == 0 && needed > 0) {
        std::printf("Can't read flx file");
        fail_now();
    }
}

// ----------------------------------------------------------------------------------------
// Chunk data and the clipped target
// ----------------------------------------------------------------------------------------

// The bytes of one chunk's data.
struct Reader {
    const uint8_t* p;
    const uint8_t* end;
    bool has(size_t n) const { return size_t(end - p) >= n; }
    int u8() { return *p++; }
    int s8() { return int8_t(*p++); }
    int u16() {
        const int v = le_u16(p);
        p += 2;
        return v;
    }
};

// The part of the target the animation covers.
int clip_w() { return std::max(0, std::min(flc.screen_w, flc.target_w)); }
int clip_h() { return std::max(0, std::min(flc.screen_h, flc.target_h)); }
uint8_t* row_at(int y) { return flc.buffer + size_t(y) * size_t(flc.target_w); }

// Writes n copies of `v` at x of a visible row (w = visible width).
void row_fill(uint8_t* row, int w, int64_t x, int64_t n, uint8_t v) {
    const int64_t a = std::max<int64_t>(x, 0), b = std::min<int64_t>(x + n, w);
    if (a < b) std::memset(row + a, v, size_t(b - a));
}
// Copies n bytes of `src` to x of a visible row.
void row_copy(uint8_t* row, int w, int64_t x, const uint8_t* src, int64_t n) {
    const int64_t a = std::max<int64_t>(x, 0), b = std::min<int64_t>(x + n, w);
    if (a < b) std::memcpy(row + a, src + (a - x), size_t(b - a));
}

// ----------------------------------------------------------------------------------------
// Chunk decoders
// ----------------------------------------------------------------------------------------

// Palette packets: skip, count (0 = 256), count triples; each packet goes to the window
// as it is read. `shift` 2 brings 64-level components to 256 levels.
void decode_palette(Reader r, int shift) {
    if (!r.has(2)) return;
    const int packets = r.u16();
    int index = 0;
    for (int k = 0; k < packets && r.has(2); k++) {
        index += r.u8();
        int count = r.u8();
        if (count == 0) count = 256;
        // Only whole triples that are in the chunk are taken.
        count = int(std::min<size_t>(size_t(count), size_t(r.end - r.p) / 3));
        for (int i = 0; i < 3 * count; i++)
            flc.colors[i] = uint8_t(r.p[i] << shift);
        r.p += 3 * count;
        show_colours(index, count, flc.colors);
        index += count;
    }
}
void colour_256(Reader r) { decode_palette(r, 0); }
void colour_64(Reader r) { decode_palette(r, 2); }

// Word-oriented delta (FLC): lines of packets over pixel pairs, with row skips and the
// last pixel of odd-width rows given by flag words.
void word_delta(Reader r) {
    const int w = clip_w(), h = clip_h();
    if (!r.has(2)) return;
    const int lines = r.u16();
    int64_t y = 0;
    for (int l = 0; l < lines; l++) {
        int packets = -1;
        while (packets < 0) {
            if (!r.has(2) || y >= h) return;
            const int word = r.u16();
            if ((word & 0xC000) == 0xC000)
                y += 65536 - word;  // rows to skip
            else if (word & 0x8000)
                row_fill(row_at(int(y)), w, int64_t(flc.screen_w) - 1, 1, uint8_t(word));
            else
                packets = word;
        }
        if (y >= h) return;
        uint8_t* row = row_at(int(y));
        int64_t x = 0;
        for (int p = 0; p < packets; p++) {
            if (!r.has(2)) return;
            x += r.u8();
            const int n = r.s8();
            if (n > 0) {
                if (!r.has(2 * size_t(n))) return;
                row_copy(row, w, x, r.p, 2 * n);
                r.p += 2 * n;
                x += 2 * n;
            } else if (n < 0) {
                if (!r.has(2)) return;
                const uint8_t a = r.p[0], b = r.p[1];
                r.p += 2;
                if (x >= 0 && x - 2 * n <= w) {
                    for (int i = 0; i < -n; i++, x += 2)
                        row[x] = a, row[x + 1] = b;
                } else {
                    for (int i = 0; i < -n; i++, x += 2) {
                        row_fill(row, w, x, 1, a);
                        row_fill(row, w, x + 1, 1, b);
                    }
                }
            }
        }
        y++;
    }
}

// Byte-oriented delta (FLI): unchanged rows at the top, then rows of packets.
void byte_delta(Reader r) {
    const int w = clip_w(), h = clip_h();
    if (!r.has(4)) return;
    int y = r.u16();
    const int rows = r.u16();
    for (int k = 0; k < rows && y < h; k++, y++) {
        if (!r.has(1)) return;
        const int packets = r.u8();
        uint8_t* row = row_at(y);
        int64_t x = 0;
        for (int p = 0; p < packets; p++) {
            if (!r.has(2)) return;
            x += r.u8();
            const int n = r.s8();
            if (n > 0) {
                if (!r.has(size_t(n))) return;
                row_copy(row, w, x, r.p, n);
                r.p += n;
                x += n;
            } else if (n < 0) {
                if (!r.has(1)) return;
                row_fill(row, w, x, -n, uint8_t(r.u8()));
                x -= n;
            }
        }
    }
}

// Byte run: every row of the animation as runs and literal strings.
void byte_run(Reader r) {
    const int w = clip_w(), h = clip_h();
    for (int y = 0; y < flc.HeaderHeight && y < h; y++) {
        if (!r.has(1)) return;
        const int packets = r.u8();
        uint8_t* row = row_at(y);
        int64_t x = 0;
        for (int p = 0; p < packets; p++) {
            if (!r.has(1)) return;
            const int n = r.s8();
            if (n > 0) {
                if (!r.has(1)) return;
                row_fill(row, w, x, n, uint8_t(r.u8()));
                x += n;
            } else if (n < 0) {
                if (!r.has(size_t(-n))) return;
                row_copy(row, w, x, r.p, -n);
                r.p += -n;
                x -= n;
            }
        }
    }
}

// Every pixel of the animation black (colour 0).
void black(Reader) {
    const int w = clip_w(), h = clip_h();
    for (int y = 0; y < h; y++)
        std::memset(row_at(y), 0, size_t(w));
}

// The pixels as they stand, screen_h rows of screen_w bytes; a chunk cut short fills
// what it holds.
void copy(Reader r) {
    const int w = clip_w(), h = clip_h();
    for (int y = 0; y < h; y++) {
        const size_t left = size_t(r.end - r.p);
        if (left == 0) return;
        row_copy(row_at(y), w, 0, r.p, int64_t(std::min<size_t>(left, size_t(w))));
        if (left < size_t(flc.screen_w)) return;
        r.p += flc.screen_w;
    }
}

struct ChunkDecoder {
    uint16_t type;
    void (*decode)(Reader r);  // null: skipped silently
};
// clang-format off
constexpr ChunkDecoder chunk_decoders[] = {
    {4, colour_256},   // 256-level colour
    {7, word_delta},   // word-oriented delta (FLC)
    {11, colour_64},   // 64-level colour
    {12, byte_delta},  // byte-oriented delta (FLI)
    {13, black},       // black
    {15, byte_run},    // byte run
    {16, copy},        // uncompressed
    {18, nullptr},     // postage stamp: ignored
};
// clang-format on

}  // namespace

// ----------------------------------------------------------------------------------------
// Player
// ----------------------------------------------------------------------------------------

int FlcCheckHeader(FILE* file) {
    uint8_t h[flc_header_size];
    // A file shorter than its header is refused like a wrong magic.
    if (std::fread(h, 1, sizeof h, file) != sizeof h) return 1;
    flc.HeaderSize = le_u32(h);
    flc.HeaderCheck = le_u16(h + 4);
    flc.HeaderFrames = le_u16(h + 6);
    flc.HeaderWidth = le_u16(h + 8);
    flc.HeaderHeight = le_u16(h + 10);
    flc.HeaderDepth = le_u16(h + 12);
    flc.HeaderSpeed = le_u16(h + 16);
    if (flc.HeaderCheck != flc_magic_flc && flc.HeaderCheck != flc_magic_fli) return 1;
    flc.screen_w = flc.HeaderWidth;
    flc.screen_h = flc.HeaderHeight;
    flc.screen_depth = 8;
    if (flc.HeaderCheck == flc_magic_fli) flc.HeaderSpeed = uint16_t(flc.HeaderSpeed * 14);
    return 0;
}

void FlcInitFirstFrame() {
    flc.FrameSize = flc_frame_header_size;
    flc.FrameCount = 0;
    if (std::fseek(flc.file, flc_header_size, SEEK_SET) != 0) {
        std::printf("Fseek read failed");
        fail_now();
    }
    flc.remaining -= flc_header_size;
    FlcReadFile(flc_frame_header_size, flc_frame_header_size);
}

int StartFLI(FILE* file, const char* path, uint8_t* target, int target_w, int target_h, int x,
             int y) {
    EndFli();  // an animation still open is closed first
    flc.file = file;
    flc.buffer = target;
    flc.target_w = std::max(target_w, 0);
    flc.target_h = std::max(target_h, 0);
    flc.offx = x;
    flc.offy = y;
    // The size of the file bounds every read (and so every buffer) of the player.
    flc.remaining = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) flc.remaining = std::max(std::ftell(file), 0L);
    std::fseek(file, 0, SEEK_SET);
    if (FlcCheckHeader(file) != 0) {
        std::printf("Wrong header");
        EndFli();
        return 0;
    }
    std::printf("Loaded %s\n", path);
    FlcInitFirstFrame();
    std::printf("Frames: %d\n", flc.HeaderFrames);
    return flc.HeaderFrames;
}

int FlcCheckFrame() {
    // The header is the last 16 bytes of the previous read; a read that stopped short of
    // it (the file ends there) or a size too small to hold one leaves no header.
    if (flc.FrameSize < uint32_t(flc_frame_header_size) || flc.membufData < flc.FrameSize) return 1;
    flc.pFrame = flc.pMembuf + (flc.FrameSize - flc_frame_header_size);
    flc.FrameSize = le_u32(flc.pFrame);
    flc.FrameCheck = le_u16(flc.pFrame + 4);
    flc.FrameChunks = le_u16(flc.pFrame + 6);
    if (flc.FrameSize < uint32_t(flc_frame_header_size)) return 1;
    return flc.FrameCheck == flc_frame_magic || flc.FrameCheck == flc_prefix_magic ? 0 : 1;
}

void FlcDoOneFrame() {
    // The frame's body: what the read brought of it, without the next frame's header.
    const uint32_t body = std::min(flc.FrameSize - flc_frame_header_size, flc.membufData);
    const uint8_t* p = flc.pMembuf;
    const uint8_t* end = flc.pMembuf + body;
    for (int c = 0; c < flc.FrameChunks; c++) {
        if (size_t(end - p) < size_t(flc_chunk_header_size)) return;
        flc.pChunk = p;
        flc.ChunkSize = le_u32(p);
        flc.ChunkType = le_u16(p + 4);
        // A chunk too small for its own header cannot be stepped over: the frame ends.
        if (flc.ChunkSize < uint32_t(flc_chunk_header_size)) return;
        const size_t size = std::min<size_t>(flc.ChunkSize, size_t(end - p));
        const ChunkDecoder* d = nullptr;
        for (const ChunkDecoder& k : chunk_decoders)
            if (k.type == flc.ChunkType) d = &k;
        if (!d)
            std::printf("Ieek an non implemented chunk type: %d\n", flc.ChunkType);
        else if (d->decode)
            d->decode(Reader{p + flc_chunk_header_size, p + size});
        p += size;
    }
}

int Nextframe() {
    flc.drawn = false;
    if (!flc.file || !flc.pMembuf) return 0;
    // The animation does not rewind: past the last frame every call answers 0.
    if (flc.FrameCount >= flc.HeaderFrames) return 0;
    flc.FrameCount++;
    if (FlcCheckFrame() != 0) {
        std::printf("Frame failure -- corrupt file?");
        return 0;
    }
    FlcReadFile(flc.FrameSize, flc.FrameSize - flc_frame_header_size);
    if (flc.FrameCheck == flc_frame_magic) {
        FlcDoOneFrame();
        flc.drawn = true;
    }
    return flc.FrameCount;
}

void FlcRetarget(uint8_t* target, int target_w, int target_h) {
    flc.buffer = target;
    flc.target_w = std::max(target_w, 0);
    flc.target_h = std::max(target_h, 0);
}

void EndFli() {
    if (flc.file) std::fclose(flc.file);
    std::free(flc.pMembuf);
    flc.file = nullptr;
    flc.pMembuf = nullptr;
    flc.membufSize = 0;
    flc.membufData = 0;
}
