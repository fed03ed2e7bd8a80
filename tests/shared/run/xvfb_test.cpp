// A real X window under Xvfb: the mode is set, the palette is accepted, and Alt+Enter
// goes to full screen at the desktop's size and back (or falls back to the window when full
// screen is refused).
// The outer test runs this test program again under xvfb-run with only the inner test.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "sdl_fixture.h"
#include "tool_support.h"

namespace {

using XvfbInner = zortest::Window;

// Disabled: it needs a real display and runs only when the outer test asks for it.
TEST_F(XvfbInner, DISABLED_RealWindow) {
    char driver[32] = "";
    ASSERT_NE(SDL_VideoDriverName(driver, sizeof driver), nullptr);
    ASSERT_STRNE(driver, "dummy");
    testing::internal::CaptureStdout();
    svmode();
    for (int i = 0; i < 768; i++)
        dac[i] = uint8_t(i % 64);
    set_dac();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Set mode: 320,200"), std::string::npos) << out;
    EXPECT_EQ(out.find("Failed to set palette :("), std::string::npos) << out;
    ASSERT_NE(vga, nullptr);
    EXPECT_EQ(IsFullScreen(vga), 0);

    for (int i = 0; i < 320 * 200; i++)
        frame[i] = uint8_t(i);
    volcado(frame);

    testing::internal::CaptureStdout();
    push_key(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT);
    push_key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 13);
    tecla();
    push_key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT);
    volcado(frame);
    ASSERT_NE(vga, nullptr);  // full screen, or the window it fell back to
    EXPECT_EQ(fsmode, IsFullScreen(vga));
    if (fsmode) {  // at the desktop's size, read before the first mode was set
        EXPECT_EQ(vga->w, 800);
        EXPECT_EQ(vga->h, 600);
    }
    std::printf("full screen %s\n", fsmode ? "set" : "refused: window kept");
    rvmode();
    ASSERT_NE(vga, nullptr);
    EXPECT_EQ(IsFullScreen(vga), 0);
    EXPECT_EQ(fsmode, 0);
    volcado(frame);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Failed to set palette :("), std::string::npos) << out;
    std::fputs(out.c_str(), stderr);
}

TEST(Xvfb, RealWindowUnderXvfb) {
    if (!zortest::have_tool("xvfb-run")) GTEST_SKIP() << "xvfb-run not installed";
    const std::string cmd =
        "SDL_VIDEODRIVER=x11 xvfb-run -a -s '-screen 0 800x600x24' /proc/" +
        std::to_string(getpid()) +
        "/exe --gtest_also_run_disabled_tests --gtest_filter=XvfbInner.DISABLED_RealWindow 2>&1";
    // xvfb-run -a can lose the race for a display number to another server starting on
    // the machine (the server fails to start, or the display it announced is not ours);
    // only those failures to reach a display are retried.
    std::string out;
    int status = -1;
    for (int attempt = 0; attempt < 5; attempt++) {
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        out.clear();
        std::array<char, 512> buf;
        while (fgets(buf.data(), int(buf.size()), p))
            out += buf.data();
        status = pclose(p);
        if (out.find("Xvfb failed to start") == std::string::npos &&
            out.find("Couldn't open X11 display") == std::string::npos)
            break;
    }
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

}  // namespace
