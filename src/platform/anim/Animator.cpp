/*
 * Runs a small state machine over animation states and writes the current state's curves onto the
 * game object. Each update first tests the transitions in the order they were added, and either
 * enters a new state or advances the time of the current one and applies its curves. Entering a
 * state always goes through one method that rewinds the time and applies the first values at once.
 * Flags link game code to the transitions.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"

namespace {
// Gives CurrentState, which returns a reference, something long-lived to refer to while no state
// is current.
const std::string kNoState;
}

Animator& Animator::AddState(AnimatorState state) {
    states.push_back(std::move(state));
    // If the component was enabled before it had any states, OnEnable entered nothing, so the
    // first state added starts here. Later additions find a current state and do not restart it.
    if (current < 0 && IsActiveAndEnabled()) Enter(0);
    return *this;
}

Animator& Animator::AddBool(std::string name, bool initial) {
    if (Flag* f = FindFlag(name)) {
        // Resetting a known flag does not mark it as risen, so this cannot restart the current
        // state.
        f->value = initial;
    } else {
        flags.push_back({std::move(name), initial, false});
    }
    return *this;
}

Animator& Animator::AddTransition(AnimatorTransition transition) {
    transitions.push_back(std::move(transition));
    return *this;
}

int Animator::Find(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

Animator::Flag* Animator::FindFlag(std::string_view name) {
    for (Flag& f : flags) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const Animator::Flag* Animator::FindFlag(std::string_view name) const {
    for (const Flag& f : flags) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// An explicit duration wins; otherwise the longest curve decides, so lengths of 0.2, 0.5, 0 and 0
// give 0.5.
float Animator::Duration(const AnimatorState& s) const {
    if (s.duration > 0.0f) return s.duration;
    return std::max({s.scale.Length(), s.color.Length(), s.alpha.Length(), s.offsetY.Length()});
}

void Animator::Play(std::string_view stateName) {
    const int i = Find(stateName);
    if (i >= 0) Enter(i);
}

void Animator::SetBool(std::string_view name, bool value) {
    Flag* f = FindFlag(name);
    if (f == nullptr) {
        // A new flag starts false, so setting an unknown name to true counts as a rise below.
        flags.push_back({std::string(name), false, false});
        f = &flags.back();
    }
    if (value && !f->value) f->rose = true;
    f->value = value;
}

bool Animator::GetBool(std::string_view name) const {
    const Flag* f = FindFlag(name);
    return f != nullptr && f->value;
}

const std::string& Animator::CurrentState() const {
    return current >= 0 ? states[static_cast<std::size_t>(current)].name : kNoState;
}

void Animator::Enter(int index) {
    current = index;
    time = 0.0f;
    endSent = false;
    Apply();
}

void Animator::OnEnable() {
    if (!states.empty()) Enter(0);
}

void Animator::Update() {
    if (current < 0) return;
    const AnimatorState& now = states[static_cast<std::size_t>(current)];
    // Judged on the time reached by the previous update, so the last values are applied before an
    // end-of-state transition leaves them.
    const bool finished = !now.loop && time >= Duration(now);
    int next = -1;
    for (const AnimatorTransition& t : transitions) {
        if (!t.from.empty() && t.from != now.name) continue;
        const int target = Find(t.to);
        if (target < 0) continue;
        bool holds;
        if (t.parameter.empty()) {
            // Without a parameter the transition needs a named source state; an empty one never
            // holds here.
            holds = finished && !t.from.empty();
        } else {
            const Flag* f = FindFlag(t.parameter);
            const bool value = f != nullptr && f->value;
            // A flag that was never added reads as false. A transition into the current state
            // needs a fresh rise, or a flag left true would restart the state every frame.
            holds = value == t.value && (target != current || (t.value && f != nullptr && f->rose));
        }
        if (holds && (target != current || !t.parameter.empty())) {
            next = target;
            break;
        }
    }
    // Cleared only after all transitions were tested, and before either way out, so a rise counts
    // for one pass.
    for (Flag& f : flags) f.rose = false;
    if (next >= 0) {
        Enter(next);
        return;
    }
    time += unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const float length = Duration(now);
    // Keeps the overshoot so the loop stays in step: with length 0.5, a time of 0.6 becomes 0.1.
    // The length check avoids a remainder by zero.
    if (now.loop && length > 0.0f && time > length) time = std::fmod(time, length);
    Apply();
    if (!now.loop && !endSent && !now.endMessage.empty() && time >= length) {
        endSent = true;
        // Last: the receiver may deactivate the object or enter another state.
        gameObject->SendMessage(now.endMessage);
    }
}

void Animator::Apply() {
    if (current < 0) return;
    const AnimatorState& s = states[static_cast<std::size_t>(current)];
    GameObject& o = *gameObject;
    // Captured once, before the first write. Values are computed from this rest pose and not from
    // the last frame's result, so a rest scale of 2 with a factor of 1.5 stays at 3 instead of
    // growing.
    if (!restCaptured) {
        restScale = o.LocalScale();
        restY = o.LocalPosition().y;
        restCaptured = true;
    }
    if (!s.scale.Empty()) {
        const float k = s.scale.Evaluate(time);
        o.SetLocalScale({restScale.x * k, restScale.y * k, restScale.z});
    }
    if (!s.offsetY.Empty()) {
        // Starts from the present position so that x and z set elsewhere survive; only y is
        // replaced.
        Vec3 p = o.LocalPosition();
        p.y = restY + s.offsetY.Evaluate(time);
        o.SetLocalPosition(p);
    }
    if (s.color.Empty() && s.alpha.Empty()) return;
    Color* target = nullptr;
    if (auto* g = o.GetComponent<Graphic>())
        target = &g->color;
    else if (auto* r = o.GetComponent<SpriteRenderer>())
        target = &r->color;
    else if (auto* t = o.GetComponent<TextMesh>())
        target = &t->color;
    if (target && !s.color.Empty()) *target = s.color.Evaluate(time);
    // Comes after the colour because that write replaces the alpha too; without a canvas group,
    // the alpha curve has the last word.
    if (!s.alpha.Empty()) {
        const float a = s.alpha.Evaluate(time);
        if (auto* group = o.GetComponent<CanvasGroup>())
            group->alpha = a;
        else if (target)
            target->a = a;
    }
}
