// Sound effects on the mixer.
//
// Each playback runs on a mixer channel as an endless repetition of its sound; the effect
// freqEffect ignores what the mixer placed in the channel's buffer and writes it again from
// the sound's samples at the channel's speed, stepping by speed / 256 sample frames per
// output frame and taking the nearest earlier frame (no interpolation: that is this
// run-time's sound). The left and right values of a frame always travel together. At the
// end of a repeating sound the buffer goes on from the sound's start; at the end of any
// other sound the rest of the buffer is silence and the channel is set to expire.
//
// Threads: the effect runs on the mixer's thread with the audio device locked. The game
// side locks the device around every write to `sonido` and `channels`, so the effect never
// sees a half-made playback or a freed sound.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "le.h"
#include "pcm2wav.h"
#include "shutdown.h"

t_sonido sonido[CHANNELS];
t_channel channels[CHANNELS];
int initted = 0;

namespace {

bool mixer_open = false;
int frame_bytes = 4;  // bytes of one output frame (all its channels), from the opened device
// Set by the effect when a non-repeating sound has ended and its channel was asked to
// expire: halting from inside an effect would free the effect list the mixer is walking.
bool ending[CHANNELS];

class AudioLock {
  public:
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};

bool open_mixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 1024) != 0) return false;
#ifdef __EMSCRIPTEN__
    // The browser's mixer cannot report its format; it mixes what was asked for.
    frame_bytes = 4;
#else
    int freq = 0, chans = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &chans) == 0 || chans < 1) {
        Mix_CloseAudio();
        return false;
    }
    frame_bytes = ((format & 0xFF) / 8) * chans;
#endif
    if (frame_bytes < 1) frame_bytes = 1;
    return true;
}

// The number of mixer channels the tables follow.
int channel_count() {
    if (!mixer_open) return 0;
    const int n = Mix_AllocateChannels(-1);
    return n < CHANNELS ? n : CHANNELS;
}

bool valid_channel(int c) { return c >= 0 && c < channel_count(); }

// The decoder of WAV files allocates every chunk at the size its header claims (up to
// 4 GiB) before it finds the file too short, and takes a length it could not read in full
// from whatever was in its variable. And every decoder converts what it read to the
// mixer's format through the media library's converter, which keeps its steps in a table
// of ten and runs past it (over the stack) for sample rates far from the mixer's or for
// odd channel counts. So a file is handed to the decoders only when its layout and its
// format can be read first and are within what the converter takes: for a RIFF file, its
// chunks up to the samples ("data") lie within the bytes there are and its "fmt " chunk
// comes first; for AIFF, Ogg and VOC files, the rates and channel counts they declare.
constexpr uint32_t min_rate = 4000, max_rate = 192000;  // within 16 times 44100 Hz
constexpr uint32_t max_channels = 2;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
bool format_fits(uint64_t rate, uint32_t channels) {
    return rate >= min_rate && rate <= max_rate && channels >= 1 && channels <= max_channels;
}

// At most how many times longer the mixer's copy of a sound is than its samples as stored:
// on the way to 44100 Hz 16-bit stereo its converter may widen every sample to 32 bits, makes
// mono stereo and raises the rate by whole steps, with room for one step more; compressed
// (ADPCM) samples are first decoded to 16 bits, 4 times longer.
uint64_t mixer_growth(uint32_t rate, uint32_t channels, uint32_t bits, bool compressed) {
    const uint64_t bytes = compressed ? 2 : std::clamp<uint32_t>((bits + 7) / 8, 1, 4);
    uint64_t g = (compressed ? 4 : 1) * (4 / bytes);
    if (channels == 1) g *= 2;
    if (rate < 44100) g *= 2 * ((44100 + rate - 1) / rate);
    return g;
}

// The mixer's buffer length is an int: the length of a longer converted sound would wrap
// round, and the converter would write past the buffer it got.
constexpr uint64_t max_mixer_bytes = INT32_MAX;

bool riff_fits(const uint8_t* p, size_t len, size_t at) {
    uint64_t growth = 0;  // 0 until the "fmt " chunk is seen
    while (at + 8 <= len) {
        const uint32_t n = le_u32(p + at + 4);
        if (n > len - at - 8) return false;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            if (n < 16) return false;
            const uint8_t* f = p + at + 8;
            const uint32_t tag = le_u16(f);
            const uint32_t channels = le_u16(f + 2);
            const uint32_t bits = le_u16(f + 14);
            if (!format_fits(le_u32(f + 4), channels)) return false;
            growth = mixer_growth(le_u32(f + 4), channels, bits, tag != 1);
        }
        if (std::memcmp(p + at, "data", 4) == 0) return growth && n * growth <= max_mixer_bytes;
        at += 8 + size_t(n);
    }
    return false;
}

// AIFF: the "COMM" chunk holds the channels and the rate as an 80-bit float.
bool aiff_fits(const uint8_t* p, size_t len) {
    size_t at = 12;
    while (at + 8 <= len) {
        const uint32_t n = be32(p + at + 4);
        if (n > len - at - 8) return false;
        if (std::memcmp(p + at, "COMM", 4) == 0) {
            if (n < 18) return false;
            const uint8_t* c = p + at + 8;
            const uint32_t channels = uint32_t(c[0]) << 8 | c[1];
            const int exponent = ((c[8] & 0x7F) << 8 | c[9]) - 16383;
            const uint64_t mantissa = uint64_t(be32(c + 10)) << 32 | be32(c + 14);
            if (c[8] & 0x80 || exponent < 0 || exponent > 31) return false;
            return format_fits(mantissa >> (63 - exponent), channels);
        }
        at += 8 + size_t(n) + (n & 1);
    }
    return false;
}

// Ogg Vorbis: the first packet of the first page is the identification header.
bool ogg_fits(const uint8_t* p, size_t len) {
    if (len < 27) return false;
    const size_t packet = 27 + size_t(p[26]);
    if (packet + 16 > len || std::memcmp(p + packet, "\x01vorbis", 7) != 0) return false;
    return format_fits(le_u32(p + packet + 12), p[packet + 11]);
}

// VOC: blocks of sound data declare their rates (as a time constant or in hertz).
bool voc_fits(const uint8_t* p, size_t len) {
    if (len < 26) return false;
    size_t at = size_t(p[20]) | size_t(p[21]) << 8;
    while (at < len && p[at] != 0) {
        if (at + 4 > len) return false;
        const uint8_t type = p[at];
        const size_t n = size_t(p[at + 1]) | size_t(p[at + 2]) << 8 | size_t(p[at + 3]) << 16;
        const uint8_t* b = p + at + 4;
        if (n > len - at - 4) return false;
        if (type == 1 && (n < 2 || !format_fits(1000000 / (256 - b[0]), 1))) return false;
        if (type == 8 &&
            (n < 4 ||
             !format_fits(256000000 / (65536 - (b[0] | b[1] << 8)) / (b[3] + 1u), b[3] + 1u)))
            return false;
        if (type == 9 && (n < 12 || !format_fits(le_u32(b), b[5]))) return false;
        at += 4 + n;
    }
    return true;
}

bool layout_fits(const uint8_t* p, size_t len) {
    if (len >= 12 && std::memcmp(p, "RIFF", 4) == 0) return riff_fits(p, len, 12);
    if (len >= 8 && std::memcmp(p, "WAVE", 4) == 0) return riff_fits(p, len, 8);
    if (len >= 12 && std::memcmp(p, "FORM", 4) == 0) return aiff_fits(p, len);
    if (len >= 4 && std::memcmp(p, "OggS", 4) == 0) return ogg_fits(p, len);
    if (len >= 19 && std::memcmp(p, "Creative Voice File", 19) == 0) return voc_fits(p, len);
    return true;  // not one of those: the other decoders, or headerless PCM
}

#ifdef __EMSCRIPTEN__
// The browser's mixer takes any bytes and learns only later, in the page, that it cannot
// decode them: a failure the game never sees and the page shows as an error. So only the
// kinds of file a browser decodes go to it; anything else is the language's headerless
// PCM, which LoadSound turns into a WAV image first.
struct Signature {
    const char* bytes;
    size_t n;
};
constexpr Signature browser_formats[] = {{"RIFF", 4}, {"OggS", 4}, {"fLaC", 4}, {"ID3", 3}};

bool browser_decodes(const uint8_t* p, size_t len) {
    for (const Signature& s : browser_formats)
        if (len >= s.n && std::memcmp(p, s.bytes, s.n) == 0) return true;
    return len >= 2 && p[0] == 0xFF && (p[1] & 0xE0) == 0xE0;  // an MP3 frame's sync
}
#endif

Mix_Chunk* decode(const uint8_t* data, size_t length) {
    if (!mixer_open || length > size_t(INT32_MAX)) return nullptr;
#ifdef __EMSCRIPTEN__
    if (!browser_decodes(data, length)) {
        Mix_SetError("not a kind of file the browser decodes");
        return nullptr;
    }
#endif
    if (!layout_fits(data, length)) {
        Mix_SetError("a layout or a format the decoders cannot take");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

}  // namespace

void InitSound() {
    platform_at_exit(EndSound, true);
    if (initted) return;
#ifdef __EMSCRIPTEN__
    // The browser's mixer decodes what the browser does and has no decoder libraries.
    const int flags = 0;
#else
    const int flags = Mix_Init(MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG);
    if ((flags & 15) != 15) progress("Mix_Init error: %s\n", Mix_GetError());
#endif
    mixer_open = open_mixer();
    if (!mixer_open) {
        std::fprintf(stderr, "Unable to initialize audio: %s\n", Mix_GetError());
        // No device: run on the silent driver, where loading and playing still work.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        mixer_open = open_mixer();
    }
    const char* names[4] = {"FLAC ", "MOD ", "MP3 ", "OGG "};
    for (int k = 0; k < 4; k++)
        if (flags & (1 << k)) progress("%s", names[k]);
    if (!(flags & 15)) progress("None");
    progress("\n");
    initted = 1;
}

void EndSound() {}

void CloseSound() {
    for (int code = 0; code < CHANNELS; code++)
        UnloadSound(code);
    if (mixer_open) Mix_CloseAudio();
    mixer_open = false;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::memset(channels, 0, sizeof channels);
    std::memset(ending, 0, sizeof ending);
    initted = 0;
}

int LoadSound(const uint8_t* data, int length, int loop) {
    int code = 0;
    while (code < CHANNELS && sonido[code].smp)
        code++;
    if (code == CHANNELS) return -1;
    if (length < 0 || (!data && length > 0)) return -1;
    static const uint8_t none[1] = {0};
    if (!data) data = none;

    Mix_Chunk* chunk = decode(data, size_t(length));
    if (!chunk) {
        // Headerless PCM: convert it into a WAV image in memory, with room to spare.
        const size_t blen = size_t(length) + 255;
        uint8_t* buf = static_cast<uint8_t*>(std::calloc(blen, 1));
        if (!buf) return -1;
        FILE* in = fmemopen(const_cast<uint8_t*>(data), size_t(length), "rb");
        FILE* out = fmemopen(buf, blen, "wb");
        const int r = in && out ? pcm2wav(in, length, out, long(blen)) : pcm_no_memory;
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        if (r >= pcm_write_failed) {
            progress("failed: err %d\n", r);
            std::free(buf);
            return -1;
        }
        if (r == pcm_is_wav) std::memcpy(buf, data, size_t(length));
        // A WAV cut short is read with the room to spare as silence; a converted image is
        // handed over exactly (the browser's decoder takes every byte it is given).
        chunk = decode(buf, r == pcm_is_wav ? blen : size_t(length) + wav_header_len);
        std::free(buf);
    }
    if (!chunk) {
        progress("Mix_LoadWAV: %s\n", Mix_GetError());
        return -1;
    }
    AudioLock lock;
    sonido[code] = t_sonido{1, chunk, uint8_t(loop)};
    return code;
}

int UnloadSound(int code) {
    if (code < 0 || code >= CHANNELS || !sonido[code].sound) return 1;
    Mix_Chunk* chunk;
    {
        AudioLock lock;
        // Stop every playback of the sound before its samples go.
        const int n = channel_count();
        for (int c = 0; c < n; c++)
            if (channels[c].num == code && Mix_Playing(c)) Mix_HaltChannel(c);
        chunk = sonido[code].sound;
        sonido[code] = t_sonido{0, nullptr, 0};
    }
    Mix_FreeChunk(chunk);
    return 1;
}

int ZorPlaySound(int code, int volume, int speed) {
    if (code < 0 || code >= CHANNELS || !sonido[code].smp || !sonido[code].sound) return -1;
    AudioLock lock;
#ifdef __EMSCRIPTEN__
    // The browser's mixer has no per-channel effects: the sound plays at its own speed,
    // once or repeating as it was loaded.
    const int c = Mix_PlayChannel(-1, sonido[code].sound, sonido[code].loop == 1 ? -1 : 0);
#else
    const int c = Mix_PlayChannel(-1, sonido[code].sound, -1);
#endif
    if (c < 0) return -1;
    if (c >= CHANNELS) {  // more mixer channels than the table follows
        Mix_HaltChannel(c);
        return -1;
    }
    channels[c] = t_channel{speed, volume, c, code, 0};
    ending[c] = false;
#ifndef __EMSCRIPTEN__
    Mix_UnregisterAllEffects(c);
    Mix_RegisterEffect(c, freqEffect, nullptr, nullptr);
#endif
    Mix_Volume(c, volume / 2);  // the mixer caps it at 128 and ignores a negative value
    return c;
}

void StopSound(int channel) {
    if (!valid_channel(channel)) return;
    if (Mix_Playing(channel)) Mix_HaltChannel(channel);
}

int ChangeSound(int channel, int volume, int speed) {
    if (!valid_channel(channel)) return 1;
    AudioLock lock;
    channels[channel].freq = speed;
    Mix_Volume(channel, volume / 2);
    return 1;
}

void freqEffect(int chan, void* stream, int len, void*) {
    uint8_t* out = static_cast<uint8_t*>(stream);
    if (len <= 0) return;
    if (chan < 0 || chan >= CHANNELS) {
        std::memset(out, 0, size_t(len));
        return;
    }
    t_channel& ch = channels[chan];
    const t_sonido* s = ch.num >= 0 && ch.num < CHANNELS ? &sonido[ch.num] : nullptr;
    const Mix_Chunk* chunk = s && s->smp ? s->sound : nullptr;
    const int fb = frame_bytes;
    const int64_t n = chunk && chunk->abuf ? int64_t(chunk->alen) / fb : 0;  // frames in the sound
    const int m = len / fb;                                                  // frames in the buffer

    if (ch.freq < 0) ch.freq = 0;
    if (ch.freq > 1024) ch.freq = 1024;
    const float step = float(ch.freq) / 256.0f;

    int i = 0;
    bool ended = ending[chan] || n == 0;
    if (!ended) {
        const bool repeat = s->loop == 1;
        int64_t p = int64_t(ch.pos) * 2 / fb;  // pos counts 16-bit values
        if (p < 0) p = 0;
        if (p >= n) p = repeat ? p % n : n;
        float x = 0.0f;
        for (; i < m; i++) {
            int64_t k = p + int64_t(x);
            if (k >= n) {
                if (!repeat) break;
                // Go on from the start, keeping the fraction of the step.
                p = k % n;
                x -= float(int64_t(x));
                k = p;
            }
            uint8_t* to = out + size_t(i) * size_t(fb);
            if (fb == 4)  // the usual 16-bit stereo frame, copied as one word
                std::memcpy(to, chunk->abuf + k * 4, 4);
            else
                std::memcpy(to, chunk->abuf + k * fb, size_t(fb));
            x += step;
        }
        p += int64_t(x);
        if (p >= n) {
            if (repeat)
                p %= n;
            else
                ended = true, p = n;
        }
        ch.pos = int(p * fb / 2);
    }
    std::memset(out + size_t(i) * size_t(fb), 0, size_t(len) - size_t(i) * size_t(fb));
    if (ended && !ending[chan]) {
        ending[chan] = true;
#ifndef __EMSCRIPTEN__  // the effect that gets here is not installed in the browser
        Mix_ExpireChannel(chan, 1);
#endif
    }
}
