#include "platform/audio/MixerAudio.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioClip.h"

namespace {
constexpr int kRequestedRate = 44100;
constexpr int kBufferFrames = 1024;  // about 23 ms: low latency for effects, no underruns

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
        const float frac =
            static_cast<float>(scaled % static_cast<std::uint64_t>(toRate)) / static_cast<float>(toRate);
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
    // From here on the object's end closes the device and the audio subsystem again.
    std::unique_ptr<MixerAudio> audio(new MixerAudio(kRequestedRate));
    // 16-bit stereo, as the game's mixer writes it; SDL converts if the device wants another.
    // The device opens paused: nothing is mixed before the mixer runs at the device's rate.
    SDL_AudioSpec wanted{};
    wanted.freq = kRequestedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kBufferFrames;
    wanted.callback = &MixerAudio::Fill;
    wanted.userdata = audio.get();
    SDL_AudioSpec obtained{};
    audio->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio->device == 0) {
        if (error != nullptr) *error = SDL_GetError();
        return nullptr;
    }
    if (obtained.format != AUDIO_S16SYS || obtained.channels != 2) {
        if (error != nullptr) *error = "the audio device took no 16-bit stereo";
        return nullptr;
    }
    if (obtained.freq != audio->mixer.SampleRate()) audio->mixer = VoiceMixer(obtained.freq);
    SDL_PauseAudioDevice(audio->device, 0);
    return audio;
}

MixerAudio::MixerAudio(int deviceRate) : mixer(deviceRate) {}

MixerAudio::~MixerAudio() {
    if (closing.joinable()) {
        closing.join();
    } else if (device != 0) {
        SDL_CloseAudioDevice(device);  // returns once the callback is not running
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::BeginClose() {
    if (device == 0 || closing.joinable()) return false;
    const std::uint32_t open = device;
    device = 0;
    closing = std::thread([open] { SDL_CloseAudioDevice(open); });
    return true;
}

void MixerAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    const std::lock_guard<std::mutex> held(audio->lock);
    audio->mixer.Mix(reinterpret_cast<std::int16_t*>(stream),
                     static_cast<std::size_t>(std::max(bytes, 0)) / (2 * sizeof(std::int16_t)));
}

const VoiceMixer::Pcm* MixerAudio::PcmFor(const AudioClip& clip) {
    if (const VoiceMixer::Pcm* known = mixer.Find(clip)) return known;
    std::unique_ptr<VoiceMixer::Pcm> stale;
    {
        const std::lock_guard<std::mutex> held(lock);
        stale = mixer.Forget(&clip);  // another clip lived where this one does
    }
    // Converted outside the lock: the device's thread goes on mixing meanwhile. The table of
    // conversions is only ever touched here, on the game's thread.
    return mixer.Prepare(clip);
}

void MixerAudio::Play(const AudioRequest& request, const AudioClip* clip) {
    const VoiceMixer::Pcm* pcm = clip != nullptr ? PcmFor(*clip) : nullptr;
    const std::lock_guard<std::mutex> held(lock);
    mixer.Stop(request.source, true);
    if (pcm != nullptr) mixer.Start(request.source, true, *pcm, request.loop, request.volume);
}

void MixerAudio::PlayOneShot(const AudioRequest& request, const AudioClip& clip) {
    const VoiceMixer::Pcm* pcm = PcmFor(clip);
    if (pcm == nullptr) return;
    const std::lock_guard<std::mutex> held(lock);
    mixer.Start(request.source, false, *pcm, false, request.volume, request.placement);
}

void MixerAudio::Stop(const AudioRequest& request) {
    const std::lock_guard<std::mutex> held(lock);
    mixer.Stop(request.source, false);
}

void MixerAudio::RemoveSource(int source) {
    const std::lock_guard<std::mutex> held(lock);
    mixer.Stop(source, false);
}

int MixerAudio::PlayingChannels() const {
    const std::lock_guard<std::mutex> held(lock);
    return mixer.Playing();
}
