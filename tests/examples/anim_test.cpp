// The animation example, played headless from its packed executable as a player would see
// it: after the start-up fade the dumped frames show the film's pictures one after another,
// with their colours, at the top left of a black screen, and the film starts over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "run.h"

namespace {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> palette;  // 256 x (r, g, b)
    std::vector<uint8_t> pixels;   // top row first
};

// An 8-bit BMP with a 256-colour palette (our frame dumps and the example's art).
Picture read_bmp(const std::string& path) {
    const std::vector<uint8_t> b = zortest::read_bytes(path);
    Picture p;
    if (b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M') return p;
    auto u32 = [&](size_t o) {
        return uint32_t(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24);
    };
    const uint32_t offset = u32(10), colours_at = 14 + u32(14);
    p.w = int(u32(18));
    p.h = int(u32(22));
    for (size_t i = 0; i < 256; i++)
        for (int c : {2, 1, 0})
            p.palette.push_back(b[colours_at + 4 * i + size_t(c)]);
    const size_t row = (size_t(p.w) + 3) / 4 * 4;
    if (b.size() < offset + row * size_t(p.h)) return Picture{};
    for (int y = 0; y < p.h; y++)
        for (int x = 0; x < p.w; x++)
            p.pixels.push_back(b[offset + row * size_t(p.h - 1 - y) + size_t(x)]);
    return p;
}

// The number of pixels where two pictures differ (all of them when the sizes differ).
size_t differ(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++)
        n += a[i] != b[i];
    return n;
}

// The top-left w x h part of a frame.
std::vector<uint8_t> top_left(const Picture& f, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = 0; y < h && y < f.h; y++)
        for (int x = 0; x < w && x < f.w; x++)
            out.push_back(f.pixels[size_t(y) * size_t(f.w) + size_t(x)]);
    return out;
}

TEST(AnimExample, DumpedFramesShowTheFilm) {
    constexpr int film_frames = 16, game_frames = 50;
    std::vector<Picture> art;
    for (int k = 0; k < film_frames; k++) {
        char name[64];
        std::snprintf(name, sizeof name, "/examples/anim/art/frame%02d.bmp", k);
        art.push_back(read_bmp(ZOR_SOURCE_DIR + std::string(name)));
        ASSERT_EQ(art.back().w, 160) << name;
    }
    const int w = art[0].w, h = art[0].h;
    zortest::TempDir dir;
    zortest::RunResult r = zortest::run_program(
        {ZOR_BUILD_DIR "/examples/rocket", "--headless", "--no-splash", "--fixed-clock", "--frames",
         std::to_string(game_frames), "--dump-frames", dir.path()},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<Picture> shown;
    for (int n = 0; n < game_frames; n++) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.bmp", n);
        shown.push_back(read_bmp(dir.path() + name));
        ASSERT_EQ(shown.back().w, 320) << name;
    }
    // The film starts once the fade-in is over, then shows one picture per frame, its
    // colours and nothing right of or below it, and starts over after the last.
    int first = -1;
    for (int n = 0; n < game_frames && first < 0; n++)
        if (top_left(shown[size_t(n)], w, h) == art[0].pixels) first = n;
    ASSERT_GE(first, 1) << "the film's first picture is never shown";
    ASSERT_LE(first, 12);
    for (int n = first; n < game_frames; n++) {
        const Picture& f = shown[size_t(n)];
        const Picture& want = art[size_t((n - first) % film_frames)];
        SCOPED_TRACE("frame " + std::to_string(n) + ", picture " +
                     std::to_string((n - first) % film_frames));
        EXPECT_EQ(differ(top_left(f, w, h), want.pixels), 0u);
        EXPECT_EQ(f.palette, want.palette);
        int outside = 0;
        for (int y = 0; y < f.h; y++)
            for (int x = 0; x < f.w; x++)
                if ((x >= w || y >= h) && f.pixels[size_t(y) * size_t(f.w) + size_t(x)] != 0)
                    outside++;
        EXPECT_EQ(outside, 0);
    }
    // Before it: the black of the fade-in.
    for (int n = 0; n < first; n++)
        EXPECT_EQ(differ(top_left(shown[size_t(n)], w, h),
                         std::vector<uint8_t>(size_t(w) * size_t(h), 0)),
                  0u);
}

}  // namespace
