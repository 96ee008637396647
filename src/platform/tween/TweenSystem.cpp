/*
 * Steps the tweens of one scene and drops them when they finish, are replaced or lose their
 * target. Add, Stop and Forget only mark entries dead; PreUpdate erases them after its loop,
 * because callbacks run inside that loop and may call any of these. Targets are plain pointers, so
 * each tweened object gets an anchor component at the end of the frame, whose destruction calls
 * Forget.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {
/// Sits on every tweened object so that its tweens end when it is destroyed.
class TweenAnchor final : public Component {
public:
    void OnDestroy() override {
        if (auto* tweens = gameObject->GetScene().FindSystem<TweenSystem>()) tweens->Forget(*gameObject);
    }
};
}  // namespace

TweenSystem::TweenSystem(Scene& /*scene*/) {}

// Two moves count as the same property even if one is local and the other in world space, as both
// write the object's x. Value tweens must also share the operation name, so different operations
// can run side by side on one target.
bool TweenSystem::SameProperty(const Request& a, const Request& b) {
    if (a.target != b.target) return false;
    const auto family = [](TweenKind k) {
        switch (k) {
            case TweenKind::ScaleFrom:
            case TweenKind::ScaleTo:
                return 0;
            case TweenKind::MoveFrom:
            case TweenKind::MoveTo:
                return 1;
            case TweenKind::Value:
                return 2;
        }
        return 3;
    };
    if (family(a.kind) != family(b.kind)) return false;
    return a.kind != TweenKind::Value || a.onUpdate == b.onUpdate;
}

// Replaced tweens are marked before the new one is appended, so it cannot mark itself.
TweenId TweenSystem::Add(Request request) {
    for (Running& r : running) {
        if (!r.dead && SameProperty(r.request, request)) r.dead = true;
    }
    // The target is read here, before the request is moved away below. Each waiting target is
    // listed once, however many tweens it gets.
    if (std::find(needAnchor.begin(), needAnchor.end(), request.target) == needAnchor.end()) {
        needAnchor.push_back(request.target);
    }
    Running r;
    r.id = nextId++;
    r.request = std::move(request);
    running.push_back(std::move(r));
    return running.back().id;
}

bool TweenSystem::IsRunning(TweenId id) const {
    return std::any_of(running.begin(), running.end(),
                       [id](const Running& r) { return r.id == id && !r.dead; });
}

void TweenSystem::Stop(TweenId id) {
    for (Running& r : running) {
        if (r.id == id) r.dead = true;
    }
}

void TweenSystem::StopAll(const GameObject& target) {
    Forget(target);
}

// Also takes the target off the waiting list, so that EndFrame does not touch an object that is
// gone. After StopAll, the next Add lists it again.
void TweenSystem::Forget(const GameObject& target) {
    for (Running& r : running) {
        if (r.request.target == &target) r.dead = true;
    }
    needAnchor.erase(std::remove(needAnchor.begin(), needAnchor.end(), &target), needAnchor.end());
}

int TweenSystem::Count(const GameObject& target) const {
    return static_cast<int>(std::count_if(running.begin(), running.end(), [&](const Running& r) {
        return !r.dead && r.request.target == &target;
    }));
}

float TweenSystem::X(const GameObject& target, bool isLocal) {
    return isLocal ? target.LocalPosition().x : target.Position().x;
}

void TweenSystem::SetX(GameObject& target, float x, bool isLocal) {
    // The whole position is read and written back in one space, which keeps the other two
    // coordinates.
    Vec3 p = isLocal ? target.LocalPosition() : target.Position();
    p.x = x;
    if (isLocal) {
        target.SetLocalPosition(p);
    } else {
        target.SetPosition(p);
    }
}

void TweenSystem::Apply(Running& r, bool last) {
    const Request& s = r.request;
    // A time of 0 would divide by zero, so it counts as finished. With time 0.5 and elapsed 0.1, t
    // is 0.2; a linear scale from 2 to 1 then stands at 1.8.
    const float t = s.options.time > 0.0f ? std::min(r.elapsed / s.options.time, 1.0f) : 1.0f;
    const float f = last ? 1.0f : Easing::Evaluate(s.options.ease, t);
    GameObject& target = *s.target;
    switch (s.kind) {
        case TweenKind::ScaleFrom:
        case TweenKind::ScaleTo:
            // The last step assigns the end value itself, because the interpolation could miss it
            // by a rounding error.
            target.SetLocalScale(last ? s.toScale : s.fromScale + (s.toScale - s.fromScale) * f);
            break;
        case TweenKind::MoveFrom:
        case TweenKind::MoveTo:
            SetX(target, last ? s.to : s.from + (s.to - s.from) * f, s.options.isLocal);
            break;
        case TweenKind::Value:
            target.SendValue(s.onUpdate, last ? s.to : s.from + (s.to - s.from) * f);
            break;
    }
}

void TweenSystem::PreUpdate() {
    // Tweens made by the callbacks below are appended; they take their first step next frame.
    const std::size_t count = running.size();
    // Elements are reached by index because a callback may append and reallocate the vector.
    // Nothing is erased before the loop ends, so indexes below count stay valid.
    for (std::size_t i = 0; i < count; ++i) {
        // An inactive target skips the step before time is added, so its tween resumes where it
        // stopped.
        if (running[i].dead || !running[i].request.target->ActiveInHierarchy()) continue;
        const bool realTime = running[i].request.options.ignoreTimeScale;
        running[i].elapsed += realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        const bool last = running[i].elapsed >= running[i].request.options.time;
        Apply(running[i], last);
        // The value operation called by the last step may have stopped or replaced this very
        // tween; its completion is then not called.
        if (!last || running[i].dead) continue;
        // Marked dead before the callback, so that IsRunning is already false inside it. The
        // function is moved to a local because a tween started by the callback may relocate the
        // element that held it.
        running[i].dead = true;
        std::function<void()> done = std::move(running[i].request.options.onComplete);
        if (done) done();
    }
    running.erase(std::remove_if(running.begin(), running.end(), [](const Running& r) { return r.dead; }),
                  running.end());
}

void TweenSystem::EndFrame() {
    // Destruction happens after this hook; an anchor tells us when a tweened object goes.
    std::vector<GameObject*> targets;
    // Taking the list out first keeps the loop stable: Forget edits needAnchor, which is no longer
    // the list being walked.
    targets.swap(needAnchor);
    for (GameObject* target : targets) {
        // Destroyed in the frame it was tweened, before it had an anchor, so its tweens are
        // dropped here.
        if (target->IsDestroyed()) {
            Forget(*target);
            continue;
        }
        if (target->GetComponent<TweenAnchor>() == nullptr) target->AddComponent<TweenAnchor>();
    }
}
