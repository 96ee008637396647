/*
 * Tests audio sources against a recording system that makes no sound. Sources turn calls such as
 * Play, PlayOneShot and Stop into requests, and the tests compare the recorded list with the
 * expected order while stepping the engine to let clips run out. Clip lengths are chosen so that a
 * check falls clearly before or after the end of a sound. The last test covers requests held back
 * during the first frame, where order and one-time preparation matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudio.h"

namespace {
// Makes a clip of constant samples at 1000 per second, so 0.5 s is 500 samples.
AudioClip Clip(std::string name, double seconds) {
    return AudioClip(std::move(name), 1000,
                     std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.2f));
}

/// One source on a headless engine that has no audio system of its own yet.
struct OneSource {
    // The clips are declared before the engine and so destroyed after it, because the source is
    // given pointers to them.
    AudioClip track = Clip("track", 0.5);
    AudioClip blip = Clip("blip", 0.2);
    Engine engine;
    AudioSource* source = engine.CurrentScene().CreateObject("Speaker").AddComponent<AudioSource>();

    void Run(double seconds) {
        // Adding 0.05 repeatedly does not land exactly on the target. Without the small margin,
        // Run(0.4) could take a ninth frame instead of eight.
        for (double t = 0.0; t < seconds - 1e-9; t += 0.05) engine.Frame(0.05);
    }
    HeadlessAudio& Recorder() { return *AudioSystem::Of(engine).Recorder(); }
    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (const AudioRequest& r : Recorder().Requests()) {
            // A request without a clip, such as a stop, gives just its kind, with no space after
            // it.
            out.push_back(ToString(r.kind) + (r.clip.empty() ? std::string() : " " + r.clip));
        }
        return out;
    }
};
}  // namespace

TEST(AudioSource, AnEngineWithoutAudioGetsASilentRecordingSystem) {
    OneSource s;
    AudioSystem* system = s.engine.FindSystem<AudioSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->Silent());
    EXPECT_NE(system->Recorder(), nullptr);
    EXPECT_NE(s.source->Id(), 0);
}

TEST(AudioSource, PlayStartsTheClipFromItsBeginningEvenWhenPlaying) {
    OneSource s;
    s.source->SetClip(&s.track);
    s.source->Play();
    s.Run(0.4);
    EXPECT_TRUE(s.source->IsPlaying());
    s.source->Play();  // starts over: sounds 0.5 s from here
    // 0.8 s after the first Play, the 0.5 s clip would be over had the second Play not restarted
    // it. The next 0.15 s bring the restarted clip to 0.55 s, past its end.
    s.Run(0.4);
    EXPECT_TRUE(s.source->IsPlaying());
    s.Run(0.15);
    EXPECT_FALSE(s.source->IsPlaying());
    EXPECT_EQ(s.Requests(), (std::vector<std::string>{"play track", "play track"}));
}

TEST(AudioSource, ALoopingClipPlaysOnUntilStopped) {
    OneSource s;
    s.source->loop = true;
    s.source->SetClip(&s.track);
    s.source->Play();
    // Six times the length of the clip, so only looping can keep it going.
    s.Run(3.0);
    EXPECT_TRUE(s.source->IsPlaying());
    EXPECT_TRUE(s.Recorder().Requests().back().loop);
    s.source->Stop();
    EXPECT_FALSE(s.source->IsPlaying());
}

TEST(AudioSource, OneShotsPlayOverTheOwnClipAndStopSilencesBoth) {
    OneSource s;
    s.source->volume = 0.5f;
    s.source->SetClip(&s.track);
    s.source->Play();
    s.source->PlayOneShot(s.blip, 0.5f);
    s.source->PlayOneShot(s.blip);
    // The source's volume times the one-shot's own: 0.5 × 0.5 = 0.25. The second one-shot gives no
    // volume and keeps the source's 0.5. Index 0 is the Play request.
    EXPECT_FLOAT_EQ(s.Recorder().Requests()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(s.Recorder().Requests()[2].volume, 0.5f);
    s.source->Stop();
    EXPECT_FALSE(s.source->IsPlaying());
    EXPECT_EQ(s.Requests(), (std::vector<std::string>{"play track", "once blip", "once blip", "stop"}));
}

TEST(AudioSource, PlayWithoutAClipStopsTheOwnSoundButNotTheOneShots) {
    OneSource s;
    AudioClip longBlip = Clip("long", 2.0);
    s.source->SetClip(&s.track);
    s.source->Play();
    s.source->PlayOneShot(longBlip);
    s.source->SetClip(nullptr);
    s.source->Play();
    EXPECT_TRUE(s.source->IsPlaying());  // the one-shot
    // Just past the end of the 2 s one-shot, the only sound left after the own clip was stopped.
    s.Run(2.1);
    EXPECT_FALSE(s.source->IsPlaying());
}

TEST(AudioSource, SetClipIsHeardFromTheNextPlay) {
    OneSource s;
    s.source->SetClip(&s.track);
    s.source->Play();
    s.source->SetClip(&s.blip);
    // SetClip sends no request of its own, so the recorder still holds only the first Play.
    EXPECT_EQ(s.Requests(), std::vector<std::string>{"play track"});
    s.source->Play();
    EXPECT_EQ(s.Requests().back(), "play blip");
}

TEST(AudioSource, AnInactiveSourcePlaysNothingAndDisablingStopsIt) {
    OneSource s;
    s.source->loop = true;
    s.source->SetClip(&s.track);
    s.source->Play();
    // Deactivation itself adds the "stop" to the list. The Play and PlayOneShot that follow on the
    // inactive source add nothing.
    s.source->gameObject->SetActive(false);
    EXPECT_FALSE(s.source->IsPlaying());
    s.source->Play();
    s.source->PlayOneShot(s.blip);
    EXPECT_FALSE(s.source->IsPlaying());
    EXPECT_EQ(s.Requests(), (std::vector<std::string>{"play track", "stop"}));
}

TEST(AudioSource, SoundRunsInRealTimeWhileTheGameIsPaused) {
    OneSource s;
    s.source->SetClip(&s.track);
    s.engine.GetClock().SetTimeScale(0.0f);
    s.source->Play();
    // Longer than the 0.5 s clip, so it ends even though game time stands still.
    s.Run(0.6);  // real time passes
    EXPECT_FALSE(s.source->IsPlaying());
}

TEST(HeadlessAudio, KeepsTheNewestRequestsAndCountsAll) {
    HeadlessAudio recorder;
    AudioRequest r;
    // Sources are numbered from 0 and five more are sent than fit, so 0 to 4 drop out and the
    // oldest one left is 5.
    for (std::size_t i = 0; i < HeadlessAudio::kMaxRecorded + 5; ++i) {
        r.source = static_cast<int>(i);
        recorder.Stop(r);
    }
    EXPECT_EQ(recorder.Requests().size(), HeadlessAudio::kMaxRecorded);
    EXPECT_EQ(recorder.Requests().front().source, 5);
    EXPECT_EQ(recorder.Requests().back().source, static_cast<int>(HeadlessAudio::kMaxRecorded + 4));
    EXPECT_EQ(recorder.TotalRecorded(), HeadlessAudio::kMaxRecorded + 5);
}

// With a sound device, the requests of the first frame wait for the next frame to begin and
// then reach the device in their order; what the first sound needs is prepared once, just
// before it.
TEST(AudioSource, TheFirstFramesRequestsReachTheDeviceAtTheNextFrameInOrder) {
    Engine engine;
    AudioSystem& audio =
        engine.AddSystem(std::make_unique<AudioSystem>(std::make_unique<HeadlessAudio>(), false));
    audio.DeferFirstFrame();
    int prepared = 0;
    // A value the callback would not store for an empty recorder, so the check for 0 fails if the
    // callback never ran.
    std::size_t recordedWhenPrepared = 99;
    audio.BeforeFirstSound([&] {
        ++prepared;
        recordedWhenPrepared = audio.Recorder()->Requests().size();
    });
    AudioClip track = Clip("track", 0.5), blip = Clip("blip", 0.2);
    AudioSource* source = engine.CurrentScene().CreateObject("Speaker").AddComponent<AudioSource>();
    source->SetClip(&track);
    source->Play();
    source->PlayOneShot(blip);
    source->Stop();
    // Comes after the stop and must still sound. If the held requests were sent in another order,
    // the stop could silence it.
    source->PlayOneShot(blip);
    engine.Frame(0.05);
    EXPECT_TRUE(audio.Recorder()->Requests().empty()) << "held back during the first frame";
    EXPECT_EQ(prepared, 0);

    engine.Frame(0.05);
    std::vector<std::string> got;
    // The space is added here even when there is no clip, which is why the stop is expected as
    // "stop " with a space at its end.
    for (const AudioRequest& r : audio.Recorder()->Requests())
        got.push_back(ToString(r.kind) + (" " + r.clip));
    EXPECT_EQ(got, (std::vector<std::string>{"play track", "once blip", "stop ", "once blip"}));
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(recordedWhenPrepared, 0u) << "prepared before the first request reached the device";
    EXPECT_TRUE(source->IsPlaying()) << "the last one-shot sounds";

    source->PlayOneShot(blip);  // later requests go straight through
    // Four held requests and this one make five, with no frame in between.
    EXPECT_EQ(audio.Recorder()->Requests().size(), 5u);
    EXPECT_EQ(prepared, 1);
}
