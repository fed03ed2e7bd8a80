// A scroll plane started, moved and drawn from values a game could give: the input's
// little-endian words are the plane number and flags, the window's region, the sizes and
// start points of the two maps (one of them may be missing), the scroll record (camera,
// ratio, speed, regions, positions), four sprites that live in the plane, then six steps:
// each moves the camera or the record's positions and draws a frame of the plane. The
// sanitizers catch any access outside the window buffers, the maps, the run lists, the
// frame buffer, the graphics or mem. The seed (fuzz/seeds/scroll/seed0) is a two-map plane
// over a 48 x 40 foreground and a 24 x 24 background, following a camera, written as words
// in this order.
#include <array>

#include "builtins.h"
#include "fuzz_support.h"
#include "planes.h"
#include "regions.h"
#include "scroll.h"

namespace {

constexpr int screen_an = 320, screen_al = 200, block = 36, sprites = 4, steps = 6;
constexpr int max_side = 96;
std::array<uint8_t, screen_an * screen_al> frame;
// Graphics 1 and 2 of file 1 are the maps (a point, then up to 96 x 96 pixels), 3 and 4
// small sprites.
std::array<std::array<uint8_t, grf_header + 4 + max_side * max_side>, 2> maps;
std::array<std::array<uint8_t, grf_header + 4 + 12 * 16>, 2> sprite_records;
uint8_t* table[fpg_graphics];

struct Ended {};
void end_here(int) { throw Ended{}; }

struct Words {
    const uint8_t* data;
    size_t size, next = 0;
    int32_t operator()() {
        uint32_t v = 0;
        for (int b = 0; b < 4; b++, next++)
            if (next < size) v |= uint32_t(data[next]) << (8 * b);
        return int32_t(v);
    }
    int in(int lo, int hi) { return lo + int(uint32_t((*this)()) % uint32_t(hi - lo + 1)); }
};

void set_up() {
    fuzz_runtime_init();
    exit_hook = end_here;
    scroll = reinterpret_cast<_scroll*>(&mem[scroll_addr]);
    vga_an = screen_an, vga_al = screen_al;
    copia = frame.data();
    for (int k = 0; k < 2; k++) {
        uint8_t* r = sprite_records[size_t(k)].data();
        set_grf_word(r, grf_word_an, 12 - 4 * k);
        set_grf_word(r, grf_word_al, 16);
        set_grf_word(r, grf_word_npuntos, 1);
        const uint16_t point[2] = {uint16_t(k ? 65535 : 3), 9};
        std::memcpy(r + grf_header, point, sizeof point);
        for (size_t i = grf_header + 4; i < sprite_records[size_t(k)].size(); i++)
            r[i] = uint8_t(i % 5);
        table[3 + k] = r;
    }
    g[1].grf = table;
    iloc_len = block;
    id_init = 20001;
    id_start = id_init + block;
    id_end = id_start + block * sprites;
}

// Map k (graphic 1 + k): w x h pixels with transparent holes in runs of `run` pixels (short
// runs give rows of more runs than are listed), one control point.
void make_map(int k, int w, int h, int px, int py, int run) {
    uint8_t* r = maps[size_t(k)].data();
    set_grf_word(r, grf_word_an, w);
    set_grf_word(r, grf_word_al, h);
    set_grf_word(r, grf_word_npuntos, 1);
    const uint16_t point[2] = {uint16_t(px), uint16_t(py)};
    std::memcpy(r + grf_header, point, sizeof point);
    uint8_t* p = r + grf_header + 4;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p[y * w + x] = uint8_t((x / run + y) % 3 == 0 ? 0 : 1 + (x * 13 + y * 7 + k) % 255);
    table[1 + k] = r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) set_up(), ready = true;
    Words w{data, size};

    const int n = w.in(0, 9);
    const int32_t flags = w();
    // The window: region 1, anywhere on or partly off the 320 x 200 screen.
    const int rx = w.in(-64, 400), ry = w.in(-64, 300);
    region[1] = {rx, rx + w.in(1, 400), ry, ry + w.in(1, 300)};
    region[2] = {w.in(-20, 320), w.in(-20, 340), w.in(-20, 200), w.in(-20, 220)};
    region[3] = {w.in(0, 160), w.in(0, 320), w.in(0, 100), w.in(0, 200)};
    for (int k = 0; k < 2; k++)
        make_map(k, w.in(1, max_side), w.in(1, max_side), w.in(0, 200), w.in(0, 200), w.in(1, 16));
    const int32_t fg = w.in(0, 2), bg = w.in(0, 2);  // 0: no graphic

    std::memset(&mem[id_init], 0, sizeof(int32_t) * block * (sprites + 2));
    const int cam = id_start;
    mem[cam + _Id] = cam, mem[cam + _Status] = status_frozen;
    mem[cam + _X] = w(), mem[cam + _Y] = w(), mem[cam + _Resolution] = w.in(-2, 10);
    _scroll& rec = scroll[n];
    rec = {};
    rec.camera = w() & 1 ? cam : 0;
    rec.ratio = w.in(-400, 400), rec.speed = w.in(-4, 64);
    rec.region1 = w.in(-1, 4), rec.region2 = w.in(-1, 4);
    for (int s = 0; s < sprites; s++) {
        int32_t* q = &mem[id_start + block * (s + 1)];
        q[_Id] = id_start + block * (s + 1);
        q[_Status] = status_frozen, q[_Ctype] = 1, q[_File] = 1;
        q[_X] = w.in(-200, 400), q[_Y] = w.in(-200, 400), q[_Size] = w.in(0, 300);
        q[_Angle] = w(), q[_Flags] = w() & 7, q[_Graph] = w.in(0, 4), q[_Z] = w();
        q[_Cnumber] = w() & 0x3FF, q[_Region] = w.in(0, 3), q[_Resolution] = w.in(0, 4);
    }

    try {
        int32_t a[6] = {n, 1, fg, bg, 1, flags};
        start_scroll(a);
        for (int k = 0; k < steps && iscroll[n].on; k++) {
            const int32_t step = w();
            if (step & 1) {
                mem[cam + _X] += w.in(-300, 300), mem[cam + _Y] += w.in(-300, 300);
            } else {
                rec.x0 += w.in(-300, 300), rec.y0 += w.in(-300, 300);
                rec.x1 += w.in(-100, 100), rec.y1 += w.in(-100, 100);
            }
            snum = n;
            if (step & 2) {
                int32_t r[1] = {n};
                refresh_scroll(r);
            }
            if (iscroll[n].on == 2)
                scroll_parallax();
            else
                scroll_simple();
        }
    } catch (const Ended&) {}
    stop_scroll_plane(n);
    return 0;
}
