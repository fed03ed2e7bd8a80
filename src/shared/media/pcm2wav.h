// The language's headerless PCM sounds (8-bit unsigned mono at 11025 samples per second)
// turned into an in-memory WAV image that the mixer reads. Plain stdio: no media library.
#pragma once

#include <cstdint>
#include <cstdio>

// The 20 bytes after "fmt " in the WAV image.
#pragma pack(push, 1)
struct _HeadDC {
    uint32_t dwUnknow;  // size of the format block: 16
    uint16_t wFormatTag;
    uint16_t wChannels;
    uint32_t dwSamplePerSec;
    uint32_t dwAvgBytesPerSec;
    uint16_t wBlockAlign;
    uint16_t wBits;
};
#pragma pack(pop)
static_assert(sizeof(_HeadDC) == 20);

constexpr int wav_header_len = 44;  // bytes before the sample data in the image

// Results of pcm2wav.
enum {
    pcm_converted = 0,
    pcm_is_wav = 1,
    pcm_write_failed = 2,
    pcm_read_short = 3,
    pcm_no_memory = 4
};

// Converts `in_len` bytes of PCM read from `in` into a WAV image written to `out`, which
// holds at most `out_len` bytes. Returns one of the results above; an image that would not
// fit in `out_len` is a failed write and nothing is written.
int pcm2wav(FILE* in, long in_len, FILE* out, long out_len);
// Writes the WAV image of `length` PCM bytes to `out`; true when every write succeeded.
bool SaveWAV(const uint8_t* data, uint32_t length, FILE* out);
// True when bytes 0 to 3 of `in` are "RIFF" and bytes 8 to 11 are "WAVE"; rewinds `in`.
bool _IsWAV(FILE* in);
