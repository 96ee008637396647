#include "core/EventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string> calls;

struct Listener {
    std::string id;
    EventManager* hub = EventManager::GetInstance();
    Listener* toRemove = nullptr;
    void OnOver() { calls.push_back(id); }
    void OnOverRemovingOther() {
        calls.push_back(id);
        hub->OnGameOver.Remove(toRemove, &Listener::OnOver);
    }
    void OnRestart(bool fromPause) { calls.push_back(id + (fromPause ? ":pause" : ":over")); }
    void OnStart() { calls.push_back(id + ":start"); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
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
    hub->OnGameOver.Remove(&a, &Listener::OnOver);
    EXPECT_EQ(hub->OnGameOver.Count(), 0u);
}

TEST_F(EventManagerTest, RemovingAMissingHandlerChangesNothing) {
    Listener a{"a"};
    Listener b{"b"};
    hub->OnGameOver.Add(&a, &Listener::OnOver);
    hub->OnGameOver.Remove(&b, &Listener::OnOver);                  // other object
    hub->OnGameOver.Remove(&a, &Listener::OnOverRemovingOther);     // other operation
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
    hub->CallRestart(true);
    hub->CallGameStart();
    hub->CallRestart(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:pause", "a:start", "a:over"}));
    hub->OnRestart.Remove(&a, &Listener::OnRestart);
    hub->OnGameStart.Remove(&a, &Listener::OnStart);
}
