// The sound built-ins: loading and unloading sounds, playing them on mixer channels,
// changing and stopping a playback, and the setup record's volume clamp.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins.h"
#include "errors.h"
#include "inter.h"
#include "openfile.h"
#include "sound.h"

namespace {

// The longest sound file read: 128 MiB, over three hours of the language's headerless PCM
// or twelve minutes of CD-quality WAV. A longer file is refused before anything is read, as
// data the mixer cannot decode is: the mixer keeps a sound converted to 44100 Hz 16-bit
// stereo in one buffer of at most 2 GiB, where a byte of headerless PCM takes 16 bytes or more.
constexpr int64_t max_sound_file = INT32_MAX / 16;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The containers that state their own length after their first eight bytes: nothing after
// it is read. A length of 0 is what a writer that could not seek back leaves: the whole
// file is read then.
struct Container {
    char magic[5];
    uint32_t (*length)(const uint8_t* p);
};
constexpr Container containers[] = {{"RIFF", le32}, {"FORM", be32}};

// The bytes of a sound file of `size` bytes, starting with `head` (`n` bytes), that the
// mixer can use; -1 when it cannot hold the sound.
int64_t sound_bytes_used(const uint8_t* head, size_t n, int64_t size) {
    int64_t used = size;
    for (const Container& c : containers)
        if (n >= 8 && std::memcmp(head, c.magic, 4) == 0 && c.length(head + 4) != 0)
            used = std::min<int64_t>(size, 8 + int64_t(c.length(head + 4)));
    return used > max_sound_file ? -1 : used;
}

// Reads the part of `f` the mixer can use and closes it. Null with *len -1 when the sound is
// too long to hold (nothing is read), null with *len 0 when memory fails.
uint8_t* read_sound_file(FILE* f, int* len) {
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    uint8_t head[8];
    const size_t n = std::fread(head, 1, sizeof head, f);
    const int64_t used = sound_bytes_used(head, n, std::max(size, 0L));
    uint8_t* bytes = nullptr;
    *len = used < 0 ? -1 : 0;
    if (used >= 0) bytes = static_cast<uint8_t*>(std::malloc(size_t(used) + 1));
    if (bytes && std::fseek(f, 0, SEEK_SET) == 0) *len = int(std::fread(bytes, 1, size_t(used), f));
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
    if (!bytes && len < 0) {
        a[0] = -1;  // refused as data the mixer cannot decode is
        return;
    }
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
