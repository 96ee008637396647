#pragma once

#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/physics/Physics2D.h"

// Small hand-made scenes for the physics tests: an engine, its scene and world, helpers that
// make balls, boxes and trigger areas, and a component that writes down every report.
namespace physics_test {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kBallRadius = 0.15f;

enum class Got { Enter, Stay, Exit, TriggerEnter, TriggerExit };

struct Report {
    Got kind;
    std::string other;
    Vec2 ownVelocity;  // the receiver's body velocity as the handler runs
    float dt;          // Time::deltaTime() as the handler runs
    long long step;    // the world's step count as the handler runs
    Vec2 point;
};

/// The reports one object received. Kept outside the object, so that it outlives it.
struct Log {
    std::vector<Report> reports;

    int Count(Got kind, const std::string& other = "") const {
        int n = 0;
        for (const Report& r : reports) n += (r.kind == kind && (other.empty() || r.other == other)) ? 1 : 0;
        return n;
    }
    const Report* First(Got kind) const {
        for (const Report& r : reports) {
            if (r.kind == kind) return &r;
        }
        return nullptr;
    }
};

/// Writes down every contact report its object receives.
struct ContactLog final : Component {
    Log* log;
    explicit ContactLog(Log& l) : log(&l) {}

    void OnCollisionEnter2D(const Collision2D& c) override { Add(Got::Enter, *c.gameObject, c.point); }
    void OnCollisionStay2D(const Collision2D& c) override { Add(Got::Stay, *c.gameObject, c.point); }
    void OnCollisionExit2D(const Collision2D& c) override { Add(Got::Exit, *c.gameObject, c.point); }
    void OnTriggerEnter2D(Collider2D& other) override { Add(Got::TriggerEnter, *other.gameObject, {}); }
    void OnTriggerExit2D(Collider2D& other) override { Add(Got::TriggerExit, *other.gameObject, {}); }

private:
    void Add(Got kind, const GameObject& other, Vec2 point) {
        auto* rb = gameObject->GetComponent<Rigidbody2D>();
        log->reports.push_back({kind, other.name, rb ? rb->Velocity() : Vec2{}, Time::deltaTime(),
                                gameObject->GetScene().GetSystem<PhysicsWorld>().StepCount(), point});
    }
};

struct PhysicsScene {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    PhysicsWorld& world = scene.GetSystem<PhysicsWorld>();

    /// A bouncy dynamic ball like the game's.
    GameObject& Ball(const std::string& name, Vec2 at, float bounciness = 0.9f, BodyDef def = {}) {
        GameObject& o = scene.CreateObject(name);
        o.SetPosition(at);
        o.AddComponent<Rigidbody2D>(def);
        o.AddComponent<CircleCollider2D>(kBallRadius, ColliderDef{.bounciness = bounciness});
        return o;
    }
    /// A box with no rigid body: static.
    GameObject& StaticBox(const std::string& name, Vec2 at, Vec2 size, bool trigger = false) {
        GameObject& o = scene.CreateObject(name);
        o.SetPosition(at);
        o.AddComponent<BoxCollider2D>(size, ColliderDef{.isTrigger = trigger});
        return o;
    }
    GameObject& KinematicBox(const std::string& name, Vec2 at, Vec2 size) {
        GameObject& o = scene.CreateObject(name);
        o.SetPosition(at);
        o.AddComponent<Rigidbody2D>(BodyDef{.type = BodyType::Kinematic});
        o.AddComponent<BoxCollider2D>(size);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    /// Runs frames until `done` holds, at most `limit`; false when it never did.
    template <class Done>
    bool FramesUntil(const Done& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine.Frame(kFrame);
        }
        return done();
    }
};

}  // namespace physics_test
