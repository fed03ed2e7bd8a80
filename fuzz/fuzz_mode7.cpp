// A mode 7 plane drawn from records a game could write: the input's little-endian words
// are the plane record, the camera process, the window, the map and exterior sizes and
// four sprites. The sanitizers catch any access outside the frame buffer, the map, the
// exterior, the graphics or mem. The seed (fuzz/seeds/mode7/seed0) is a plane over a
// 32 x 32 map with a 4 x 4 exterior and two sprites ahead of the eye, written as words in
// this order.
#include <array>

#include "fuzz_support.h"
#include "mode7.h"
#include "planes.h"

namespace {

constexpr int screen_an = 320, screen_al = 200, block = 36, sprites = 4;
std::array<uint8_t, screen_an * screen_al> frame;
std::array<uint8_t, 64 * 64> floor_pixels, exterior_pixels;
std::array<std::array<uint8_t, 64 + 12 * 16>, 3> records;  // graphics 1..3 of file 1
uint8_t* table[fpg_graphics];

struct Words {
    const uint8_t* data;
    size_t size, next = 0;
    int32_t operator()() {
        uint32_t v = 0;
        for (int b = 0; b < 4; b++, next++)
            if (next < size) v |= uint32_t(data[next]) << (8 * b);
        return int32_t(v);
    }
};

void set_up() {
    fuzz_runtime_init();
    m7 = reinterpret_cast<_m7*>(&mem[m7_addr]);
    init_sin_cos();
    vga_an = screen_an, vga_al = screen_al;
    copia = frame.data();
    for (size_t i = 0; i < floor_pixels.size(); i++)
        floor_pixels[i] = uint8_t(i * 13), exterior_pixels[i] = uint8_t(i * 7 + 1);
    g[1].grf = table;
    for (int k = 0; k < 3; k++) {
        uint8_t* r = records[size_t(k)].data();
        const int32_t words[3] = {12 - 4 * k, 16, k == 2 ? 1 : 0};  // 12 x 16, 8 x 16, 4 x 16
        std::memcpy(r + 52, words, sizeof words);
        const uint16_t point[2] = {uint16_t(k == 2 ? 65535 : 3), 9};
        std::memcpy(r + 64, point, sizeof point);
        for (size_t i = 68; i < records[size_t(k)].size(); i++)
            r[i] = uint8_t(i % 5);
        table[k + 1] = r;
    }
    iloc_len = block;
    id_init = 20001;
    id_start = id_init + block;
    id_end = id_start + block * sprites;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) set_up(), ready = true;
    Words w{data, size};

    _m7& rec = m7[0];
    rec.height = w(), rec.distance = w(), rec.horizon = w(), rec.focus = w(), rec.color = w();
    const int cam = id_start;
    std::memset(&mem[id_init], 0, sizeof(int32_t) * block * (sprites + 2));
    mem[cam + _Id] = cam, mem[cam + _Status] = status_frozen;
    mem[cam + _X] = w(), mem[cam + _Y] = w(), mem[cam + _Angle] = w();
    mem[cam + _Resolution] = w();
    rec.camera = cam;

    // A window as a region of this or a larger screen mode may give it.
    _im7& p = im7[0];
    p = {};
    p.on = 1;
    p.x = w() % 640, p.y = w() % 400;
    p.an = 1 + int(uint32_t(w()) % 640), p.al = 1 + int(uint32_t(w()) % 400);
    p.map = floor_pixels.data();
    p.map_an = 1 + int(uint32_t(w()) % 64), p.map_al = 1 + int(uint32_t(w()) % 64);
    const int ext_an = 1 << (uint32_t(w()) % 7), ext_al = 1 << (uint32_t(w()) % 7);
    if (w() & 1) p.ext = exterior_pixels.data(), p.ext_an = ext_an, p.ext_al = ext_al;

    // A view table at word 30000: a count, then graphic codes.
    mem[30000] = w();
    for (int k = 1; k <= 4; k++)
        mem[30000 + k] = w();
    for (int s = 0; s < sprites; s++) {
        int32_t* q = &mem[id_start + block * (s + 1)];
        q[_Id] = id_start + block * (s + 1);
        q[_Status] = status_frozen, q[_Ctype] = 2, q[_File] = 1;
        q[_X] = w(), q[_Y] = w(), q[_Height] = w(), q[_Size] = w(), q[_Angle] = w();
        q[_Resolution] = w(), q[_Flags] = w() & 7, q[_Graph] = w(), q[_Z] = w();
        const int32_t views = w();
        q[_XGraph] = views & 1 ? 30000 : views & 2 ? imem_max - 1 : 0;
    }
    pinta_m7(0);
    return 0;
}
