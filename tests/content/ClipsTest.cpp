/*
 * Checks the library of audio clips against the names the game asks for, the recipes it is built
 * from and the loudness limits of playing several clips at once. Two small measures, average level
 * and largest jump between neighbouring samples, turn what should sound right into numbers. Most
 * tests read the shared library, while the recipe test builds its own. The last test hands the
 * library to a sound manager and an audio source, and compares pointers to show that they refer to
 * the library's own clips.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/ClipNames.h"
#include "audio/SoundManager.h"
#include "content/Clips.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"

namespace {
// Matches the exact name and returns a pointer into the given list, so the result is good only
// while that list lives unchanged. No match gives null.
const AudioClip* Find(const std::vector<AudioClip>& clips, const std::string& name) {
    for (const AudioClip& c : clips) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Picks the list by the recipe's kind and dereferences the match at once, so the name must be
// present in that list. The result refers into the library, which must outlive it.
const AudioClip& ClipOf(const Clips::Library& library, const Clips::RecipeInfo& recipe) {
    switch (recipe.kind) {
        case Clips::Kind::Effect:
            return *Find(library.effects, recipe.name);
        case Clips::Kind::Track:
            return *Find(library.tracks, recipe.name);
        case Clips::Kind::ControllerTrack:
            // The controller's loop is a single field and not a list, so it needs no search by
            // name.
            break;
    }
    return library.controllerTrack;
}

// Root mean square: {0.5, -0.5} gives sqrt(0.5 / 2) = 0.5, where a plain average would give 0. An
// empty clip gives 0 instead of a division by zero.
double Rms(const std::vector<float>& pcm) {
    double sum = 0.0;
    for (float s : pcm) sum += static_cast<double>(s) * s;
    return pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
}

// {0, 0.3, -0.1} gives 0.4, the second step. Fewer than two samples give 0.
float LargestStep(const std::vector<float>& pcm) {
    float largest = 0.0f;
    for (std::size_t i = 1; i < pcm.size(); ++i) largest = std::max(largest, std::fabs(pcm[i] - pcm[i - 1]));
    return largest;
}
}  // namespace

TEST(Clips, TheGameAsksOnlyForNamesThatHaveAClip) {
    const Clips::Library& library = Clips::Shared();
    EXPECT_EQ(&library, &Clips::Shared());
    const std::set<std::string> effects = {ClipNames::kTick,     ClipNames::kSuccessHit,
                                           ClipNames::kBomb,     ClipNames::kPower,
                                           ClipNames::kBoxBurst, ClipNames::kGameOverSfx};
    const std::set<std::string> tracks = {ClipNames::kGameMenu, ClipNames::kMenu, ClipNames::kGameOverMusic};
    std::set<std::string> effectNames, trackNames;
    // The insert reports a duplicate here, because the set would swallow it and the comparison
    // below would still pass.
    for (const AudioClip& c : library.effects)
        EXPECT_TRUE(effectNames.insert(c.name).second) << "twice: " << c.name;
    for (const AudioClip& c : library.tracks)
        EXPECT_TRUE(trackNames.insert(c.name).second) << "twice: " << c.name;
    EXPECT_EQ(effectNames, effects);
    EXPECT_EQ(trackNames, tracks);
    EXPECT_EQ(library.controllerTrack.name, Clips::kControllerTrack);
    // Six effects, three tracks and the controller's loop make ten recipes.
    EXPECT_EQ(Clips::Recipes().size(), effects.size() + tracks.size() + 1);
}

TEST(Clips, EveryClipIsAudibleWithinFullScaleAndAsLongAsItsRecipe) {
    const Clips::Library library = Clips::Build();
    for (const Clips::RecipeInfo& recipe : Clips::Recipes()) {
        SCOPED_TRACE(recipe.name);
        const AudioClip& clip = ClipOf(library, recipe);
        EXPECT_EQ(clip.sampleRate, Clips::kSampleRate);
        EXPECT_EQ(clip.samples.size(),
                  static_cast<std::size_t>(std::llround(recipe.seconds * Clips::kSampleRate)));
        EXPECT_GT(recipe.seconds, 0.0);
        // A lone spike in a silent clip would pass the peak test but not this one.
        EXPECT_GT(Rms(clip.samples), 0.01);
        EXPECT_GT(clip.Peak(), 0.1f);
        EXPECT_LT(clip.Peak(), 1.0f);
        // NaN can slip through a maximum, depending on the order of the comparison, so the samples
        // are tested one by one.
        EXPECT_TRUE(
            std::all_of(clip.samples.begin(), clip.samples.end(), [](float s) { return std::isfinite(s); }));
        EXPECT_EQ(recipe.loops, recipe.kind != Clips::Kind::Effect);
    }
}

TEST(Clips, EffectsAreShortAndStartAndEndInSilence) {
    const Clips::Library& library = Clips::Shared();
    for (const AudioClip& clip : library.effects) {
        SCOPED_TRACE(clip.name);
        EXPECT_LE(clip.Length(), 2.0);
        // A clip that starts or stops away from zero is heard as a click.
        EXPECT_LT(std::fabs(clip.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(clip.samples.back()), 0.01f);
    }
    // Heard on nearly every bounce: the shortest and quietest but the click.
    const AudioClip* hit = Find(library.effects, ClipNames::kSuccessHit);
    ASSERT_NE(hit, nullptr);
    EXPECT_LE(hit->Length(), 0.25);
}

TEST(Clips, BothMusicPlayersAndTheLoudestEffectTogetherStayBelowFullScale) {
    const Clips::Library& library = Clips::Shared();
    float loudestTrack = 0.0f;
    float loudestEffect = 0.0f;
    for (const AudioClip& c : library.tracks) loudestTrack = std::max(loudestTrack, c.Peak());
    for (const AudioClip& c : library.effects) loudestEffect = std::max(loudestEffect, c.Peak());
    // Adding the peaks takes the worst case, where they fall on the same instant: 0.5 + 0.3 + 0.3
    // = 1.1 would clip.
    EXPECT_LT(loudestTrack + library.controllerTrack.Peak() + loudestEffect, 1.0f);
}

TEST(Clips, LoopsJoinTheirEndToTheirStartWithoutAJump) {
    const Clips::Library& library = Clips::Shared();
    std::vector<const AudioClip*> loops;
    for (const AudioClip& c : library.tracks) loops.push_back(&c);
    loops.push_back(&library.controllerTrack);
    for (const AudioClip* clip : loops) {
        SCOPED_TRACE(clip->name);
        // The step heard when playback wraps from the last sample to the first.
        const float seam = std::fabs(clip->samples.front() - clip->samples.back());
        EXPECT_LE(seam, LargestStep(clip->samples));
        // A fixed cap as well, since a harsh clip with large steps of its own would pass the
        // relative test with a loud seam.
        EXPECT_LT(seam, 0.05f);
        EXPECT_GE(clip->Length(), 4.0);  // long enough not to wear on the ear
    }
}

TEST(Clips, AssignGivesTheManagerItsListsAndTheControllerItsLoop) {
    Engine engine;
    Scene& scene = engine.CurrentScene();
    SoundManager* sound = scene.CreateObject("SoundManager").AddComponent<SoundManager>();
    AudioSource* own = scene.CreateObject("BgMusicController").AddComponent<AudioSource>();
    const Clips::Library& library = Clips::Shared();
    Clips::Assign(library, *sound, own);
    EXPECT_EQ(sound->GetSfxAudioClipByName(ClipNames::kBomb), Find(library.effects, ClipNames::kBomb));
    EXPECT_EQ(sound->GetBgAudioClipByName(ClipNames::kGameOverMusic),
              Find(library.tracks, ClipNames::kGameOverMusic));
    EXPECT_NE(sound->GetSfxAudioClipByName(ClipNames::kGameOverSfx),
              sound->GetBgAudioClipByName(ClipNames::kGameOverMusic));
    EXPECT_EQ(own->Clip(), &library.controllerTrack);
    Clips::Assign(library, *sound, nullptr);  // a scene without the controller
    // Assigning twice replaces the list: six effects, not twelve.
    EXPECT_EQ(sound->sfxAudioclips.size(), library.effects.size());
}
