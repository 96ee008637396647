#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Engine.h"
#include "platform/Trace.h"
#include "platform/automation/ServiceControls.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/EventSystem.h"

namespace service_test {
/// A fresh folder under /tmp, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/corvella-services-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path path;
};

/// Collects the trace events of one name while it lives.
class TraceLog final : public TraceSink {
public:
    explicit TraceLog(std::string eventName) : name(std::move(eventName)) { Trace::AddSink(this); }
    ~TraceLog() override { Trace::RemoveSink(this); }

    void OnTraceEvent(const TraceEvent& event) override {
        if (event.Name() == name) events.push_back(event);
    }
    /// The JSON text of a field of the i-th event, or "" when it has none.
    std::string Field(std::size_t i, std::string_view key) const {
        const std::string* text = i < events.size() ? events[i].Find(key) : nullptr;
        return text != nullptr ? *text : std::string();
    }

    std::string name;
    std::vector<TraceEvent> events;
};

/// Presses and releases the first finger over the active button whose object is named `name`,
/// as a player's click does: down in one frame, up in the next.
inline void Click(Engine& engine, InputSystem& input, const char* name) {
    Vec2 centre;
    ASSERT_NE(EventSystem::Current().FindClickableButton(name, centre), nullptr) << "no button " << name;
    input.InjectTouchDown(centre);
    engine.Frame(1.0 / 60);
    input.InjectTouchUp();
    engine.Frame(1.0 / 60);
}

/// Forgets what a test told the service stand-ins, before and after the test.
class ControlsReset {
public:
    ControlsReset() { ServiceControls::ResetSettings(); }
    ~ControlsReset() { ServiceControls::ResetSettings(); }
    ControlsReset(const ControlsReset&) = delete;
    ControlsReset& operator=(const ControlsReset&) = delete;
};
}  // namespace service_test
