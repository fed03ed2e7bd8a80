// A whole game on any bytes: the input is a game file without its 8819 leading bytes (which
// the run-time never reads), loaded and run headless on a fixed clock for a few frames and
// a bounded number of jumps. Every input starts from a reset run-time, as a separate run
// of the program would.
#include <cstdlib>

#include "fuzz_support.h"
#include "rerun.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Games write files by relative names (and may read "sound.cfg"): a folder of their own.
    fuzz_enter_workdir();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RerunLimits limits;
    limits.frames = 5;
    limits.jumps = 3000;
    rerun_image(data, size, limits);
    return 0;
}
