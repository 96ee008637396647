#include "platform/audio/HeadlessAudio.h"

void HeadlessAudio::Play(const AudioRequest& request, const AudioClip*) {
    Record(request);
}

void HeadlessAudio::PlayOneShot(const AudioRequest& request, const AudioClip&) {
    Record(request);
}

void HeadlessAudio::Stop(const AudioRequest& request) {
    Record(request);
}

void HeadlessAudio::Record(const AudioRequest& request) {
    if (requests.size() >= kMaxRecorded) requests.pop_front();
    requests.push_back(request);
    ++total;
}
