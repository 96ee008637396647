#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/anim/AnimationCurve.h"

/// One state of an animator: curves over its time that drive the object it sits on.
struct AnimatorState {
    std::string name;
    /// Seconds; a looping state starts again after this, a state that does not loop holds its
    /// last values. 0: the length of its longest curve.
    float duration = 0.0f;
    bool loop = false;
    /// Multiplies the object's local x and y scale as it was when the animator first drove it.
    AnimationCurve<float> scale;
    /// The colour of the object's image, label, sprite or world text.
    AnimationCurve<Color> color;
    /// The alpha of the object's canvas group when it has one, else of that colour.
    AnimationCurve<float> alpha;
    /// Added to the object's local y as it was when the animator first drove it.
    AnimationCurve<float> offsetY;
    /// An operation sent to the object's components (`GameObject::SendMessage`) once the
    /// state, if it does not loop, has played to its end; empty: none. Sent again only after
    /// the state is entered anew.
    std::string endMessage;
};

/// A move from one state to another. With a parameter it is taken while the flag has
/// `value`; without one it is taken when `from` has played to its end (states that do not
/// loop). An empty `from` means any state.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string parameter;
    bool value = true;
};

/// A small state machine of animation states and flag parameters. The first state added is
/// the default, entered each time the component is enabled; flags keep their values. Each
/// frame it takes the first transition whose condition holds (a transition into the current
/// state only when its flag was set to true since the last frame, which restarts it), then
/// advances the state's time and applies its curves.
class Animator final : public Component {
public:
    /// Advance by real time, so it also runs at time scale 0.
    bool unscaledTime = false;

    Animator& AddState(AnimatorState state);
    Animator& AddBool(std::string name, bool initial = false);
    Animator& AddTransition(AnimatorTransition transition);

    /// Switches to the state now, from its start; an unknown name changes nothing.
    void Play(std::string_view stateName);
    /// Sets a flag; an unknown name adds it.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// The current state's name (empty with no states).
    const std::string& CurrentState() const;
    /// Seconds since the current state began.
    float StateTime() const { return time; }
    bool HasState(std::string_view name) const { return Find(name) >= 0; }

    void OnEnable() override;
    void Update() override;

private:
    struct Flag {
        std::string name;
        bool value = false;
        bool rose = false;  // set to true since the last frame
    };

    int Find(std::string_view name) const;
    Flag* FindFlag(std::string_view name);
    const Flag* FindFlag(std::string_view name) const;
    float Duration(const AnimatorState& s) const;
    void Enter(int index);
    void Apply();

    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<Flag> flags;
    int current = -1;
    float time = 0.0f;
    bool endSent = false;  // the current state's end message has gone
    bool restCaptured = false;
    Vec3 restScale{1.0f, 1.0f, 1.0f};
    float restY = 0.0f;
};
