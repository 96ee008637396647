#pragma once

#include <cstddef>
#include <deque>

#include "platform/audio/AudioBackend.h"

/// Makes no sound and records every request, oldest first. Serves headless runs, tests and a
/// machine without an audio device. Keeps at most kMaxRecorded requests (the oldest go first),
/// so a long run's memory stays bounded.
class HeadlessAudio final : public AudioBackend {
public:
    static constexpr std::size_t kMaxRecorded = 10000;

    void Play(const AudioRequest& request, const AudioClip* clip) override;
    void PlayOneShot(const AudioRequest& request, const AudioClip& clip) override;
    void Stop(const AudioRequest& request) override;

    const std::deque<AudioRequest>& Requests() const { return requests; }
    /// Every request ever recorded, including those dropped to keep within kMaxRecorded.
    std::size_t TotalRecorded() const { return total; }
    void Clear() { requests.clear(); }

private:
    void Record(const AudioRequest& request);

    std::deque<AudioRequest> requests;
    std::size_t total = 0;
};
