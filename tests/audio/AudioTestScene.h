#pragma once

#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/BgMusicController.h"
#include "audio/SoundManager.h"
#include "platform/Engine.h"
#include "platform/KeyValueStore.h"
#include "platform/Trace.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudio.h"

namespace audiotest {

/// Collects trace events as "ev k=v k=v" lines (strings unquoted), for short assertions.
class TraceLines final : public TraceSink {
public:
    TraceLines() { Trace::AddSink(this); }
    ~TraceLines() override { Trace::RemoveSink(this); }
    void OnTraceEvent(const TraceEvent& e) override {
        std::string line = e.Name();
        for (const auto& [key, json] : e.Fields()) {
            std::string value = json;
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            line += " " + key + "=" + value;
        }
        lines.push_back(line);
    }
    /// The lines of events named `ev`.
    std::vector<std::string> Of(const std::string& ev) const {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            if (l.rfind(ev + " ", 0) == 0 || l == ev) out.push_back(l);
        }
        return out;
    }
    std::vector<std::string> lines;
};

/// A clip of `seconds` of a quiet constant level at 1000 samples a second.
inline AudioClip TestClip(std::string name, double seconds) {
    return AudioClip(std::move(name), 1000,
                     std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f));
}

/// The audio objects of the game's scene, on a headless engine with an in-memory store:
/// an AudioManager, a SoundManager with its two sources and a BgMusicController with its own.
/// Stored values set before `Build` are what the AudioManager reads when enabled.
struct AudioScene {
    // Clips first: they outlive the engine and everything that points at them.
    AudioClip tick = TestClip("tick", 0.1);
    AudioClip hit = TestClip("success_hit", 0.1);
    AudioClip gameMenu = TestClip("Game-Menu", 2.0);
    AudioClip menu = TestClip("menu", 2.0);
    AudioClip gameoverTrack = TestClip("gameover", 2.0);
    AudioClip controllerLoop = TestClip("Ambience", 2.0);

    Engine engine;
    KeyValueStore store;
    TraceLines trace;

    AudioManager* audio = nullptr;
    SoundManager* sound = nullptr;
    AudioSource* bgSource = nullptr;
    AudioSource* sfxSource = nullptr;
    BgMusicController* controller = nullptr;
    AudioSource* controllerSource = nullptr;

    AudioScene() {
        engine.SetStore(&store);
        engine.AddSystem(CreateAudio(true));
    }

    void Build(bool withController = true) {
        Scene& scene = engine.CurrentScene();
        SceneBuild build(scene);
        audio = scene.CreateObject("AudioManager").AddComponent<AudioManager>();
        GameObject& soundObject = scene.CreateObject("SoundManager");
        sound = soundObject.AddComponent<SoundManager>();
        bgSource = scene.CreateObject("BgMusic", &soundObject).AddComponent<AudioSource>();
        bgSource->loop = true;
        sfxSource = scene.CreateObject("Sfx", &soundObject).AddComponent<AudioSource>();
        sound->bgMusicSource = bgSource;
        sound->sfxMusicSource = sfxSource;
        sound->sfxAudioclips = {&tick, &hit};
        sound->bgAudioClips = {&gameMenu, &menu, &gameoverTrack};
        if (withController) {
            GameObject& c = scene.CreateObject("BgMusicController");
            controllerSource = c.AddComponent<AudioSource>();
            controllerSource->loop = true;
            controllerSource->SetClip(&controllerLoop);
            controller = c.AddComponent<BgMusicController>();
        }
    }

    /// Runs frames of 1/60 s for about `seconds`.
    void Run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60) engine.Frame(1.0 / 60);
    }

    HeadlessAudio& Recorder() { return *AudioSystem::Of(engine).Recorder(); }
};

}  // namespace audiotest
