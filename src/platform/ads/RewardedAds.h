#pragma once

#include <functional>
#include <string_view>

#include "platform/EngineSystem.h"

class Engine;

/// How a shown rewarded video ended.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// A rewarded-video advertising service: initialised once with the game's identifier, asked
/// whether a placement can show a video now, and asked to show one. It takes part in the frame
/// as an engine-wide system, so results always arrive on the main thread between frames.
class RewardedAds : public EngineSystem {
public:
    /// Receives the end of a shown video.
    using ResultHandler = std::function<void(ShowResult)>;

    virtual bool IsInitialized() const = 0;
    /// Starts the service for `gameId`; `testMode` asks for test videos.
    virtual void Initialize(std::string_view gameId, bool testMode) = 0;
    /// Whether a video of `placement` can be shown now.
    virtual bool IsReady(std::string_view placement) const = 0;
    /// Starts a video of `placement` and returns at once. `handler` is called exactly once, in
    /// a later frame, on the main thread: finished when watched to the end, skipped when the
    /// player skipped it, failed when it could not be shown (not ready, already showing).
    virtual void Show(std::string_view placement, ResultHandler handler) = 0;

    /// The engine's service, or null.
    static RewardedAds* Find(const Engine& engine);
    /// The engine's service; a headless one is added when there is none.
    static RewardedAds& Of(Engine& engine);

    /// The text a trace writes for a result: "failed", "skipped", "finished".
    static const char* ResultName(ShowResult result);
};
