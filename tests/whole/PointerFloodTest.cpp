#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "../app/ChildProcess.h"
#include "PointerFlood.h"
#include "WholeGameRun.h"

namespace {
// The flood stalled frames for seconds and lost the quit. The test holds what must happen (the
// back key reached the game during the flood, the signal ended it); how long its frames, the
// back key and the signal took is a figure of the machine as much as of the game, so it is
// printed here and its goals (50 ms, 100 ms) are bench/xflood's, on the release build.
TEST(PointerFlood, ARealXFloodLosesNeitherTheBackKeyNorSigterm) {
    for (const int clients : {1, 4}) {
        wholegame::TempFolder scratch("xflood");
        pointerflood::Flood flood;
        flood.clients = clients;
        const pointerflood::Result r = pointerflood::Run(CORVELLA_BINARY, scratch.path, flood);
        if (!r.skipped.empty()) GTEST_SKIP() << r.skipped;
        EXPECT_TRUE(r.quitScreenShown) << "the Escape sent during the flood was lost\n" << r.errors;
        EXPECT_TRUE(r.signalledDuringFlood) << "the flood was over before the SIGTERM";
        EXPECT_TRUE(r.endedBySignal) << r.trace.substr(r.trace.size() > 400 ? r.trace.size() - 400 : 0);
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_GE(r.longestFrameMs, 0.0) << "the end event gave no longest frame";
        std::cout << "clients=" << clients << " motions=" << r.motions << " back_key_ms=" << r.backKeyMs
                  << " sigterm_ms=" << r.sigtermMs << " longest_frame_ms=" << r.longestFrameMs << "\n";
    }
}
}  // namespace

namespace {
/// The x of the paddle in the last `dump` line of a trace.
double PaddleX(const std::string& trace) {
    const std::size_t dump = trace.rfind("\"ev\":\"dump\"");
    const std::size_t at = trace.find("\"paddle\":{\"x\":", dump);
    return at == std::string::npos ? 1e9 : std::stod(trace.substr(at + 14));
}

TEST(PointerDrag, ARealDragLeavesThePaddleWhereThePointerStopped) {
    ChildProcess server("Xvfb", {"-displayfd", "1", "-screen", "0", "600x1000x24", "-nolisten", "tcp"}, {});
    if (!server.ReadUntil("")) GTEST_SKIP() << "no Xvfb: " << server.Errors();
    const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));
    const ChildProcess::Options env{.env = {{"DISPLAY", display}, {"SDL_AUDIODRIVER", std::string("dummy")}}};
    wholegame::TempFolder scratch("xdrag");
    ChildProcess game({"--seed", "1", "--dt", "0.1", "--script", "-", "--trace", "-", "--data-dir",
                       (scratch.path / "data").string()},
                      env);
    game.Send(
        "store Tut 1\nuntil screen name=MenuScreen\nclick OnPlayButtonClicked\nuntil level level=1\ndump\n");
    ASSERT_TRUE(game.ReadUntil("\"ev\":\"dump\"")) << game.Errors();
    double before = PaddleX(game.Output());

    // Press near the paddle's line, drag far right in many small moves and stop there; then
    // the same to the left. Each drag ends with the button still held.
    for (const int to : {520, 20}) {
        std::string moves = "mousemove 270 880 mousedown 1";
        for (int x = 270; x != to; x += to > 270 ? 2 : -2)
            moves += " mousemove " + std::to_string(x) + " 880";
        moves += " mousemove " + std::to_string(to) + " 880";
        std::vector<std::string> args;
        for (std::size_t i = 0, j; i < moves.size(); i = j + 1) {
            j = moves.find(' ', i);
            if (j == std::string::npos) j = moves.size();
            args.push_back(moves.substr(i, j - i));
        }
        ChildProcess drag("xdotool", args, env);
        EXPECT_EQ(drag.Wait(), 0) << drag.Errors();
        // Two game seconds of frames (--dt): the paddle follows at its own speed.
        game.Send("frames 20\ndump\n");
        ASSERT_TRUE(game.ReadUntil("\"ev\":\"dump\"")) << game.Errors();
        const double x = PaddleX(game.Output());
        if (to > 270) {
            EXPECT_GT(x, before + 1.5) << "the paddle did not follow the drag to the right";
        } else {
            EXPECT_LT(x, before - 3.0) << "the paddle did not follow the drag to the left";
        }
        before = x;
        ChildProcess release("xdotool", {"mouseup", "1"}, env);
        release.Wait();
    }
    game.Send("quit\n");
    EXPECT_EQ(game.Wait(), 0) << game.Errors();
    server.Signal(SIGTERM);
}
}  // namespace
