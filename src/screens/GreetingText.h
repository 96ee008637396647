#pragma once

#include "platform/Component.h"

/// Sits on the level flow's greeting label. The label's own animation calls `Deactivate`
/// when it has played (content binds it), so a greeting hides itself again. Traces
/// `greeting` each time the label is shown or hidden.
class GreetingText final : public Component {
public:
    static constexpr const char* kDeactivate = "Deactivate";

    GreetingText();
    /// Deactivates its own object.
    void Deactivate();

    void OnEnable() override;
    void OnDisable() override;

private:
    void TraceShown(bool on) const;
};
