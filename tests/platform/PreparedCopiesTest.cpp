/*
 * Checks that a template copy built ahead with Prepare cannot be told from one built on demand by
 * Instantiate. Play runs the same script in both modes and writes everything observable into a
 * list of strings: hooks, activity, positions, drawing order and a count of bodies. The test then
 * requires the two lists to be equal, and looks for a few entries that prove the script really did
 * something. A separate test covers copying, overwriting and clearing a MaterialPropertyBlock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Material.h"
#include "platform/render/SpriteRenderer.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

// Records the hooks that run once or on a change of activity. It has no Update, so the 54 frames
// of a play do not flood the log.
struct Hooks final : Component {
    std::vector<std::string>* log;
    std::string id;
    Hooks(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void Awake() override { log->push_back(id + ":awake"); }
    void OnEnable() override { log->push_back(id + ":enable"); }
    void Start() override { log->push_back(id + ":start"); }
    void OnDisable() override { log->push_back(id + ":disable"); }
    void OnDestroy() override { log->push_back(id + ":destroy"); }
};

// Makes a plain object with a sprite, which serves as a marker: its place in the drawing order
// shows when a template copy counts as created.
GameObject& WithSprite(Scene& scene, const char* name) {
    GameObject& o = scene.CreateObject(name);
    o.AddComponent<SpriteRenderer>();
    return o;
}

// Turns an object into one comparable string, such as "Before+@0.00000,0.00000", where + means
// active in the hierarchy and - inactive. Five decimals hide differences smaller than that.
std::string Describe(const GameObject& o) {
    std::string s = o.name + (o.ActiveInHierarchy() ? "+" : "-");
    char at[64];
    std::snprintf(at, sizeof at, "@%.5f,%.5f", static_cast<double>(o.Position().x),
                  static_cast<double>(o.Position().y));
    return s + at;
}

std::string DrawingOrder(const Scene& scene) {
    std::vector<SpriteRenderer*> sprites = scene.FindComponents<SpriteRenderer>();
    // Sorting by creation order makes the result independent of the order in which FindComponents
    // returns the sprites.
    std::sort(sprites.begin(), sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->CreationOrder() < b->CreationOrder();
    });
    std::string order = "order:";
    for (const SpriteRenderer* s : sprites) order += " " + s->gameObject->name;
    return order;
}

/// A play of a template copied twice, the first copy destroyed in between, with its copies
/// built ahead or not, written down: the hooks in order, the scene's objects in order with
/// their activity and position, and every sprite in drawing order.
std::vector<std::string> Play(bool prepared, bool parentActive, int* preparedLeft) {
    // Declared outside the block so that the engine is torn down before the return. The hooks of
    // that teardown therefore belong to the compared result too.
    std::vector<std::string> log;
    {
        Engine engine;
        Scene& scene = engine.CurrentScene();
        const Template thing{"Thing", [&log](GameObject& root) {
                                 root.AddComponent<Hooks>(&log, "root");
                                 root.AddComponent<SpriteRenderer>();
                                 BodyDef body;
                                 body.type = BodyType::Dynamic;
                                 body.mass = 1.0f;
                                 root.AddComponent<Rigidbody2D>(body);
                                 root.AddComponent<CircleCollider2D>(0.2f, ColliderDef{});
                                 GameObject& part = root.GetScene().CreateObject("Part", &root);
                                 part.SetLocalPosition({0.5f, 0.0f, 0.0f});
                                 part.AddComponent<Hooks>(&log, "part");
                                 part.AddComponent<SpriteRenderer>();
                                 GameObject& hidden = root.GetScene().CreateObject("Hidden", &root);
                                 hidden.AddComponent<Hooks>(&log, "hidden");
                                 // Switched off only after its component was added. On an object
                                 // made directly in the scene the component would already have
                                 // been enabled; in a copy the hooks wait for the whole tree, so
                                 // "hidden:enable" must not appear.
                                 hidden.SetActive(false);
                             }};
        GameObject& parent = scene.CreateObject("Parent");
        parent.SetLocalPosition({1.0f, 2.0f, 0.0f});
        parent.SetActive(parentActive);
        WithSprite(scene, "Before");
        if (prepared) {
            scene.Prepare(thing, 2);
            EXPECT_EQ(scene.Prepared(thing), 2);
            EXPECT_EQ(scene.Find("Thing"), nullptr) << "a copy built ahead is not in the scene";
            EXPECT_EQ(scene.FindComponents<Hooks>().size(), 0u);
            EXPECT_TRUE(log.empty()) << "nothing of a copy built ahead wakes";
        }
        // Created after Prepare but before Instantiate. A prepared copy that kept the creation
        // order from its early build would sort before this sprite, while a fresh one sorts after
        // it.
        WithSprite(scene, "Between");
        GameObject& first = scene.Instantiate(thing, &parent);
        WithSprite(scene, "After");
        for (int i = 0; i < 3; ++i) engine.Frame(kFrame);
        // Changes nothing if the parent is active already. Otherwise the copy wakes up here, after
        // three frames under an inactive parent.
        parent.SetActive(true);
        for (int i = 0; i < 20; ++i) engine.Frame(kFrame);
        for (const auto& o : scene.Objects()) log.push_back(Describe(*o));
        log.push_back(DrawingOrder(scene));
        scene.Destroy(first);
        engine.Frame(kFrame);
        // Uses the second prepared copy, this time without a parent and after the first has been
        // destroyed, so nothing of the first may show in it.
        GameObject& second = scene.Instantiate(thing, nullptr);
        second.SetPosition({-1.0f, 0.0f, 0.0f});
        for (int i = 0; i < 30; ++i) engine.Frame(kFrame);
        for (const auto& o : scene.Objects()) log.push_back(Describe(*o));
        log.push_back(DrawingOrder(scene));
        // Adds the physics side to the comparison: a copy that failed to join the simulation, or
        // left a body behind when destroyed, would change this number.
        log.push_back("bodies:" + std::to_string(scene.GetSystem<PhysicsWorld>().SimulatedBodyCount()));
        *preparedLeft = scene.Prepared(thing);
    }
    return log;
}
}  // namespace

TEST(PreparedCopies, ATakenCopyIsWhatAFreshBuildWouldHaveMade) {
    for (const bool parentActive : {true, false}) {
        SCOPED_TRACE(parentActive ? "under an active parent" : "under an inactive parent");
        // Play overwrites this; starting at -1 makes sure a 0 really came from the scene.
        int left = -1;
        const std::vector<std::string> fresh = Play(false, parentActive, &left);
        EXPECT_EQ(left, 0);
        const std::vector<std::string> taken = Play(true, parentActive, &left);
        EXPECT_EQ(left, 0) << "both copies came from those built ahead";
        EXPECT_EQ(taken, fresh);
        // The play did what it says: the copy woke, fell and was drawn after "Between".
        EXPECT_NE(std::find(fresh.begin(), fresh.end(), "part:start"), fresh.end());
        // The copy was made between the two markers, so its sprites sit between them. Parent and
        // Hidden have no sprite and are not listed.
        EXPECT_NE(std::find(fresh.begin(), fresh.end(), "order: Before Between Thing Part After"),
                  fresh.end());
        // The second copy was made last, so its sprites now follow "After".
        EXPECT_NE(std::find(fresh.begin(), fresh.end(), "order: Before Between After Thing Part"),
                  fresh.end());
        EXPECT_EQ(std::find(fresh.begin(), fresh.end(), "hidden:enable"), fresh.end());
    }
}

TEST(PreparedCopies, ABlockOfPropertiesKeepsEveryValueBeyondTheFirstFew) {
    MaterialPropertyBlock block;
    EXPECT_TRUE(block.IsEmpty());
    // Seven values, so that some lie past the first few. The overwrites below then hit one early
    // entry and one late one, and must replace the values, not add second ones under the same
    // name.
    for (int i = 0; i < 7; ++i) block.SetFloat("f" + std::to_string(i), static_cast<float>(i));
    block.SetFloat("f2", 20.0f);
    block.SetFloat("f6", 60.0f);
    block.SetColor(Materials::kOutlineColor, Color{0.1f, 0.2f, 0.3f, 1.0f});
    MaterialPropertyBlock copy;
    // Assignment has to replace the whole content; a merge would leave this value behind.
    copy.SetFloat("stale", 1.0f);
    copy = block;
    // The source is read along with the copy, to show that copying did not disturb it.
    for (const MaterialPropertyBlock* b : {&block, &copy}) {
        EXPECT_FALSE(b->HasFloat("stale"));
        EXPECT_EQ(b->GetFloat("f0"), 0.0f);
        EXPECT_EQ(b->GetFloat("f2"), 20.0f);
        EXPECT_EQ(b->GetFloat("f5"), 5.0f);
        EXPECT_EQ(b->GetFloat("f6"), 60.0f);
        // This name was never set, so the caller's default comes back.
        EXPECT_EQ(b->GetFloat("f7", -1.0f), -1.0f);
        EXPECT_FALSE(b->HasColor(Materials::kOutlineSize));
        EXPECT_EQ(b->GetColor(Materials::kOutlineColor).g, 0.2f);
    }
    copy.Clear();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.HasFloat("f5"));
    // Clearing the copy must leave the source alone, which would fail if the two shared their
    // storage.
    EXPECT_TRUE(block.HasFloat("f5"));
}
