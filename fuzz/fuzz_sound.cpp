// The sound loading path on any bytes: the mixer's decoders reading from memory, the PCM to
// WAV conversion when they cannot, then the speed effect reading the decoded samples.
#include <SDL_mixer.h>

#include <cstdlib>

#include "fuzz_support.h"
#include "pcm2wav.h"
#include "sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool opened = false;
    if (!opened) {
        opened = true;
        fuzz_runtime_init();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        InitSound();
        // The effect is walked by hand below; the mixer's own thread stays paused so that
        // each input is decoded and played the same way whatever the timing.
        SDL_PauseAudio(1);
    }
    if (size > (1 << 20)) return 0;
    FuzzImage image(data, size);

    // The converter alone, into an output that may be too small.
    {
        const long out_len = long(size / 2) + 40;
        uint8_t* out_buf = static_cast<uint8_t*>(std::calloc(size_t(out_len) + 1, 1));
        FILE* in = fmemopen(image.p, size, "rb");
        FILE* out = fmemopen(out_buf, size_t(out_len) + 1, "wb");
        if (in && out) pcm2wav(in, long(size), out, out_len);
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        std::free(out_buf);
    }

    const int code = LoadSound(image.p, int(size), size ? image.p[0] & 1 : 0);
    if (code >= 0) {
        // Play it at a speed taken from the input and walk it buffer after buffer, with the
        // mixer's thread held off as when it calls the effect itself.
        const int c = ZorPlaySound(code, 128, size > 1 ? image.p[1] * 5 - 100 : 256);
        if (c >= 0) {
            static int16_t buf[2 * 1024 + 7];
            SDL_LockAudio();
            for (int k = 0; k < 8; k++)
                freqEffect(c, buf, int(sizeof buf) - 2 * k, nullptr);
            SDL_UnlockAudio();
        }
        UnloadSound(code);
    }
    return 0;
}
