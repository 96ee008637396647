/*
 * Builds the game's sounds from a table of recipes instead of loading them. MakeRecipes lists the
 * tones, note patterns and drones of each clip, and Render mixes them in a SynthBuffer and scales
 * the result to the recipe's peak. The run's library is made in two stages: RunLibrary creates
 * named clips without samples, and SynthesiseShared later fills them in place, so pointers given
 * to a scene by Assign stay good. Both stages walk the recipes in the same order, which is how
 * samples meet their clips.
 */
#include "content/Clips.h"

#include <cassert>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"

namespace {
// How a pattern's notes sound. A pattern is one token per step: a note ("C4", "F#3", "Bb2"),
// "x" for the instrument's own pitch (drums), "-" to hold the note before one step longer,
// "." for a rest; "|" between bars is only for the reader.
struct Instrument {
    Wave wave = Wave::Sine;
    float gain = 1.0f;
    float attack = 0.005f;
    float decay = 0.0f;
    float release = 0.05f;
    /// End pitch over start pitch (1: steady).
    float glide = 1.0f;
    /// The pitch of "x", Hz.
    float hitHz = 0.0f;
};

// One voice of a track, playing one note at a time. The step is the beat divided by stepsPerBeat:
// at 96 bpm and 2 steps it lasts 60 / 96 / 2 = 0.3125 s.
struct Part {
    Instrument instrument;
    int stepsPerBeat = 1;
    const char* pattern = "";
};

// Has no start or length of its own, unlike a Tone.
struct Drone {
    Wave wave = Wave::Sine;
    float hz = 0.0f;
    float gain = 1.0f;
    int swellCycles = 1;
    float swell = 0.0f;
};

// MakeRecipes fills the leading fields by position, so their order must not change.
struct Recipe {
    const char* name;
    Clips::Kind kind;
    /// Largest sample after mixing. A track and the loudest effect together stay below full
    /// scale; sounds heard often are quieter.
    float peak;
    /// Length of effects and drones in seconds; tracks count beats at a tempo instead.
    double seconds = 0.0;
    float bpm = 0.0f;
    int beats = 0;
    std::vector<Tone> tones;
    std::vector<Part> parts;
    std::vector<Drone> drones;

    // A tempo takes precedence over `seconds`: 16 beats at 96 bpm last 16 * 60 / 96 = 10 s.
    double Seconds() const { return bpm > 0.0f ? beats * 60.0 / bpm : seconds; }
    bool Loops() const { return kind != Clips::Kind::Effect; }
};

// Octave 4, semitone 0 gives note 60, middle C. Semitones outside 0 to 11 carry into the next
// octave: (5, 12) is the same note as (6, 0).
float Midi(int octave, int semitone) {
    return SynthBuffer::NoteHz(12 * (octave + 1) + semitone);
}

// The frequency of a note token, or 0 when the token is not a note.
float NoteToken(const std::string& token) {
    // Semitones count from C while the table starts at A, hence 9 and 11 come first.
    static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (token.empty() || token[0] < 'A' || token[0] > 'G') return 0.0f;
    int semitone = kSemitones[token[0] - 'A'];
    std::size_t at = 1;
    // "Bb2" becomes 11 - 1 = 10 in octave 2, note 46. "Cb4" goes to -1 and lands on B3.
    if (at < token.size() && token[at] == '#')
        ++semitone, ++at;
    else if (at < token.size() && token[at] == 'b')
        --semitone, ++at;
    // An octave digit is required, so "C" or "C#" alone is not a note.
    if (at >= token.size() || !std::isdigit(static_cast<unsigned char>(token[at]))) return 0.0f;
    return Midi(std::atoi(token.c_str() + at), semitone);
}

// A note's length is known only when the next note, a rest or the end arrives, so each one is kept
// pending and added by flush. "E5 - - -" at 0.3125 s a step becomes a single tone of 1.25 s.
void AddPart(SynthBuffer& buffer, const Part& part, double beatSeconds, int beats) {
    const double step = beatSeconds / part.stepsPerBeat;
    const Instrument& in = part.instrument;
    float hz = 0.0f;
    int noteStart = 0;
    int held = 0;
    auto flush = [&] {
        // Zero means no note is pending, as after a rest.
        if (held == 0) return;
        Tone t;
        t.wave = in.wave;
        // Computed from the step index, so rounding does not build up along the track.
        t.start = static_cast<float>(noteStart * step);
        t.seconds = static_cast<float>(held * step);
        t.freq = hz;
        // A steady instrument passes 0 as its end pitch. The kick's 0.28 takes 150 Hz down to 42
        // Hz.
        t.freqEnd = in.glide != 1.0f ? hz * in.glide : 0.0f;
        t.gain = in.gain;
        t.attack = in.attack;
        t.decay = in.decay;
        t.release = in.release;
        buffer.Add(t);
        held = 0;
    };
    std::istringstream tokens(part.pattern);
    std::string token;
    int steps = 0;
    while (tokens >> token) {
        // Bar marks take no time and must not count as steps.
        if (token == "|") continue;
        if (token == "-") {
            // After a rest there is nothing to lengthen, and the dash is one more silent step.
            if (held > 0) ++held;
        } else {
            flush();
            hz = token == "x" ? in.hitHz : NoteToken(token);
            // NoteToken also returns 0 for ".", so the rest is let through by name.
            assert((token == "." || hz > 0.0f) && "a pattern token is neither a note, x, - nor .");
            if (token != ".") {
                noteStart = steps;
                held = 1;
            }
        }
        ++steps;
    }
    // The last note has no successor to add it.
    flush();
    // Four bars of eight tokens at 2 steps per beat make 32 = 16 * 2. A release build drops the
    // assert, which would leave `beats` unused.
    assert(steps == beats * part.stepsPerBeat && "a pattern does not fill its track");
    (void)beats;
}

// With hzEnd left at 0 the tone has no glide.
Tone Blip(Wave wave, float start, float seconds, float hz, float gain, float decay, float hzEnd = 0.0f) {
    Tone t;
    t.wave = wave;
    t.start = start;
    t.seconds = seconds;
    t.freq = hz;
    t.freqEnd = hzEnd;
    t.gain = gain;
    t.attack = 0.002f;
    t.decay = decay;
    // Keeps the release within 30% of a short tone: 0.05 s gets 0.015 s, and from 0.1 s on the
    // limit is 0.03 s.
    t.release = std::min(0.03f, seconds * 0.3f);
    return t;
}

// The order here becomes the order of Recipes() and of the library's lists. `r.back()` is the
// recipe just pushed, so its content must be set before the next push.
std::vector<Recipe> MakeRecipes() {
    using Clips::Kind;
    std::vector<Recipe> r;

    // --- effects: short, soft-edged, quiet enough to hear hundreds of times ---------------
    r.push_back({ClipNames::kTick, Kind::Effect, 0.45f, 0.05});
    // The second tone lies an octave above the first and ends sooner.
    r.back().tones = {Blip(Wave::Sine, 0.0f, 0.05f, 1900.0f, 1.0f, 0.012f),
                      Blip(Wave::Sine, 0.0f, 0.03f, 3800.0f, 0.25f, 0.006f)};

    r.push_back({ClipNames::kSuccessHit, Kind::Effect, 0.35f, 0.18});
    // The main tone slides down one semitone, from E6 to D#6.
    r.back().tones = {Blip(Wave::Soft, 0.0f, 0.18f, Midi(6, 4), 1.0f, 0.05f, Midi(6, 3)),
                      Blip(Wave::Sine, 0.0f, 0.08f, Midi(7, 4), 0.25f, 0.02f),
                      Blip(Wave::NoiseLow, 0.0f, 0.03f, 5000.0f, 0.5f, 0.006f)};

    r.push_back({ClipNames::kBomb, Kind::Effect, 0.5f, 0.8});
    r.back().tones = {Blip(Wave::Sine, 0.0f, 0.8f, 120.0f, 1.0f, 0.3f, 38.0f),
                      Blip(Wave::NoiseLow, 0.0f, 0.8f, 2500.0f, 2.0f, 0.18f, 250.0f),
                      Blip(Wave::NoiseHigh, 0.0f, 0.12f, 3000.0f, 0.4f, 0.03f)};

    r.push_back({ClipNames::kPower, Kind::Effect, 0.45f, 0.36});
    for (int i = 0; i < 4; ++i) {
        static constexpr int kArpeggio[4] = {0, 4, 7, 12};  // C major, rising to the octave
        const float start = 0.06f * static_cast<float>(i);
        // Notes start 0.06 s apart but last 0.12 s, so they overlap. The last one starts at 0.18 s
        // and ends at 0.36 s, exactly the clip's length.
        const float length = i == 3 ? 0.18f : 0.12f;
        const float hz = Midi(5, kArpeggio[i]);
        r.back().tones.push_back(Blip(Wave::Square, start, length, hz, 0.6f, 0.08f));
        r.back().tones.push_back(Blip(Wave::Sine, start, length, hz * 2.0f, 0.3f, 0.06f));
    }

    r.push_back({ClipNames::kBoxBurst, Kind::Effect, 0.5f, 0.9});
    r.back().tones = {Blip(Wave::NoiseLow, 0.0f, 0.6f, 7000.0f, 1.2f, 0.12f, 600.0f),
                      Blip(Wave::Sine, 0.0f, 0.4f, 90.0f, 1.0f, 0.12f, 45.0f)};
    for (int i = 0; i < 4; ++i) {
        static constexpr int kSparkle[4] = {0, 4, 7, 12};
        const float start = 0.05f * static_cast<float>(i + 1);
        // Each note lasts until the clip ends: the first starts at 0.05 s and runs 0.85 s of the
        // 0.9 s.
        r.back().tones.push_back(Blip(Wave::Sine, start, 0.9f - start, Midi(6, kSparkle[i]), 0.35f, 0.15f));
    }

    r.push_back({ClipNames::kGameOverSfx, Kind::Effect, 0.5f, 1.5});
    {
        struct Step {
            float start, length;
            int semitone;
        };
        // The last note ends at 0.6 + 0.9 = 1.5 s, the length given to the recipe.
        static constexpr Step kFalling[3] = {
            {0.0f, 0.35f, 7}, {0.3f, 0.35f, 4}, {0.6f, 0.9f, 0}};  // G4 E4 C4
        for (const Step& s : kFalling) {
            const float hz = Midi(4, s.semitone);
            const float end = s.semitone == 0 ? hz * 0.97f : 0.0f;  // the last note sags
            Tone lead = Blip(Wave::Soft, s.start, s.length, hz, 1.0f, 0.5f, end);
            lead.attack = 0.01f;
            lead.release = 0.1f;
            // Copied after the softer attack and release are set, so both voices share them.
            Tone under = lead;
            under.wave = Wave::Sine;
            under.freq = hz * 0.5f;
            // Half of 0 is still 0, so the first two notes stay without a glide here too.
            under.freqEnd = end * 0.5f;
            under.gain = 0.4f;
            r.back().tones.push_back(lead);
            r.back().tones.push_back(under);
        }
    }

    // --- background tracks: four bars that loop --------------------------------------------
    const Instrument arp{Wave::Soft, 0.5f, 0.005f, 0.35f, 0.05f};
    const Instrument softBass{Wave::Sine, 0.9f, 0.01f, 1.2f, 0.08f};
    const Instrument hollowLead{Wave::Square, 0.22f, 0.02f, 0.6f, 0.08f};

    // The 0.0 is the unused length in seconds; tempo and beats decide it.
    r.push_back({ClipNames::kGameMenu, Kind::Track, 0.35f, 0.0, 96.0f, 16});
    r.back().parts = {
        {arp, 2,
         "C4 E4 G4 E4 C5 G4 E4 G4 | A3 C4 E4 C4 A4 E4 C4 E4 | F3 A3 C4 A3 F4 C4 A3 C4 | G3 B3 D4 B3 G4 D4 B3 "
         "D4"},
        {softBass, 1, "C2 - G2 - | A1 - E2 - | F1 - C2 - | G1 - D2 -"},
        {hollowLead, 2, "E5 - - - D5 - C5 - | C5 - - - - - E5 - | A4 - - - C5 - F5 - | D5 - - - - - . ."},
    };

    const Instrument kick{Wave::Sine, 1.0f, 0.002f, 0.08f, 0.05f, 0.28f, 150.0f};
    const Instrument hat{Wave::NoiseHigh, 0.35f, 0.001f, 0.02f, 0.03f, 1.0f, 6000.0f};
    const Instrument sawBass{Wave::Saw, 0.45f, 0.004f, 0.15f, 0.03f};
    const Instrument brightLead{Wave::Square, 0.3f, 0.005f, 0.25f, 0.04f};

    r.push_back({ClipNames::kMenu, Kind::Track, 0.35f, 0.0, 132.0f, 16});
    // At two steps per beat the kick falls on each beat and the hat halfway between.
    r.back().parts = {
        {kick, 2, "x - x - x - x - | x - x - x - x - | x - x - x - x - | x - x - x - x -"},
        {hat, 2, ". x . x . x . x | . x . x . x . x | . x . x . x . x | . x . x . x . x"},
        {sawBass, 2,
         "A1 A1 A2 A1 A1 A2 A1 A2 | F1 F1 F2 F1 F1 F2 F1 F2 | C2 C2 C3 C2 C2 C3 C2 C3 | G1 G1 G2 G1 G1 G2 G1 "
         "G2"},
        {brightLead, 2,
         "A4 . C5 . E5 - D5 C5 | A4 - - . F4 . A4 . | G4 . C5 . E5 - G5 E5 | D5 - - - B4 - . ."},
    };

    const Instrument pad{Wave::Soft, 0.25f, 0.4f, 0.0f, 0.5f};
    const Instrument bell{Wave::Sine, 0.3f, 0.003f, 0.4f, 0.1f};
    const Instrument slowBass{Wave::Sine, 0.8f, 0.05f, 2.0f, 0.3f};

    r.push_back({ClipNames::kGameOverMusic, Kind::Track, 0.33f, 0.0, 84.0f, 16});
    // A part can't play chords, so three pad parts stack one: D minor, B flat major, G minor and A
    // major, a bar each, over the bass roots.
    r.back().parts = {
        {pad, 1, "D4 - - - | D4 - - - | D4 - - - | C#4 - - -"},
        {pad, 1, "F4 - - - | F4 - - - | G4 - - - | E4 - - -"},
        {pad, 1, "A4 - - - | Bb4 - - - | Bb4 - - - | A4 - - -"},
        {slowBass, 1, "D2 - - - | Bb1 - - - | G1 - - - | A1 - - -"},
        {bell, 1, "A5 . F5 . | D5 . F5 . | G5 . Bb5 . | A5 - - ."},
    };

    // --- the controller's loop: a quiet breathing drone on C and G ------------------------
    r.push_back({Clips::kControllerTrack, Kind::ControllerTrack, 0.12f, 8.0});
    // C3 and G3 with a fainter C4 above; no tempo is set, so the loop lasts its plain 8 s.
    r.back().drones = {{Wave::Sine, Midi(3, 0), 1.0f, 2, 0.3f},
                       {Wave::Sine, Midi(3, 7), 0.6f, 3, 0.4f},
                       {Wave::Soft, Midi(4, 0), 0.25f, 1, 0.5f}};
    return r;
}

// Built on the first call and shared afterwards, so every walk over the recipes sees the same
// order.
const std::vector<Recipe>& AllRecipes() {
    static const std::vector<Recipe> recipes = MakeRecipes();
    return recipes;
}

AudioClip Render(const Recipe& recipe) {
    SynthBuffer buffer(Clips::kSampleRate, recipe.Seconds(), recipe.Loops());
    for (const Tone& t : recipe.tones) buffer.Add(t);
    // Effects and drones have no tempo; the check avoids dividing by zero, and the 0 goes unused
    // because they have no parts.
    const double beatSeconds = recipe.bpm > 0.0f ? 60.0 / recipe.bpm : 0.0;
    for (const Part& p : recipe.parts) AddPart(buffer, p, beatSeconds, recipe.beats);
    for (const Drone& d : recipe.drones) buffer.AddDrone(d.wave, d.hz, d.gain, d.swellCycles, d.swell);
    // Has to follow all the mixing, since the peak applies to the sum of the voices.
    buffer.Normalise(recipe.peak);
    return buffer.TakeClip(recipe.name);
}

// The pointers lead into `clips` itself, so that vector must outlive them and must not grow.
std::vector<const AudioClip*> Pointers(const std::vector<AudioClip>& clips) {
    std::vector<const AudioClip*> out;
    out.reserve(clips.size());
    for (const AudioClip& c : clips) out.push_back(&c);
    return out;
}
}  // namespace

namespace Clips {
std::vector<const AudioClip*> Library::Effects() const {
    return Pointers(effects);
}
std::vector<const AudioClip*> Library::Tracks() const {
    return Pointers(tracks);
}

const std::vector<RecipeInfo>& Recipes() {
    static const std::vector<RecipeInfo> infos = [] {
        std::vector<RecipeInfo> out;
        for (const Recipe& r : AllRecipes()) out.push_back({r.name, r.kind, r.Seconds(), r.Loops()});
        return out;
    }();
    return infos;
}

// Renders a fresh library on each call, separate from the one that Named and Shared return.
Library Build() {
    Library library;
    for (const Recipe& r : AllRecipes()) {
        switch (r.kind) {
            case Kind::Effect:
                library.effects.push_back(Render(r));
                break;
            case Kind::Track:
                library.tracks.push_back(Render(r));
                break;
            case Kind::ControllerTrack:
                library.controllerTrack = Render(r);
                break;
        }
    }
    return library;
}

namespace {
/// The run's library: every clip named from the start, its samples made on first need.
Library& RunLibrary() {
    // The lists may move their clips while they grow, but no pointer is handed out before they are
    // complete.
    static Library library = [] {
        Library named;
        for (const Recipe& r : AllRecipes()) {
            AudioClip clip(r.name, kSampleRate, {});
            switch (r.kind) {
                case Kind::Effect:
                    named.effects.push_back(std::move(clip));
                    break;
                case Kind::Track:
                    named.tracks.push_back(std::move(clip));
                    break;
                case Kind::ControllerTrack:
                    named.controllerTrack = std::move(clip);
                    break;
            }
        }
        return named;
    }();
    return library;
}
}  // namespace

const Library& Named() {
    return RunLibrary();
}

void SynthesiseShared() {
    static bool done = false;
    if (done) return;
    done = true;
    Library& library = RunLibrary();
    // One counter per list: the third effect recipe fills effects[2], because RunLibrary pushed
    // the clips in this same order.
    std::size_t effect = 0, track = 0;
    for (const Recipe& r : AllRecipes()) {
        AudioClip* clip = r.kind == Kind::Effect  ? &library.effects[effect++]
                          : r.kind == Kind::Track ? &library.tracks[track++]
                                                  : &library.controllerTrack;
        // Replaces the samples and not the clip, so sources and lists that already point to it get
        // the sound.
        clip->samples = Render(r).samples;
    }
}

const Library& Shared() {
    // Returns the same object as Named, after making sure its samples exist.
    SynthesiseShared();
    return RunLibrary();
}

// The manager receives pointers, not copies, so `library` must outlive their use. It may still be
// without samples, as Named returns it.
void Assign(const Library& library, SoundManager& soundManager, AudioSource* controllerSource) {
    soundManager.sfxAudioclips = library.Effects();
    soundManager.bgAudioClips = library.Tracks();
    if (controllerSource != nullptr) controllerSource->SetClip(&library.controllerTrack);
}
}  // namespace Clips
