// Games run one after another in one process (as the whole-image fuzz target runs them)
// behave as separate runs: after the reset nothing of the previous game shows.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness.h"
#include "palette.h"
#include "rerun.h"

namespace {

// The image bytes of `source`: the game file without its unread leading bytes.
std::vector<uint8_t> image_of(const std::string& source) {
    std::vector<int32_t> words = zortest::assemble_or_fail(source);
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// What a run leaves that a player or a game could see: how it ended, the memory, the frame
// buffer and the palette.
struct Outcome {
    RerunResult r;
    uint64_t digest = 0;
    bool operator==(const Outcome& o) const {
        return r.accepted == o.r.accepted && r.ended == o.r.ended &&
               r.out_of_budget == o.r.out_of_budget && r.status == o.r.status &&
               r.frames == o.r.frames && digest == o.digest;
    }
};

uint64_t fnv(uint64_t h, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++)
        h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

Outcome run(const std::vector<uint8_t>& image, const RerunLimits& limits) {
    Outcome o;
    testing::internal::CaptureStdout();
    o.r = rerun_image(image.data(), image.size(), limits);
    testing::internal::GetCapturedStdout();
    uint64_t h = 1469598103934665603ull;
    h = fnv(h, mem, size_t(imem_max) * sizeof(int32_t));
    if (copia) h = fnv(h, copia, size_t(vga_an) * size_t(vga_al));
    h = fnv(h, dac, sizeof dac);
    o.digest = h;
    return o;
}

// The same run in a fresh process.
Outcome run_alone(const std::vector<uint8_t>& image, const RerunLimits& limits) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Outcome o = run(image, limits);
        if (write(fds[1], &o, sizeof o) != ssize_t(sizeof o)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Outcome o;
    EXPECT_EQ(read(fds[0], &o, sizeof o), ssize_t(sizeof o));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    return o;
}

// Changes whatever a game can change: the random generator, a region, a text, the
// background, the palette fade, the dump type, a process left alive; ends by exit(3).
const std::string changes_everything = R"(
text hello "HELLO"
global r
main:
    call rand_seed 77
    lasp
    call define_region 1, 10, 10, 40, 40
    lasp
    call write 0, 20, 20, 0, hello
    lasp
    call put_pixel 5, 5, 9
    lasp
    call fade 10, 20, 30, 2
    lasp
    lcar dump_type
    lcar 1
    lasi
    lasp
    lcar r
    call rand 0, 1000
    lasi
    lasp
    lcal child
    lasp
    lfrm 0
    lfrm 0
    lfrm 0
    call exit 3
process child
    lfrm 0
    ljmp child
)";

// Stuck in its first frame: the jump budget ends it in the middle of a slice.
const std::string stuck =
    "main:\n call rand_seed 5\n lasp\n call put_pixel 1, 1, 3\n lasp\nspin:\n ljmp spin\n";

// Depends on what it finds: the unseeded generator, the system font, the background and
// the palette as start-up leaves them.
const std::string depends_on_state = R"(
global r[2]
text msg "B"
main:
    lcar r
    call rand 0, 1000
    lasi
    lasp
    call write 0, 30, 30, 0, msg
    lasp
    call put_pixel 6, 6, 12
    lasp
    lfrm 0
    lcar r
    lcar 1
    ladd
    call rand 0, 1000
    lasi
    lasp
    lfrm 0
    lret 0
)";

TEST(Rerun, OneGameAfterAnotherEqualsSeparateRuns) {
    RerunLimits limits;
    limits.frames = 8;
    limits.jumps = 5000;
    struct Case {
        const char* name;
        std::string first, second;
    } cases[] = {
        {"after a game that changed everything", changes_everything, depends_on_state},
        {"after a game stopped inside a slice", stuck, depends_on_state},
        {"the other way round", depends_on_state, changes_everything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> first = image_of(c.first), second = image_of(c.second);
        const Outcome first_alone = run_alone(first, limits);
        const Outcome second_alone = run_alone(second, limits);
        ASSERT_TRUE(first_alone.r.accepted);
        ASSERT_TRUE(second_alone.r.accepted);
        EXPECT_TRUE(run(first, limits) == first_alone);
        EXPECT_TRUE(run(second, limits) == second_alone);
    }
}

TEST(Rerun, HowRunsEnd) {
    RerunLimits limits;
    limits.frames = 8;
    limits.jumps = 5000;
    struct Case {
        const char* name;
        std::string source;
        bool ended, out_of_budget;
        int status, frames;
    } cases[] = {
        {"by exit", changes_everything, true, false, 3, 3},
        {"out of jumps inside a frame", stuck, false, true, 0, 0},
        {"a loop of case tests", "main:\n lcar 1\nspin:\n lasp\n lcar 1\n lcar 2\n lcse spin\n",
         false, true, 0, 0},
        {"a copy of private locals that jumps back", "main:\n lpri main\n", false, true, 0, 0},
        {"a creator that clones itself for ever", "main:\n lclo again\nagain:\n lclo main\n", false,
         true, 0, 0},
        {"a loop of range tests", "main:\n lcar 5\nspin:\n lcar 1\n lcar 3\n lcsr spin\n", false,
         true, 0, 0},
        {"its last process returns", depends_on_state, false, false, 0, 3},
        {"still running at the frame limit", "main:\n lfrm 0\n ljmp main\n", false, false, 0, 8},
        {"an error report", "main:\n lcar 12\n lchk\n", true, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = run(image_of(c.source), limits);
        EXPECT_TRUE(o.r.accepted);
        EXPECT_EQ(o.r.ended, c.ended);
        EXPECT_EQ(o.r.out_of_budget, c.out_of_budget);
        EXPECT_EQ(o.r.status, c.status);
        EXPECT_EQ(o.r.frames, c.frames);
    }
    // A header the run-time refuses runs nothing.
    std::vector<uint8_t> bad = image_of("main:\n lret 0\n");
    bad[0] = 2;
    EXPECT_FALSE(run(bad, limits).r.accepted);
}

}  // namespace
