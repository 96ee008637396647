#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/EngineSystem.h"
#include "platform/Math.h"
#include "platform/tween/Tween.h"

class GameObject;
class Scene;

/// The running tweens of one scene; advances them in PreUpdate. Reached through the functions
/// of `Tween`, which create it on first use.
class TweenSystem final : public EngineSystem {
public:
    /// One requested tween: the values at its start and end, resolved when it was made.
    struct Request {
        GameObject* target = nullptr;
        TweenKind kind = TweenKind::Value;
        Vec3 fromScale;
        Vec3 toScale;
        float from = 0.0f;  ///< x for moves, the number for values
        float to = 0.0f;
        std::string onUpdate;
        TweenOptions options;
    };

    explicit TweenSystem(Scene& scene);

    TweenId Add(Request request);
    bool IsRunning(TweenId id) const;
    void Stop(TweenId id);
    void StopAll(const GameObject& target);
    int Count(const GameObject& target) const;
    /// Drops the tweens of an object that is being destroyed.
    void Forget(const GameObject& target);

    /// The x a move works on: local (in the parent's space) or world; setting it keeps y and z.
    static float X(const GameObject& target, bool isLocal);
    static void SetX(GameObject& target, float x, bool isLocal);

    void PreUpdate() override;
    void EndFrame() override;

private:
    struct Running {
        TweenId id = 0;
        Request request;
        float elapsed = 0.0f;
        bool dead = false;
    };

    void Apply(Running& r, bool last);
    static bool SameProperty(const Request& a, const Request& b);

    std::vector<Running> running;
    std::vector<GameObject*> needAnchor;  // targets to watch for destruction, added in EndFrame
    TweenId nextId = 1;
};
