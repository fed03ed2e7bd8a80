// The sound built-ins: loading and unloading sounds, playing them on mixer channels,
// changing and stopping a playback, and the setup record's volume clamp.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "builtins.h"
#include "errors.h"
#include "inter.h"
#include "openfile.h"
#include "sound.h"

namespace {

// Reads the rest of `f` whole and closes it; null when memory fails.
uint8_t* read_sound_file(FILE* f, int* len) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0) size = 0;
    if (size > INT_MAX - 256) size = INT_MAX - 256;  // room for the WAV image's header
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(size_t(size) + 1));
    if (bytes) *len = int(std::fread(bytes, 1, size_t(size), f));
    std::fclose(f);
    es = nullptr;
    return bytes;
}

_setup* setup_record() { return reinterpret_cast<_setup*>(&mem[setup_addr]); }

int32_t clamp15(int32_t v) { return v < 0 ? 0 : v > 15 ? 15 : v; }

}  // namespace

void load_pcm(int32_t* a) {
    const int32_t name = a[0];
    const int32_t loop = a[1];
    FILE* f = open_game_file(name);
    if (!f) e(128);
    int len = 0;
    uint8_t* bytes = read_sound_file(f, &len);
    if (!bytes) {
        a[0] = 0;
        e(128);
    }
    a[0] = LoadSound(bytes, len, loop & 0xFF);
    std::free(bytes);
}

void unload_pcm(int32_t* a) { UnloadSound(a[0]); }

void _sound(int32_t* a) {
    if (a[2] == 0) return;  // speed 0 plays nothing; the result is the sound code
    a[0] = ZorPlaySound(a[0], a[1], a[2]);
}

void stop_sound(int32_t* a) { StopSound(a[0]); }

void change_sound(int32_t* a) {
    const int32_t volume = a[1] < 0 ? 0 : a[1];
    const int32_t speed = a[2] < 16 ? 16 : a[2];
    ChangeSound(a[0], volume, speed);
}

void reset_sound(int32_t* a) { a[0] = 0; }

// The setup volumes are only kept within 0 to 15; the mixer's volumes do not follow them.
void set_volume(int32_t* a) {
    _setup* s = setup_record();
    s->master = clamp15(s->master);
    s->sound_fx = clamp15(s->sound_fx);
    s->cd_audio = clamp15(s->cd_audio);
    a[0] = 0;
}
