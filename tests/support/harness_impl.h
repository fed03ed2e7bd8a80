/*
 * Runs a body with standard output captured, turning a GameExit into the ended flag and its
 * status.
 */
#pragma once

#include <gtest/gtest.h>

namespace zortest {

template <class F> Ended capture_end(F&& body) {
    Ended r;
    testing::internal::CaptureStdout();
    try {
        body();
    } catch (const GameExit& e) {
        r.ended = true;
        r.status = e.status;
    }
    r.output = testing::internal::GetCapturedStdout();
    return r;
}

}  // namespace zortest
