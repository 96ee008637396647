/*
 * Writes a snapshot of the game as one trace event. Write gathers the play state, the level's
 * controller, the engine's store and the physics system, and nests the compound parts as JSON text
 * built by JsonObject, StringArray and BallList. Parts that do not exist at the moment, such as
 * the paddle outside a level, come out as empty objects, empty lists or zeros, so a dump can be
 * taken on any screen.
 */
#include "app/DumpEvent.h"

#include <string>

#include "app/PlayState.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/KeyValueStore.h"
#include "platform/Scene.h"
#include "platform/Trace.h"
#include "platform/TraceEvents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "playfield/Ball.h"
#include "playfield/LevelPlayController.h"
#include "playfield/Paddle.h"

namespace {
/// Builds a JSON object field by field, with the trace's own quoting and numbers.
class JsonObject {
public:
    // Takes a value that is already JSON, so plain text must go through TraceEvent::Quote first.
    // The text starts as "{", so a length above 1 means a field is already there and a comma is
    // due.
    JsonObject& Add(std::string_view key, const std::string& json) {
        text += text.size() > 1 ? "," : "";
        text += TraceEvent::Quote(key) + ":" + json;
        return *this;
    }
    JsonObject& Add(std::string_view key, double value) { return Add(key, TraceEvent::Number(value)); }
    // Leaves the object itself unchanged; with no fields added the result is "{}".
    std::string Close() const { return text + "}"; }

private:
    std::string text = "{";
};

std::string StringArray(const std::vector<std::string>& items) {
    std::string s = "[";
    for (std::size_t i = 0; i < items.size(); ++i) s += (i ? "," : "") + TraceEvent::Quote(items[i]);
    return s + "]";
}

// Without a controller the list is "[]". A ball lacking a body reports zero velocity, and one
// lacking a Ball component reports dmg 0.
std::string BallList(const LevelPlayController* flow) {
    std::string s = "[";
    if (flow != nullptr) {
        // Tracks the first ball written rather than the first index, because null entries are
        // skipped: a list of null, A, B must give [A,B] with no leading comma.
        bool first = true;
        for (const GameObject* ball : flow->levelBalls) {
            if (ball == nullptr) continue;
            const Vec3 p = ball->Position();
            const Rigidbody2D* rb = ball->GetComponent<Rigidbody2D>();
            const Vec2 v = rb != nullptr ? rb->Velocity() : Vec2{};
            const Ball* b = ball->GetComponent<Ball>();
            JsonObject o;
            o.Add("x", p.x).Add("y", p.y).Add("vx", v.x).Add("vy", v.y);
            o.Add("dmg", b != nullptr ? b->dmg : 0).Add("scale", ball->LocalScale().x);
            o.Add("tag", TraceEvent::Quote(ball->tag));
            s += (first ? "" : ",") + o.Close();
            first = false;
        }
    }
    return s + "]";
}
}  // namespace

namespace DumpEvent {
std::string StoredValues(const KeyValueStore* store) {
    JsonObject stored;
    if (store != nullptr) {
        for (const auto& [key, value] : store->Values()) stored.Add(key, static_cast<double>(value));
    }
    return stored.Close();
}

void Write(const Engine& engine, bool balls) {
    // Leaves before any state is read, so a dump costs next to nothing while no trace is being
    // written.
    if (!Trace::Active()) return;
    const PlayState play = PlayState::Read();
    const LevelPlayController* flow = LevelPlayController::instance;
    Trace::Write(TraceEvents::kDump, [&](TraceEvent& e) {
        e.Field("screen", play.screen);
        e.RawField("screens", StringArray(play.screens));
        e.Field("level", play.level).Field("target", play.target);
        e.Field("balls", play.balls).Field("powerups", play.powerups);
        e.Field("isGameOver", play.isGameOver);
        e.Field("timeScale", engine.GetClock().TimeScale());
        JsonObject paddle;
        // Each link is tested before the next is followed; if one is null, the paddle field is
        // still written, as "{}".
        if (flow != nullptr && flow->paddle != nullptr && flow->paddle->gameObject != nullptr) {
            const GameObject& p = *flow->paddle->gameObject;
            paddle.Add("x", p.Position().x).Add("scaleX", p.LocalScale().x);
        }
        e.RawField("paddle", paddle.Close());
        e.Field("gun", play.gun);
        e.RawField("stored", StoredValues(engine.Store()));
        const PhysicsWorld* physics = engine.CurrentScene().FindSystem<PhysicsWorld>();
        // Adds the physics world's two non-finite counts into one number, so zero means neither
        // has anything to report. It is also zero when the scene has no physics system.
        e.Field("nonFinite",
                physics != nullptr ? physics->NonFiniteRefusals() + physics->NonFiniteBodies() : 0);
        if (balls) e.RawField("ballList", BallList(flow));
    });
}
}  // namespace DumpEvent
