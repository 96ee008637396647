/*
 * Pins down when the engine calls component hooks and how activity, destruction, templates and
 * scene changes affect their order. Most tests attach Recorders that append "id:hook" to a shared
 * log, step the engine by hand with Frame, and compare the whole log, so a missing, repeated or
 * misplaced call fails as well. Hooks run either inside the call that causes them, such as
 * AddComponent or SetActive, or during a frame, and much of the checking is about which of the two
 * applies. The last test leaves hooks aside and checks position, rotation and scale through a
 * parent chain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"

namespace {
constexpr double kFrame = 1.0 / 60.0;

// Writes down each hook as it runs. It keeps only a pointer to the log, which therefore has to
// live until the engine has made its last call.
struct Recorder final : Component {
    std::vector<std::string>* log;
    std::string id;
    Recorder(std::vector<std::string>* l, std::string i) : log(l), id(std::move(i)) {}
    void Awake() override { log->push_back(id + ":awake"); }
    void OnEnable() override { log->push_back(id + ":enable"); }
    void Start() override { log->push_back(id + ":start"); }
    void Update() override { log->push_back(id + ":update"); }
    void OnDisable() override { log->push_back(id + ":disable"); }
    void OnDestroy() override { log->push_back(id + ":destroy"); }
};

// Publishes itself in a static pointer when it awakes. On destruction it clears the pointer only
// if it still names this component, so an older instance going away cannot wipe out a newer one.
struct Singleton final : Component {
    static Singleton* instance;
    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};
Singleton* Singleton::instance = nullptr;

// Activates another object from its Start, to check the new start is not run inside that call.
struct Activator final : Component {
    // Has to be set before the first frame, since Start uses it without a check. That leaves time
    // to fill it in after AddComponent returns.
    GameObject* target = nullptr;
    void Start() override { target->SetActive(true); }
};
// Moves its object under another parent when it is enabled, as a pooled effect that leaves its
// spawner does.
struct Leaver final : Component {
    // Read when the component is enabled. On an active object that happens inside AddComponent, so
    // the object must be inactive until this has been set.
    GameObject* newParent = nullptr;
    void OnEnable() override { gameObject->SetParent(newParent); }
};
}  // namespace

TEST(Lifecycle, CreatedThenEnabledAndFirstStartWaitsForTheFrame) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("o");
    o.AddComponent<Recorder>(&log, "r");
    // Both hooks have run by the time AddComponent returns, with no frame in between.
    EXPECT_EQ(log, (std::vector<std::string>{"r:awake", "r:enable"}));
    engine.Frame(kFrame);
    engine.Frame(kFrame);
    // Start and the first Update share a frame; the second frame adds only another Update.
    EXPECT_EQ(log, (std::vector<std::string>{"r:awake", "r:enable", "r:start", "r:update", "r:update"}));
}

TEST(Lifecycle, AComponentOnAnInactiveObjectAwakesButIsNotEnabledOrStarted) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    GameObject& parent = engine.CurrentScene().CreateObject("parent");
    // Switched off before the child gets its component, otherwise the component would be enabled
    // at once.
    parent.SetActive(false);
    GameObject& child = engine.CurrentScene().CreateObject("child", &parent);
    child.AddComponent<Recorder>(&log, "c");
    engine.Frame(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"c:awake"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    parent.SetActive(true);
    EXPECT_TRUE(child.ActiveInHierarchy());
    // SetActive on the parent reaches the child inside the call, without waiting for a frame.
    EXPECT_EQ(log.back(), "c:enable");
}

TEST(Lifecycle, APooledObjectIsReEnabledWithoutASecondStart) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    GameObject& o = engine.CurrentScene().CreateObject("ball");
    o.AddComponent<Recorder>(&log, "b");
    engine.Frame(kFrame);
    o.SetActive(false);
    engine.Frame(kFrame);  // no update while inactive
    o.SetActive(true);
    engine.Frame(kFrame);
    // Three frames give one start and two updates: the middle frame finds the object inactive, and
    // the third updates it without starting it again.
    EXPECT_EQ(log, (std::vector<std::string>{"b:awake", "b:enable", "b:start", "b:update", "b:disable",
                                             "b:enable", "b:update"}));
}

TEST(Lifecycle, ActivationEnablesParentsFirstAndDeactivationDisablesTheSubtree) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& root = scene.CreateObject("root");
    root.SetActive(false);
    GameObject& mid = scene.CreateObject("mid", &root);
    GameObject& leaf = scene.CreateObject("leaf", &mid);
    // Components are added in the order root, leaf, mid, so the expected order can come only from
    // the tree and not from the order of creation.
    root.AddComponent<Recorder>(&log, "root");
    leaf.AddComponent<Recorder>(&log, "leaf");
    mid.AddComponent<Recorder>(&log, "mid");
    log.clear();
    root.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"root:enable", "mid:enable", "leaf:enable"}));
    log.clear();
    mid.SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"mid:disable", "leaf:disable"}));
    // Switching off an ancestor leaves the leaf's own flag alone, which is why switching mid back
    // on would be enough to make the leaf active again.
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
}

TEST(Lifecycle, AChildThatMovesAwayInItsEnableLeavesNoSiblingBehind) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& elsewhere = scene.CreateObject("elsewhere");
    GameObject& root = scene.CreateObject("root");
    root.SetActive(false);
    GameObject& leaving = scene.CreateObject("leaving", &root);
    GameObject& next = scene.CreateObject("next", &root);
    GameObject& last = scene.CreateObject("last", &root);
    // The root is inactive, so the Leaver is not enabled yet and its new parent can still be
    // filled in.
    leaving.AddComponent<Leaver>()->newParent = &elsewhere;
    leaving.AddComponent<Recorder>(&log, "leaving");
    next.AddComponent<Recorder>(&log, "next");
    last.AddComponent<Recorder>(&log, "last");
    log.clear();
    // While this call goes through root's children, the first one takes itself out of that list. A
    // walk by position would go wrong here: after "leaving" goes, "next" moves to position 0, and
    // continuing at position 1 would reach "last" and skip "next".
    root.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"leaving:enable", "next:enable", "last:enable"}));
    EXPECT_TRUE(next.ActiveInHierarchy());
    EXPECT_TRUE(last.ActiveInHierarchy());
    // The new parent is active, so the moved object stays active and its enable appears just once
    // in the log.
    EXPECT_TRUE(leaving.ActiveInHierarchy());
    EXPECT_EQ(leaving.Parent(), &elsewhere);
}

TEST(Lifecycle, ATemplateCopyAwakesAfterItsWholeTreeIsBuilt) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    GameObject* childSeenAtAwake = nullptr;
    // Looks for the child from its own Awake and reports the result through a pointer that belongs
    // to the test.
    struct Looker final : Component {
        GameObject** seen;
        explicit Looker(GameObject** s) : seen(s) {}
        void Awake() override { *seen = gameObject->FindChild("child"); }
    };
    engine.Templates().Register(Template{"Thing", [&](GameObject& root) {
                                             // The Looker is added before the child exists. If
                                             // Awake ran inside AddComponent, as it does for an
                                             // object made directly in a scene, FindChild would
                                             // return null; a template copy holds the hooks back
                                             // until its build function is done.
                                             root.AddComponent<Looker>(&childSeenAtAwake);
                                             root.GetScene().CreateObject("child", &root);
                                         }});
    const Template* t = Resources::Load("Thing");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Resources::Load("Nothing"), nullptr);
    GameObject& copy = engine.CurrentScene().Instantiate(*t);
    EXPECT_EQ(copy.name, "Thing");
    EXPECT_NE(childSeenAtAwake, nullptr);
}

TEST(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndClearsInstance) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& o = scene.CreateObject("o");
    o.AddComponent<Recorder>(&log, "r");
    o.AddComponent<Singleton>();
    GameObject& child = scene.CreateObject("child", &o);
    child.AddComponent<Recorder>(&log, "child");
    // Awake ran inside AddComponent, so the pointer is set before any frame.
    EXPECT_EQ(Singleton::instance, o.GetComponent<Singleton>());
    engine.Frame(kFrame);
    // Cleared before Destroy, so the final comparison would also show a hook that Destroy itself
    // had run.
    log.clear();
    scene.Destroy(o);
    EXPECT_EQ(scene.Objects().size(), 2u);  // still there until the frame ends
    // Destroying an object marks its whole subtree at once, although the objects stay in the
    // scene's list.
    EXPECT_TRUE(child.IsDestroyed());
    engine.Frame(kFrame);
    EXPECT_EQ(scene.Find("o"), nullptr);
    EXPECT_EQ(scene.Find("child"), nullptr);
    EXPECT_EQ(Singleton::instance, nullptr);
    // Both marked objects still get their update in this frame. Then disabling goes from parent to
    // child and destruction from child to parent, so a child is destroyed while its parent still
    // exists.
    EXPECT_EQ(log, (std::vector<std::string>{"r:update", "child:update", "r:disable", "child:disable",
                                             "child:destroy", "r:destroy"}));
}

TEST(Lifecycle, AnObjectActivatedInsideAStartIsStartedInTheNextFrame) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& later = scene.CreateObject("later");
    later.SetActive(false);
    later.AddComponent<Recorder>(&log, "later");
    scene.CreateObject("activator").AddComponent<Activator>()->target = &later;
    engine.Frame(kFrame);
    // The Activator's Start enables the object immediately, but the object's own Start is not
    // squeezed into the same frame.
    EXPECT_EQ(log, (std::vector<std::string>{"later:awake", "later:enable"}));
    engine.Frame(kFrame);
    EXPECT_EQ(log.back(), "later:update");
    // Index 2 comes right after the awake and enable of the first frame, so Start is the first
    // thing the second frame adds.
    EXPECT_EQ(log[2], "later:start");
}

TEST(Lifecycle, FindsComponentsInASubtreeIncludingInactiveObjects) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& root = scene.CreateObject("root");
    GameObject& off = scene.CreateObject("off", &root);
    off.SetActive(false);
    off.AddComponent<Recorder>(&log, "a");
    scene.CreateObject("on", &root).AddComponent<Recorder>(&log, "b");
    // The flag decides whether inactive objects count: without them only "b" is found, with them
    // "a" is found too.
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(false).size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>(true).size(), 2u);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true)->id, "a");
}

TEST(Lifecycle, LoadingASceneReplacesTheCurrentOneAtTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the engine, whose end disables everything
    Engine engine;
    engine.RegisterScene("Game",
                         [&](Scene& s) { s.CreateObject("fresh").AddComponent<Recorder>(&log, "fresh"); });
    engine.CurrentScene().CreateObject("old").AddComponent<Recorder>(&log, "old");
    // An unknown name is reported by the return value and leaves the current scene in place.
    EXPECT_FALSE(engine.LoadScene("Nope"));
    EXPECT_TRUE(engine.LoadScene("Game"));  // outside a frame: at once
    EXPECT_EQ(engine.CurrentScene().Name(), "Game");
    EXPECT_EQ(engine.CurrentScene().Find("old"), nullptr);
    EXPECT_NE(engine.CurrentScene().Find("fresh"), nullptr);
    // The old scene is fully taken down before the new one is built. No frame ran in between, so
    // neither component has started.
    EXPECT_EQ(log, (std::vector<std::string>{"old:awake", "old:enable", "old:disable", "old:destroy",
                                             "fresh:awake", "fresh:enable"}));
}

TEST(Transform, WorldValuesFollowTheParentChain) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    GameObject& parent = scene.CreateObject("parent");
    parent.SetLocalPosition({1, 2, 0});
    parent.SetLocalScale({2, 2, 1});
    GameObject& child = scene.CreateObject("child", &parent);
    child.SetLocalPosition({1, 0, 0});
    child.SetLocalScale({1.25f, 1.25f, 1});
    // The child's local x of 1 is scaled by the parent's 2 and added to the parent's 1, which
    // gives 3. Its y offset is 0, so y is the parent's 2.
    EXPECT_FLOAT_EQ(child.Position().x, 3.0f);
    EXPECT_FLOAT_EQ(child.Position().y, 2.0f);
    // Scales multiply down the chain: 2 * 1.25 = 2.5.
    EXPECT_FLOAT_EQ(child.LossyScale().x, 2.5f);
    parent.SetLocalRotation(90.0f);
    // The scaled offset (2, 0) turned by 90 degrees becomes (0, 2), and adding the parent's (1, 2)
    // gives (1, 4).
    EXPECT_NEAR(child.Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(child.Position().y, 4.0f, 1e-5f);
    // A world position has to be converted back through the parent's rotation and scale before it
    // is stored as a local one; reading it again checks that both directions agree.
    child.SetPosition({-1, -1, 0});
    EXPECT_NEAR(child.Position().x, -1.0f, 1e-5f);
    EXPECT_NEAR(child.Position().y, -1.0f, 1e-5f);
    child.SetParent(nullptr);  // keeps its world position and scale
    // With no parent, local and world values are the same, so the old world position and the
    // combined scale of 2.5 now appear as local ones.
    EXPECT_NEAR(child.LocalPosition().x, -1.0f, 1e-5f);
    EXPECT_NEAR(child.LocalScale().x, 2.5f, 1e-5f);
}
