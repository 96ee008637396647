#include "platform/audio/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace {
constexpr int kRequestedRate = 44100;
constexpr int kBufferFrames = 1024;  // about 23 ms: low latency for effects, no underruns
constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 128;

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints several lines of its own on stderr when it finds no sound card. The game says
// once that it runs silent, so ALSA's handler is replaced by one that says nothing. SDL later
// opens the same copy of the library, which keeps the handler.
void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) return;
    void* symbol = dlsym(lib, "snd_lib_error_set_handler");
    if (symbol == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    SetHandler set = nullptr;
    static_assert(sizeof(set) == sizeof(symbol));
    std::memcpy(&set, &symbol, sizeof(set));
    set(&IgnoreAlsaError);
}

Sint16 ToPcm16(float sample) {
    if (!(sample == sample)) return 0;  // NaN
    return static_cast<Sint16>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

int ToMixerVolume(float volume) {
    if (!(volume > 0.0f)) return 0;  // also NaN
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::vector<std::int16_t> ResampleToPcm16(const std::vector<float>& samples, int fromRate, int toRate) {
    std::vector<std::int16_t> out;
    if (samples.empty() || fromRate <= 0 || toRate <= 0) return out;
    if (fromRate == toRate) {
        out.reserve(samples.size());
        for (float s : samples) out.push_back(ToPcm16(s));
        return out;
    }
    const std::size_t count = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(samples.size()) * static_cast<std::uint64_t>(toRate) +
         static_cast<std::uint64_t>(fromRate) - 1) /
        static_cast<std::uint64_t>(fromRate));
    out.resize(count);
    const std::size_t last = samples.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Position in the source in whole samples and a fraction, without drift over long clips.
        const std::uint64_t scaled = static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(fromRate);
        const std::size_t at = static_cast<std::size_t>(scaled / static_cast<std::uint64_t>(toRate));
        const float frac = static_cast<float>(scaled % static_cast<std::uint64_t>(toRate)) / static_cast<float>(toRate);
        const float a = samples[std::min(at, last)];
        const float b = samples[std::min(at + 1, last)];
        out[i] = ToPcm16(a + (b - a) * frac);
    }
    return out;
}

std::unique_ptr<MixerAudio> MixerAudio::Open(std::string* error) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudioDevice(kRequestedRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_ANY_CHANGE) != 0) {
        if (error != nullptr) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<MixerAudio> audio(new MixerAudio());
    Uint16 format = 0;
    Mix_QuerySpec(&audio->deviceRate, &format, &audio->deviceChannels);
    audio->deviceFormat = format;
    audio->channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(kInitialChannels)));
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks) Mix_FreeChunk(c.chunk);
    chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkFor(const AudioClip& clip) {
    auto it = chunks.find(&clip);
    if (it != chunks.end()) {
        if (it->second.clipId == clip.Id()) return it->second.chunk;
        Mix_FreeChunk(it->second.chunk);  // another clip lives where this one did
        chunks.erase(it);
    }
    if (clip.samples.empty() || clip.sampleRate <= 0) return nullptr;

    // The rate is changed here, by straight-line interpolation, and only the channels and the
    // sample format are left to SDL: its own resampler takes tens of milliseconds over a music
    // track, and the first track starts while the first frame is being made.
    const std::vector<Sint16> mono = ResampleToPcm16(clip.samples, clip.sampleRate, deviceRate);
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, deviceRate, deviceFormat, static_cast<Uint8>(deviceChannels),
                          deviceRate) < 0) {
        return nullptr;
    }
    Chunk entry;
    entry.clipId = clip.Id();
    const std::size_t bytes = mono.size() * sizeof(Sint16);
    entry.pcm.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(entry.pcm.data(), mono.data(), bytes);
    cvt.buf = entry.pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    const int converted = cvt.needed != 0 ? cvt.len_cvt : cvt.len;
    entry.chunk = Mix_QuickLoad_RAW(entry.pcm.data(), static_cast<Uint32>(converted));
    if (entry.chunk == nullptr) return nullptr;
    Mix_Chunk* chunk = entry.chunk;
    chunks.emplace(&clip, std::move(entry));
    return chunk;
}

void MixerAudio::Start(int source, bool own, Mix_Chunk* chunk, bool loop, float volume) {
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 && static_cast<int>(channels.size()) < kMaxChannels) {
        const int before = static_cast<int>(channels.size());
        channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::min(before * 2, kMaxChannels))));
        channel = Mix_GroupAvailable(-1);
    }
    if (channel < 0) return;  // every channel is sounding: this one is dropped
    Mix_Volume(channel, ToMixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return;
    channels[static_cast<std::size_t>(channel)] = ChannelUse{source, own};
}

void MixerAudio::Halt(int source, bool ownOnly) {
    for (std::size_t ch = 0; ch < channels.size(); ++ch) {
        ChannelUse& use = channels[ch];
        if (use.source != source || (ownOnly && !use.own)) continue;
        Mix_HaltChannel(static_cast<int>(ch));
        use = ChannelUse{};
    }
}

void MixerAudio::Play(const AudioRequest& request, const AudioClip* clip) {
    Halt(request.source, true);
    if (clip == nullptr) return;
    if (Mix_Chunk* chunk = ChunkFor(*clip)) Start(request.source, true, chunk, request.loop, request.volume);
}

void MixerAudio::PlayOneShot(const AudioRequest& request, const AudioClip& clip) {
    if (Mix_Chunk* chunk = ChunkFor(clip)) Start(request.source, false, chunk, false, request.volume);
}

void MixerAudio::Stop(const AudioRequest& request) {
    Halt(request.source, false);
}

void MixerAudio::RemoveSource(int source) {
    Halt(source, false);
}

int MixerAudio::PlayingChannels() const {
    return Mix_Playing(-1);
}
