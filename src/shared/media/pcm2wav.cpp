// PCM to WAV: the header of an integer PCM WAVE file (little-endian whatever the host),
// then the PCM bytes unchanged.
#include "pcm2wav.h"

#include <cstdlib>
#include <cstring>

#include "console.h"

namespace {

bool put(FILE* out, const void* p, size_t n) { return std::fwrite(p, 1, n, out) == n; }
bool put32(FILE* out, uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return put(out, b, 4);
}
bool put16(FILE* out, uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    return put(out, b, 2);
}

}  // namespace

bool _IsWAV(FILE* in) {
    uint8_t b[12] = {};
    const size_t got = std::fread(b, 1, sizeof b, in);
    std::rewind(in);
    return got == sizeof b && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0;
}

bool SaveWAV(const uint8_t* data, uint32_t length, FILE* out) {
    const _HeadDC fmt{16, 1, 1, 11025, 11025, 1, 8};
    bool ok = put(out, "RIFF", 4) && put32(out, length + 36) && put(out, "WAVE", 4) &&
              put(out, "fmt ", 4);
    ok = ok && put32(out, fmt.dwUnknow) && put16(out, fmt.wFormatTag) &&
         put16(out, fmt.wChannels) && put32(out, fmt.dwSamplePerSec) &&
         put32(out, fmt.dwAvgBytesPerSec) && put16(out, fmt.wBlockAlign) && put16(out, fmt.wBits);
    ok = ok && put(out, "data", 4) && put32(out, length);
    ok = ok && (length == 0 || put(out, data, length));
    return ok && std::fflush(out) == 0;
}

int pcm2wav(FILE* in, long in_len, FILE* out, long out_len) {
    if (_IsWAV(in)) return pcm_is_wav;
    if (in_len < 0) in_len = 0;
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size_t(in_len) + 1));
    if (!data) {
        progress("\n\nError: Memoria insuficiente.");
        return pcm_no_memory;
    }
    const size_t got = std::fread(data, 1, size_t(in_len), in);
    if (got < size_t(in_len)) {
        progress("\n\nError: %d %d No se pudo leer el archivo.\n", int(got), int(in_len));
        std::free(data);
        return pcm_read_short;
    }
    // The data length is a 32-bit field and the whole image must fit in the output. The
    // limit is compared in 64 bits: where long has 32 (the browser's build) it would wrap.
    const bool fits = int64_t(in_len) <= int64_t(UINT32_MAX) - 36 && out_len >= wav_header_len &&
                      in_len <= out_len - wav_header_len;
    const bool ok = fits && SaveWAV(data, uint32_t(in_len), out);
    std::free(data);
    if (!ok) {
        progress("...Error");
        return pcm_write_failed;
    }
    return pcm_converted;
}
