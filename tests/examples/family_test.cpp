// The family example plays out as its comments say.

#include <gtest/gtest.h>

#include "harness.h"
#include "run.h"

using zortest::Game;

TEST(Examples, FamilyRunsInPriorityOrderAndExits) {
    std::string source = zortest::read_file(ZOR_SOURCE_DIR "/examples/family.zasm");
    ASSERT_FALSE(source.empty());
    Game game(source);
    auto r = zortest::capture_end([&] { game.run(1000); });
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    // exit comes at frame 74, when timer(1) (reset in frame 1) first reaches 400; the main
    // process runs first, so the workers had 73 frames; worker 1 left in frame 38.
    EXPECT_EQ(game.global("counts", 0), 73);
    EXPECT_EQ(game.global("counts", 1), 38);
    EXPECT_EQ(game.global("counts", 2), 73);
    EXPECT_EQ(game.global("total"), 73 * 1 + 38 * 10 + 73 * 100);
    // The last full frame ran worker 2 (priority 2) before worker 0 (priority 1).
    EXPECT_EQ(game.global("order", 0), 2);
    EXPECT_EQ(game.global("order", 1), 0);
}
