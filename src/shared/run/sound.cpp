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

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "pcm2wav.h"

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
// from whatever was in its variable. A RIFF file is handed to it only when its chunks, up
// to and including the samples ("data"), lie within the bytes there are.
bool riff_sizes_fit(const uint8_t* p, size_t len) {
    size_t at;
    if (len >= 12 && std::memcmp(p, "RIFF", 4) == 0)
        at = 12;
    else if (len >= 8 && std::memcmp(p, "WAVE", 4) == 0)
        at = 8;
    else
        return true;  // not a WAV file: the other decoders
    while (at + 8 <= len) {
        const uint32_t n = uint32_t(p[at + 4]) | uint32_t(p[at + 5]) << 8 |
                           uint32_t(p[at + 6]) << 16 | uint32_t(p[at + 7]) << 24;
        if (n > len - at - 8) return false;
        if (std::memcmp(p + at, "data", 4) == 0) return true;
        at += 8 + size_t(n);
    }
    return false;
}

Mix_Chunk* decode(const uint8_t* data, size_t length) {
    if (!mixer_open || length > size_t(INT32_MAX)) return nullptr;
    if (!riff_sizes_fit(data, length)) {
        Mix_SetError("chunk sizes larger than the file");
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(length));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

}  // namespace

void InitSound() {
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
        chunk = decode(buf, blen);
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
