// The end of the program: the shutdown steps registered by the platform's parts, the error
// display, the guard against an error inside the shutdown, and the window that an error
// takes out of full screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "sdl_fixture.h"
#include "shutdown.h"

namespace {

struct Ended {
    int status;
};
void throw_end(int status) { throw Ended{status}; }

// The steps only note their calls while a case runs: the registry keeps them for the rest
// of the process.
bool armed = false;
bool fail_once = false;
std::vector<std::string> calls;
void step_old() {
    if (armed) calls.push_back("old");
}
void step_new_not_on_error() {
    if (armed) calls.push_back("new");
}
void step_failing() {
    if (!armed) return;
    calls.push_back("failing");
    if (fail_once) {
        fail_once = false;
        platform_error("inner");
    }
}
void display(const char* report) {
    if (armed) calls.push_back(std::string("show ") + report);
}

int end_status(void (*how)()) {
    try {
        how();
    } catch (const Ended& e) { return e.status; }
    return -1;
}

TEST(Shutdown, StepsRunNewestFirstAndErrorsRunOnlyTheirs) {
    exit_hook = throw_end;
    platform_at_exit(step_old, true);
    platform_at_exit(step_failing, true);
    platform_at_exit(step_new_not_on_error, false);
    platform_at_exit(step_old, true);  // a second registration adds nothing
    platform_set_error_display(display);
    struct Case {
        const char* name;
        void (*how)();
        bool failing;
        int status;
        std::vector<std::string> calls;
    } cases[] = {
        {"orderly end", [] { platform_exit(3); }, false, 3, {"new", "failing", "old"}},
        {"error: report, then the error steps",
         [] { platform_error("boom"); },
         false,
         1,
         {"show boom", "failing", "old"}},
        {"a step that fails during an error ends at once, with no second report",
         [] { platform_error("outer"); },
         true,
         1,
         {"show outer", "failing"}},
        {"a step that fails during an orderly end ends as an error",
         [] { platform_exit(0); },
         true,
         1,
         {"new", "failing"}},
        {"after a failed shutdown the steps run again",
         [] { platform_exit(5); },
         false,
         5,
         {"new", "failing", "old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        fail_once = c.failing;
        armed = true;
        const int status = end_status(c.how);
        armed = false;
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(calls, c.calls);
    }
    platform_set_error_display(nullptr);
    exit_hook = nullptr;
}

using ErrorWindow = zortest::Window;

// The window registers its own step: a game error in full screen gives the desktop back.
TEST_F(ErrorWindow, AGameErrorLeavesFullScreen) {
    options.fullscreen = true;
    svmode();
    ASSERT_EQ(IsFullScreen(vga), 1);
    exit_hook = throw_end;
    v_function = -2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(end_status([] { e(140); }), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Acceso fuera de rango."),
              std::string::npos);
    exit_hook = nullptr;
    EXPECT_EQ(IsFullScreen(vga), 0);
    EXPECT_EQ(fsmode, 0);
}

}  // namespace
