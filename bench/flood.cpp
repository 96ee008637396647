// The game under an input flood: 100,000 touch events within one second of frames (four
// fingers tapping and dragging, as a broken touch screen or a test robot would send them),
// injected through the input system while the game runs headless at 60 frames a second.
//  - during play: the longest frame of the flood second and the frames around it;
//  - on the menu: in the middle of the flood the player presses back and then "Yes" on the
//    quit screen, through the same input; the run must end at that quit, within the flood.
// Prints flood_events, max_frame_ms_play, max_frame_ms_menu, quit_honoured and how many
// frames the quit took from the back key.
//   bench_flood
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchUtil.h"
#include "app/Application.h"
#include "app/ScreenLookup.h"
#include "content/GameContent.h"
#include "platform/Engine.h"
#include "platform/EngineSystem.h"
#include "platform/GameObject.h"
#include "platform/input/InputSystem.h"
#include "playfield/LevelPlayController.h"
#include "screens/GameManager.h"
#include "screens/ScreenKinds.h"

namespace {
namespace fs = std::filesystem;

constexpr int kEvents = 100000;
constexpr int kFloodFrames = 60;  // one second at the headless 1/60 s
constexpr int kEventsPerFrame = kEvents / kFloodFrames + 1;
constexpr int kFingers = 4;
constexpr int kLeadFrames = 120;  // ordinary frames before the flood
constexpr int kBackAtFloodFrame = 10;

/// Floods the input from `startFrame` on for one second, timing every frame of the run; on
/// the menu, it also asks to quit in the middle of the flood.
class Flood final : public EngineSystem {
public:
    Flood(Engine& e, bool quitFromMenu) : engine(e), quit(quitFromMenu) {}

    void EndFrame() override {
        const double now = bench::NowUs();
        if (lastUs > 0.0 && floodFrame >= 0 && floodFrame <= kFloodFrames)
            frameMs.push_back((now - lastUs) / 1000.0);
        lastUs = now;
        if (engine.QuitRequested()) quitAtFlood = floodFrame;
        if (floodFrame < 0 && Ready()) floodFrame = 0;
        if (floodFrame < 0 || floodFrame >= kFloodFrames) {
            if (floodFrame >= 0) ++floodFrame;
            return;
        }
        InputSystem& input = InputSystem::Of(engine);
        for (int i = 0; i < kEventsPerFrame; i += 3) {
            const std::int64_t finger = 1 + (floodFrame + i) % kFingers;
            const float x = static_cast<float>((i * 7) % 540);
            input.InjectFingerDown(finger, {x, 955.0f});
            input.InjectFingerMove(finger, {x + 4.0f, 950.0f});
            input.InjectFingerUp(finger);
            injected += 3;
        }
        if (quit) AskToQuit(input);
        ++floodFrame;
    }

    std::vector<double> frameMs;
    int injected = 0;
    int floodFrame = -1;
    int quitAtFlood = -1;
    int backAtFlood = -1;

private:
    bool Ready() {
        ++framesSeen;
        if (quit) return framesSeen >= kLeadFrames;
        const LevelPlayController* flow = LevelPlayController::instance;
        if (flow == nullptr || flow->level < 1) return false;
        return ++framesInPlay >= kLeadFrames;
    }

    /// Back on the menu, then "Yes" once the quit screen shows it, with the first finger.
    void AskToQuit(InputSystem& input) {
        if (floodFrame == kBackAtFloodFrame) {
            input.InjectKeyDown(Key::Back);
            backAtFlood = floodFrame;
            return;
        }
        if (yesDown) {
            input.InjectTouchUp();
            yesDown = false;
            return;
        }
        const GameObject* screen =
            GameManager::instance != nullptr ? GameManager::instance->lastScreen : nullptr;
        if (backAtFlood < 0 || screen == nullptr || screen->name != ScreenNames::kQuitScreen) return;
        if (const std::optional<Vec2> yes = ScreenLookup::FindClickableButton(ButtonNames::kQuitYes)) {
            input.InjectTouchDown(*yes);
            yesDown = true;
        }
    }

    Engine& engine;
    bool quit;
    double lastUs = 0.0;
    int framesSeen = 0;
    int framesInPlay = 0;
    bool yesDown = false;
};

struct Outcome {
    double maxMs = 0.0;
    double medianMs = 0.0;
    int injected = 0;
    int quitAtFlood = -1;
    int backAtFlood = -1;
    int status = -1;
};

Outcome Run(bool quitFromMenu, const std::string& script) {
    const fs::path dir = fs::temp_directory_path() / ("corvella-flood-" + std::to_string(::getpid()) +
                                                      (quitFromMenu ? "-menu" : "-play"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    RunOptions options;
    options.headless = true;
    options.seed = 1;
    options.scriptPath = (dir / "script.txt").string();
    options.dataDir = (dir / "data").string();
    Flood* flood = nullptr;
    Outcome out;
    {
        Application app(options, [&](Engine& engine) {
            RegisterGameContent(engine);
            flood = &engine.AddSystem(std::make_unique<Flood>(engine, quitFromMenu));
        });
        out.status = app.Run();
        if (flood != nullptr) {
            out.maxMs = flood->frameMs.empty()
                            ? 0.0
                            : *std::max_element(flood->frameMs.begin(), flood->frameMs.end());
            out.medianMs = bench::Median(flood->frameMs);
            out.injected = flood->injected;
            out.quitAtFlood = flood->quitAtFlood;
            out.backAtFlood = flood->backAtFlood;
        }
    }
    fs::remove_all(dir);
    return out;
}
}  // namespace

int main() {
    const Outcome play = Run(false,
                             "store Tut 1\n"
                             "until screen name=MenuScreen\n"
                             "click OnPlayButtonClicked\n"
                             "until level level=1\n"
                             "wait 5\n"
                             "quit\n");
    // The menu run ends at the quit asked for during the flood; the script's end comes later.
    const Outcome menu = Run(true,
                             "until screen name=MenuScreen\n"
                             "wait 10\n");
    const bool honoured = menu.quitAtFlood >= 0 && menu.quitAtFlood <= kFloodFrames;
    std::printf("play: flood_events=%d median_frame_ms=%.2f max_frame_ms=%.2f status=%d\n", play.injected,
                play.medianMs, play.maxMs, play.status);
    std::printf(
        "menu: flood_events=%d median_frame_ms=%.2f max_frame_ms=%.2f back_at_frame=%d quit_at_frame=%d "
        "status=%d\n",
        menu.injected, menu.medianMs, menu.maxMs, menu.backAtFlood, menu.quitAtFlood, menu.status);
    std::printf(
        "flood_events=%d max_frame_ms_play=%.2f max_frame_ms_menu=%.2f quit_honoured=%s quit_frames=%d\n",
        play.injected, play.maxMs, menu.maxMs, honoured ? "yes" : "no",
        honoured ? menu.quitAtFlood - menu.backAtFlood : -1);
    return honoured && play.status == 0 && menu.status == 0 ? 0 : 1;
}
