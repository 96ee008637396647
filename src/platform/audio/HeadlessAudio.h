#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/audio/AudioBackend.h"

/// The most recent audio requests, oldest first, in storage reserved once: recording a request
/// never allocates once the log exists, so a long headless run neither grows nor churns memory.
class AudioRequestLog {
public:
    explicit AudioRequestLog(std::size_t capacity) : cap(capacity) { slots.reserve(capacity); }

    void Push(const AudioRequest& request) {
        if (slots.size() < cap) {
            slots.push_back(request);
            return;
        }
        slots[head] = request;  // overwrite the oldest; the string keeps its storage
        head = (head + 1) % cap;
    }
    std::size_t size() const { return slots.size(); }
    bool empty() const { return slots.empty(); }
    /// The i-th request, 0 the oldest kept.
    const AudioRequest& operator[](std::size_t i) const { return slots[(head + i) % slots.size()]; }
    const AudioRequest& front() const { return (*this)[0]; }
    const AudioRequest& back() const { return (*this)[slots.size() - 1]; }
    void clear() {
        slots.clear();
        head = 0;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AudioRequest;
        using difference_type = std::ptrdiff_t;
        using pointer = const AudioRequest*;
        using reference = const AudioRequest&;
        const_iterator(const AudioRequestLog* l, std::size_t i) : log(l), index(i) {}
        reference operator*() const { return (*log)[index]; }
        pointer operator->() const { return &(*log)[index]; }
        const_iterator& operator++() {
            ++index;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return index == o.index; }
        bool operator!=(const const_iterator& o) const { return index != o.index; }

    private:
        const AudioRequestLog* log;
        std::size_t index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, slots.size()}; }

private:
    std::vector<AudioRequest> slots;
    std::size_t cap;
    std::size_t head = 0;  // index of the oldest once the log is full
};

/// Makes no sound and records every request, oldest first. Serves headless runs, tests and a
/// machine without an audio device. Keeps at most kMaxRecorded requests (the oldest go first),
/// so a long run's memory stays bounded.
class HeadlessAudio final : public AudioBackend {
public:
    static constexpr std::size_t kMaxRecorded = 10000;

    void Play(const AudioRequest& request, const AudioClip* clip) override;
    void PlayOneShot(const AudioRequest& request, const AudioClip& clip) override;
    void Stop(const AudioRequest& request) override;

    const AudioRequestLog& Requests() const { return requests; }
    /// Every request ever recorded, including those dropped to keep within kMaxRecorded.
    std::size_t TotalRecorded() const { return total; }
    void Clear() { requests.clear(); }

private:
    void Record(const AudioRequest& request);

    AudioRequestLog requests{kMaxRecorded};
    std::size_t total = 0;
};
