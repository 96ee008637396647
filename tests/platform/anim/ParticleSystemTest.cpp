/*
 * Follows a particle burst through its life: it starts by itself on creation, ends once its
 * particles have lived out, and can be played again, stopped, or ended by deactivating its object.
 */
#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/anim/ParticleSystem.h"

TEST(ParticleSystem, PlaysWhenCreatedEndsAndPlaysAgain) {
    Engine engine;
    GameObject& burst = engine.CurrentScene().CreateObject("BoxBreakParticles");
    burst.SetPosition({1, 2, 0});
    auto* ps = burst.AddComponent<ParticleSystem>();
    ps->burstCount = 12;  // set after creation, still used by the first burst
    EXPECT_TRUE(ps->IsPlaying());
    engine.Frame(1.0 / 60);
    EXPECT_EQ(ps->ParticleCount(), 12u);
    for (int i = 0; i < 60; ++i) engine.Frame(1.0 / 60);  // past the longest lifetime
    EXPECT_FALSE(ps->IsPlaying());

    ps->burstCount = 5;
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 5u);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());

    GameObject& quiet = engine.CurrentScene().CreateObject("Quiet");
    // Deactivated before the component is added, so that playOnAwake can be cleared before the
    // component first becomes active.
    quiet.SetActive(false);
    auto* idle = quiet.AddComponent<ParticleSystem>();
    idle->playOnAwake = false;
    quiet.SetActive(true);
    EXPECT_FALSE(idle->IsPlaying());
    ps->Play();
    burst.SetActive(false);  // deactivating ends the burst
    EXPECT_FALSE(ps->IsPlaying());
}
