// Games that rewrite the run-time's own bookkeeping: family links that loop must end the
// game with a report instead of hanging the run-time.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "harness.h"

using zortest::Game;

namespace {

// Kills the test program if a case hangs, so that a loop shows as a failure, not a stall.
struct Watchdog {
    explicit Watchdog(unsigned seconds) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
};

TEST(Hostile, LoopingFamilyLinksEndTheGameWithAReport) {
    struct Case {
        const char* name;
        std::string source;
    } cases[] = {
        {"a child names itself its elder brother and its father returns", R"(
process selfbro
    lea _BigBro
    ldl _Id
    lasi
    lasp
again:
    lfrm 0
    ljmp again
process father
    lcal selfbro
    lasp
    lret 0
main:
    lcal father
    lasp
idle:
    lfrm 0
    ljmp idle
)"},
        {"every child starts with a son from the template and dies", R"(
.template _Son = 3001
process dies
    lret 0
main:
    lcal dies
    lasp
    lfrm 0
    ljmp main
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Watchdog dog(30);
        Game g(c.source);
        zortest::Ended r = zortest::capture_end([&] { g.frames(10); });
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "ZOR Execution error: Acceso fuera de rango.");
    }
}

}  // namespace
