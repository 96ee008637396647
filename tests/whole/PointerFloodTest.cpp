#include <gtest/gtest.h>

#include "PointerFlood.h"
#include "WholeGameRun.h"

namespace {
// The flood stalled frames for seconds and lost the quit. A bound that holds on a machine under
// heavy load, for the sanitizer build: SDL reads every event the X server sends in one go, and
// a starved process reads them slowly. The figure itself, against the goal of 50 ms, is
// bench/xflood's on the release build.
constexpr double kLongestFrameMs = 1000.0;
constexpr int kMovesPerStream = 25000;

TEST(PointerFlood, ARealXFloodNeverHoldsAFrameUpAndTheBackKeyAndSigtermAreHonoured) {
    wholegame::TempFolder scratch("xflood");
    const pointerflood::Result r = pointerflood::Run(CORVELLA_BINARY, scratch.path, kMovesPerStream);
    if (!r.skipped.empty()) GTEST_SKIP() << r.skipped;
    EXPECT_TRUE(r.quitScreenShown) << "the Escape sent during the flood was lost\n" << r.errors;
    EXPECT_TRUE(r.signalledDuringFlood) << "the flood was over before the SIGTERM";
    EXPECT_TRUE(r.endedBySignal) << r.trace.substr(r.trace.size() > 400 ? r.trace.size() - 400 : 0);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_GT(r.longestFrameMs, 0.0);
    EXPECT_LT(r.longestFrameMs, kLongestFrameMs);
    std::cout << "events=" << r.events << " longest_frame_ms=" << r.longestFrameMs << "\n";
}
}  // namespace
