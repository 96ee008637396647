#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/physics/Physics2D.h"
#include "playfield/GamePlayController.h"
#include "playfield/LevelPlayController.h"

/// Keeps the trace events of the given names as text lines: `hit dmg=2 by="Ball"`.
class TraceRecorder final : public TraceSink {
public:
    std::vector<std::string> lines;

    TraceRecorder(std::initializer_list<std::string> kept) : names(kept) { Trace::AddSink(this); }
    ~TraceRecorder() override { Trace::RemoveSink(this); }

    void OnTraceEvent(const TraceEvent& e) override {
        bool keep = false;
        for (const std::string& n : names) keep = keep || n == e.Name();
        if (!keep) return;
        std::string line = e.Name();
        for (const auto& [key, value] : e.Fields()) line += " " + key + "=" + value;
        lines.push_back(line);
    }

private:
    std::vector<std::string> names;
};

/// A small hand-made play field for the ball, box, brick, bullet, floor and wind tests: an
/// engine and its scene without gravity, a level controller that only holds the level's
/// numbers and lists, a game-state controller that only holds the game-over flag, and the
/// sound player (silent, but every request shows in the trace as `sfx`). Both
/// controllers have their event handlers switched off, so a completed box or a lost ball
/// does not run the real level flow.
class FieldScene {
public:
    static constexpr double kFrame = 1.0 / 60;

    Engine engine;
    Scene& scene = engine.CurrentScene();
    LevelPlayController* flow = nullptr;
    GamePlayController* state = nullptr;

    explicit FieldScene(int level = 1, int target = 10) {
        flow = scene.CreateObject("LevelPlayController").AddComponent<LevelPlayController>();
        flow->SetEnabled(false);
        flow->level = level;
        flow->levelTarget = target;
        state = scene.CreateObject("GamePlayController").AddComponent<GamePlayController>();
        state->SetEnabled(false);
        scene.CreateObject("SoundManager").AddComponent<SoundManager>();
        scene.GetSystem<PhysicsWorld>().SetGravity(Vec2{0.0f, 0.0f});
    }

    /// A static box collider: a wall, the box, a brick, the paddle seen by the ball.
    GameObject& Block(const std::string& name, const std::string& tag, Vec2 size, Vec3 position,
                      GameObject* parent = nullptr, ColliderDef def = {}) {
        GameObject& o = scene.CreateObject(name, parent);
        o.tag = tag;
        o.SetPosition(position);
        o.AddComponent<BoxCollider2D>(size, def);
        return o;
    }

    /// A dynamic circle that bounces fully and feels no gravity unless `gravityScale` says so.
    GameObject& Body(const std::string& name, const std::string& tag, Vec3 position, float radius = 0.15f,
                     float gravityScale = 0.0f, float bounciness = 1.0f) {
        GameObject& o = scene.CreateObject(name);
        o.tag = tag;
        o.SetPosition(position);
        BodyDef body;
        body.gravityScale = gravityScale;
        body.continuous = true;
        o.AddComponent<Rigidbody2D>(body);
        ColliderDef collider;
        collider.bounciness = bounciness;
        collider.friction = 0.0f;
        o.AddComponent<CircleCollider2D>(radius, collider);
        return o;
    }

    /// What the engine hands to `other`'s contact handler when it touches `touched`.
    static Collision2D ContactWith(GameObject& touched) {
        Collision2D c;
        c.gameObject = &touched;
        c.collider = touched.GetComponent<Collider2D>();
        c.rigidbody = touched.GetComponent<Rigidbody2D>();
        c.point = touched.Position().XY();
        return c;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kFrame);
    }
    void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
};
