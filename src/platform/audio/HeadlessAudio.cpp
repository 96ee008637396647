/*
 * Stores the three kinds of request in one bounded log, leaving the clips themselves unused.
 */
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
    requests.Push(request);
    // Counted apart from the log, whose size stops growing once it is full.
    ++total;
}
