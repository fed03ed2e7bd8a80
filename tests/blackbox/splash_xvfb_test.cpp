// The start-up splash as a player sees it: Gem Chase in a real X window under Xvfb, the
// window read back from the X server while the splash shows, compared pixel by pixel with
// the splash picture (at the window's scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../shared/run/tool_support.h"
#include "run.h"
#include "splash.h"

namespace {

// The splash picture as 0xRRGGBB per pixel, top row first, from its 32-bit BMP image.
std::vector<uint32_t> splash_rgb() {
    const std::vector<uint8_t>& bmp = madewithsplash();
    std::vector<uint32_t> rgb(size_t(splash_an) * splash_al);
    for (int y = 0; y < splash_al; y++)
        for (int x = 0; x < splash_an; x++) {
            const uint8_t* q = &bmp[54 + (size_t(splash_al - 1 - y) * splash_an + size_t(x)) * 4];
            rgb[size_t(y) * splash_an + size_t(x)] =
                uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
        }
    return rgb;
}

TEST(SplashXvfb, WindowShowsThePictureAtEveryScale) {
    for (const char* tool : {"xvfb-run", "import", "convert"})
        if (!zortest::have_tool(tool)) GTEST_SKIP() << tool << " not installed";
    const std::vector<uint32_t> picture = splash_rgb();
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int w = splash_an * scale, h = splash_al * scale;
        zortest::TempDir dir;
        // The X screen is exactly the window's size, so the window covers the whole root
        // window: the screen is read back every 0.4 s while the game starts and its 5-second
        // splash shows (reading a window by name could grab the server before it exists).
        const std::string script =
            "SDL_VIDEODRIVER=x11 " ZOR_BUILD_DIR "/examples/gemchase --scale " +
            std::to_string(scale) + " --frames 1 >/dev/null 2>&1 & pid=$!\n" +
            "for i in 0 1 2 3 4 5 6 7 8 9 10 11; do sleep 0.4; import -window root " + dir.path() +
            "/shot$i.png 2>/dev/null; done\nkill $pid 2>/dev/null; wait\n";
        ASSERT_TRUE(zortest::write_file(dir.file("look.sh"), script));
        std::string out;
        for (int attempt = 0; attempt < 5; attempt++) {
            // Retried only when the X server could not be started (a display-number race).
            out = zortest::run_shell("xvfb-run -a -s '-screen 0 " + std::to_string(w) + "x" +
                                     std::to_string(h) + "x24' sh " + dir.file("look.sh"))
                      .out;
            if (out.find("Xvfb failed to start") == std::string::npos) break;
        }
        int best = w * h + 1;
        for (int i = 0; i < 12 && best != 0; i++) {
            const std::vector<uint8_t> rgb =
                zortest::decode_rgb(dir.file("shot" + std::to_string(i) + ".png"), w, h);
            if (rgb.empty()) continue;
            int wrong = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    const uint32_t want =
                        picture[size_t(y / scale) * splash_an + size_t(x / scale)];
                    const uint8_t* got = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                    const uint32_t have = uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2];
                    wrong += have != want;
                }
            best = std::min(best, wrong);
        }
        EXPECT_EQ(best, 0) << "no screen read back showed the splash exactly (fewest wrong "
                              "pixels: "
                           << best << ")\n"
                           << out;
    }
}

}  // namespace
