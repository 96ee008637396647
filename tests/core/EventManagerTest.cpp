/*
 * Exercises the event hub through real raises: handlers append to the shared calls vector, and
 * each test compares that vector with the order it expects. The fixture gives each of its tests an
 * empty vector and an Engine whose hub is the current one. The shutdown tests build engines in
 * nested blocks instead, to see what the hub does when its engine ends. Handlers are registered as
 * an object and a method together, and the same pair takes them off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventManager.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"

namespace {
std::vector<std::string> calls;

struct Listener {
    std::string id;
    // Read when the Listener is constructed, so an Engine must already exist by then; with nested
    // engines it is the hub current at that moment.
    EventManager* hub = EventManager::GetInstance();
    Listener* toRemove = nullptr;
    void OnOver() { calls.push_back(id); }
    // Must be registered with toRemove set. It logs itself first, then edits the very list that is
    // being raised.
    void OnOverRemovingOther() {
        calls.push_back(id);
        hub->OnGameOver.Remove(toRemove, &Listener::OnOver);
    }
    // The suffix makes the flag visible in the log: id "a" with true gives "a:pause", with false
    // "a:over".
    void OnRestart(bool fromPause) { calls.push_back(id + (fromPause ? ":pause" : ":over")); }
    void OnStart() { calls.push_back(id + ":start"); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Engine engine;  // owns the hub
    // Declared after engine because members are initialised in declaration order; placed before
    // it, this would ask for the instance before this test's engine had made its hub.
    EventManager* hub = EventManager::GetInstance();
};
}  // namespace

TEST_F(EventManagerTest, GetInstanceAlwaysReturnsTheOneHub) {
    EXPECT_EQ(EventManager::GetInstance(), EventManager::GetInstance());
    EXPECT_EQ(EventManager::instance, EventManager::GetInstance());
}

TEST_F(EventManagerTest, RaisingWithNoHandlersDoesNothing) {
    EXPECT_EQ(hub->OnGameOver.Count(), 0u);
    hub->CallGameOver();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, DoubleAddCallsTwiceAndOneRemoveLeavesOne) {
    Listener a{"a"};
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    hub->CallGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a"}));
    calls.clear();
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
    hub->CallGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    // Takes off the second registration, so the count falls to zero and nothing points at the
    // local Listener once it is destroyed.
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
    EXPECT_EQ(hub->OnGameOver.Count(), 0u);
}

TEST_F(EventManagerTest, RemovingAMissingHandlerChangesNothing) {
    Listener a{"a"};
    Listener b{"b"};
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    // A handler matches only when both object and method are equal; each of these two calls
    // differs in one half, so the registration of a survives both.
    hub->OnGameOver.Remove(&b, &Listener::OnOver);               // other object
    hub->OnGameOver.Remove(&a, &Listener::OnOverRemovingOther);  // other operation
    hub->CallGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
}

TEST_F(EventManagerTest, RemovalTakesTheMostRecentlyAddedEqualHandler) {
    Listener a{"a"};
    Listener b{"b"};
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    hub->OnGameOver.Add(&b, &Listener::OnOver);
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    // The list is a, b, a. Dropping the last a leaves a, b; dropping the first would leave b, a,
    // which the comparison below would catch.
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
    hub->CallGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
    hub->OnGameOver.Remove(&b, &Listener::OnOver);
}

TEST_F(EventManagerTest, ARaiseKeepsTheListItTookWhenItBegan) {
    Listener remover{"remover"};
    Listener victim{"victim"};
    remover.toRemove = &victim;
    // The remover has to come before its victim, so that the removal happens while the victim is
    // still waiting for its turn in the same raise.
    hub->OnGameOver.Add(&remover, &Listener::OnOverRemovingOther);
    hub->OnGameOver.Add(&victim, &Listener::OnOver);
    hub->CallGameOver();  // victim removed during the raise still runs in it
    EXPECT_EQ(calls, (std::vector<std::string>{"remover", "victim"}));
    calls.clear();
    hub->CallGameOver();  // and not in the next one
    EXPECT_EQ(calls, (std::vector<std::string>{"remover"}));
    hub->OnGameOver.Remove(&remover, &Listener::OnOverRemovingOther);
}

TEST_F(EventManagerTest, CallRestartPassesItsFlagAndFinishesBeforeTheGameStart) {
    Listener a{"a"};
    hub->OnRestart.Add(&a, &Listener::OnRestart);
    hub->OnGameStart.Add(&a, &Listener::OnStart);
    // No start is raised by the restart itself: the log holds one entry per call, in call order.
    hub->CallRestart(true);
    hub->CallGameStart();
    hub->CallRestart(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:pause", "a:start", "a:over"}));
    hub->OnRestart.Remove(&a, &Listener::OnRestart);
    hub->OnGameStart.Remove(&a, &Listener::OnStart);
}

namespace {
/// Adds a handler when enabled and, wrongly, never removes it.
struct Forgetful final : Component {
    // Static so that the count can still be read after the component has been destroyed with its
    // engine.
    static int started;
    void OnEnable() override { EventManager::GetInstance()->OnGameStart.Add(this, &Forgetful::Started); }
    void Started() { ++started; }
};
int Forgetful::started = 0;
}  // namespace

TEST(EventManagerShutdown, AHandlerLeftAtShutdownIsNamedAndNeverFiresInTheNextEngine) {
    // A static outlives a test, so the count is set back here in case the test is repeated in one
    // process.
    Forgetful::started = 0;
    // Capturing starts before the engine exists and is read after its block closes, because the
    // message is written while the engine shuts down.
    testing::internal::CaptureStderr();
    {
        Engine engine;
        engine.CurrentScene().CreateObject("Forgetful").AddComponent<Forgetful>();
        EventManager::GetInstance()->CallGameStart();
        EXPECT_EQ(Forgetful::started, 1);
    }
    const std::string said = testing::internal::GetCapturedStderr();
#ifndef NDEBUG
    // The message is expected only in builds without NDEBUG; the checks after it hold in both
    // kinds of build.
    EXPECT_NE(said.find("EventManager.OnGameStart still has a handler of (anonymous namespace)::Forgetful"),
              std::string::npos)
        << said;
#endif
    EXPECT_EQ(EventManager::instance, nullptr) << "the hub went with its engine";
    Engine next;
    EventManager* hub = EventManager::GetInstance();
    EXPECT_EQ(hub->OnGameStart.Count(), 0u);
    hub->CallGameStart();
    EXPECT_EQ(Forgetful::started, 1) << "the destroyed component is not called";
}

TEST(EventManagerShutdown, AnEngineInsideAnotherHasAHubOfItsOwn) {
    Engine outer;
    Listener a{"a"};
    EventManager* outerHub = EventManager::GetInstance();
    outerHub->OnGameOver.Add(&a, &Listener::OnOver);
    {
        Engine inner;
        // The inner engine's hub becomes the current one, and starts with no handlers although the
        // outer hub has one. When the block ends, GetInstance gives the outer hub again with its
        // handler intact.
        EXPECT_NE(EventManager::GetInstance(), outerHub);
        EXPECT_EQ(EventManager::GetInstance()->OnGameOver.Count(), 0u);
    }
    EXPECT_EQ(EventManager::GetInstance(), outerHub);
    // This test does not use the fixture, so nothing else has emptied the log that earlier tests
    // wrote to.
    calls.clear();
    outerHub->CallGameOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    outerHub->OnGameOver.Remove(&a, &Listener::OnOver);
}
