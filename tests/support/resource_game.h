// A run-time state for loader tests without a game image: memory, an empty text area, the
// resource tables and the system font, a scratch folder as current directory, and error
// reports turned into exceptions.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "errors.h"
#include "harness.h"
#include "inter.h"
#include "palette.h"
#include "planes.h"
#include "resources.h"
#include "run.h"
#include "startup.h"

namespace fixtures {

using zortest::GameExit;
inline void throwing_exit(int status) { throw GameExit(status); }

// A fresh folder made current for the test's lifetime.
using TempDir = zortest::ScratchCwd;

class ResourceGame {
  public:
    ResourceGame() {
        alloc_mem();
        if (!ghost) ghost = static_cast<uint8_t*>(std::calloc(65536, 1));
        crea_cuad();
        itxt = 1000;
        next_text_ = 0;
        init_resources();
        system_font();
        std::memset(paleta, 0, sizeof paleta);
        dacout_r = dacout_g = dacout_b = 0;
        now_dacout_r = now_dacout_g = now_dacout_b = 0;
        paleta_cargada = 0;
        std::memset(iscroll, 0, sizeof iscroll);
        std::memset(im7, 0, sizeof im7);
        // No processes: the scans over the process area (stopping a plane removes the
        // processes that lived in it) see one free block.
        id_init = id_start = id_end = 0;
        iloc_len = num_predefined_locals + 1;
        exit_hook = throwing_exit;
        v_function = 0;
    }
    ~ResourceGame() { exit_hook = nullptr; }

    // Places a zero-terminated text in the text area; returns its offset from itxt.
    int32_t text(const std::string& s) {
        const int32_t offset = next_text_;
        std::memcpy(reinterpret_cast<char*>(&mem[itxt + offset]), s.c_str(), s.size() + 1);
        next_text_ += int32_t(s.size() / 4 + 1);
        return offset;
    }

    // Runs built-in `routine` with one argument; returns its result.
    static int32_t call(void (*routine)(int32_t*), int32_t arg) {
        int32_t a[1] = {arg};
        routine(a);
        return a[0];
    }

    // The number of the game error reported while running `f` (0 when none).
    template <class F> static int error_of(F f) {
        testing::internal::CaptureStdout();
        bool ended = false;
        try {
            f();
        } catch (const GameExit&) { ended = true; }
        const std::string out = testing::internal::GetCapturedStdout();
        if (!ended) return 0;
        for (int n = 100; n <= 155; n++)
            if (out.find(std::string("ZOR Execution error: ") + error_text(n) + " (") !=
                std::string::npos)
                return n;
        return -1;
    }

    TempDir dir;

  private:
    int32_t next_text_ = 0;
};

}  // namespace fixtures
