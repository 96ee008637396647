#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "content/GameContent.h"
#include "core/StoredKeys.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/automation/ServiceControls.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"
#include "screens/GameManager.h"

namespace screens {

inline constexpr double kFrame = 1.0 / 60.0;
/// Long enough for any opening to settle and any removal to end.
inline constexpr double kSettle = 0.6;

/// Keeps the traced events of a test.
class EventLog final : public TraceSink {
public:
    EventLog() { Trace::AddSink(this); }
    ~EventLog() override { Trace::RemoveSink(this); }
    void OnTraceEvent(const TraceEvent& e) override { events.push_back(e); }

    /// The `name` fields of the events `ev`, in order.
    std::vector<std::string> Names(std::string_view ev) const {
        std::vector<std::string> out;
        for (const TraceEvent& e : events) {
            if (e.Name() != ev) continue;
            const std::string* v = e.Find("name");
            out.push_back(v != nullptr ? Unquote(*v) : std::string());
        }
        return out;
    }
    /// A text field's value without the quotes the trace writes around it.
    static std::string Unquote(const std::string& json) {
        return json.size() >= 2 && json.front() == '"' ? json.substr(1, json.size() - 2) : json;
    }
    bool Has(std::string_view ev) const {
        for (const TraceEvent& e : events) {
            if (e.Name() == ev) return true;
        }
        return false;
    }
    void Clear() { events.clear(); }

    std::vector<TraceEvent> events;
};

/// The real game scene, headless, driven through the ordinary input path: clicks press and
/// release over a button's centre, the back key goes down for one frame. The floor is taken
/// out, so no ball leaves play unless a test makes it (`LoseLevel`).
class ScreenScene : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceControls::ResetSettings();
        engine.SetStore(&store);
        input = &InputSystem::Of(engine);
        RegisterGameContent(engine);
        ASSERT_TRUE(engine.LoadScene("Game"));
        GameObject* floor = engine.CurrentScene().Find("Floor");
        ASSERT_NE(floor, nullptr);
        floor->SetActive(false);
        Run(kSettle);
        screens = GameManager::instance;
        ASSERT_NE(screens, nullptr);
    }
    void TearDown() override { ServiceControls::ResetSettings(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
    /// Runs frames until `done()` holds, at most `seconds`; false when it never did.
    template <class Done>
    bool RunUntil(Done done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5); ++i) {
            if (done()) return true;
            engine.Frame(kFrame);
        }
        return done();
    }

    /// Clicks the uncovered button named `name` as a finger would; false when there is none.
    [[nodiscard]] bool Click(std::string_view name) {
        Vec2 centre;
        if (EventSystem::Current().FindClickableButton(name, centre) == nullptr) return false;
        input->InjectTouchDown(centre);
        engine.Frame(kFrame);
        input->InjectTouchUp();
        engine.Frame(kFrame);
        return true;
    }
    void Back() {
        input->InjectKeyDown(Key::Back);
        Frames(2);
    }

    std::string Current() const {
        return screens->lastScreen != nullptr ? screens->lastScreen->name : "(none)";
    }
    bool Shown(std::string_view name) const {
        GameObject* s = screens->GetUIScreen(name);
        return s != nullptr && s->ActiveInHierarchy();
    }

    /// Every ball and power-up of the level leaves play, as if through the floor.
    void LoseLevel() {
        LevelPlayController* level = LevelPlayController::instance;
        ASSERT_NE(level, nullptr);
        const std::vector<GameObject*> gone = level->levelBalls;
        const std::vector<GameObject*> powers = level->curLevelPowerUps;
        for (GameObject* o : gone) {
            o->SetActive(false);
            level->RemoveBallFromLevelBallsAndPowerUps(o);
        }
        for (GameObject* o : powers) {
            o->SetActive(false);
            level->RemoveBallFromLevelBallsAndPowerUps(o);
        }
    }

    KeyValueStore store;
    Engine engine;
    EventLog log;
    InputSystem* input = nullptr;
    GameManager* screens = nullptr;
};

}  // namespace screens
