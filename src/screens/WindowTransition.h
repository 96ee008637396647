#pragma once

#include "platform/Component.h"
#include "platform/Math.h"

class GameObject;
class Image;

/// Opens and closes a window: its content grows from nothing (or slides in from the left)
/// with a short overshoot while its backdrop fades in; on removal the content shrinks (or
/// slides out to the right), the backdrop fades out, and 0.5 s of game time later the window
/// is deactivated and its content put back where it was. The content animations, the fades
/// of the screen manager's transitions and the end of a removal run on real time, so a
/// window closed while the game clock stands still still goes away.
class WindowTransition final : public Component {
public:
    /// Receives each backdrop fade value from the tweening facility.
    static constexpr const char* kOnOpacityUpdate = "OnOpacityUpdate";
    /// Called by name when a removal ends.
    static constexpr const char* kOnRemoveTransitionComplete = "OnRemoveTransitionComplete";
    /// The routine that waits for the end of a removal.
    static constexpr const char* kRemoveLater = "RemoveLater";
    /// Real seconds from a removal request to its end, whatever `TransitionDuration` is.
    static constexpr float kRemoveDelay = 0.5f;
    /// Seconds the backdrop takes to fade in on showing.
    static constexpr float kFadeInTime = 0.5f;
    /// How far, in canvas units, sliding content starts left of and leaves right of its place.
    static constexpr float kSlideDistance = 600.0f;
    /// The backdrop's alpha reached by the unbound fade-in.
    static constexpr float kUnboundFadeAlpha = 0.5f;

    bool doAnimateOnLoad = true;
    bool doAnimateOnDestroy = true;
    bool doFadeInBackLayOnLoad = true;
    bool doFadeOutBacklayOnDestroy = true;
    /// At the end of a removal, destroy the window instead of deactivating it.
    bool DestroyOnFinish = false;
    /// The backdrop: the image on the window's own root object.
    Image* BackLay = nullptr;
    /// The part of the window that scales or slides.
    GameObject* WindowContent = nullptr;
    /// Seconds of the content animations; also the backdrop's alpha when faded in and the
    /// seconds of its fade-out.
    float TransitionDuration = 0.35f;

    WindowTransition();

    /// Shows by scaling.
    void OnWindowAdded();
    /// Shows by sliding when `move` is true; otherwise only fades the backdrop in.
    void OnWindowAdded(bool move);
    /// Takes away by scaling.
    void OnWindowRemove();
    /// Takes away by sliding when `move` is true; otherwise without a content animation.
    void OnWindowRemove(bool move);
    /// Sets the backdrop's alpha, keeping its colour.
    void OnOpacityUpdate(float Opacity);
    /// The end of a removal: destroys the window, or resets its content and deactivates it.
    void OnRemoveTransitionComplete();
    /// True between a removal request and its end.
    bool RemovalPending() const { return removalPending; }
    /// True while the window is shown and its content still grows or slides into place: its
    /// buttons are not yet where they will stay.
    bool Opening() const;

    void OnDisable() override;

    // Bound by templates only; they run on game time and have no end of removal.
    /// Content in from the right, then `FadeInBackLayOnLoad`.
    void AnimateWindowOnLoad();
    /// Backdrop from 0 to 0.5 in `TransitionDuration`.
    void FadeInBackLayOnLoad();
    /// Content out to the left, then `FadeOutBacklayOnDestroy`.
    void AnimateWindowOnDestroy();
    /// Backdrop from 0.5 to 0 in `TransitionDuration`.
    void FadeOutBacklayOnDestroy();

    /// The content's resting local position and scale, recorded when an opening starts while
    /// no earlier animation of the content is under way.
    Vec3 InitialPosition() const { return initialPosition; }
    Vec3 InitialScale() const { return initialScale; }

private:
    enum class ContentMove { Scale, Slide };

    void Show(ContentMove kind, bool animate);
    void Remove(ContentMove kind, bool animate);
    void Record();
    void RequestBackdrop(float from, float to, float seconds, bool realTime);
    /// Whether the window's buttons take presses and its images stop them.
    void SetTakesPresses(bool on);
    /// Ends a removal: destroys the window when it is to be destroyed (then true), otherwise
    /// puts its content back where and as large as it was shown.
    bool EndRemoval();
    /// Ends the removal `kRemoveDelay` real seconds from now.
    void EndRemovalLater();
    /// Waits kRemoveDelay of real time, then ends the removal; ends with the window's
    /// deactivation, which puts the content back itself.
    Routine RemoveLater();

    Vec3 initialPosition;
    Vec3 initialScale{1.0f, 1.0f, 1.0f};
    bool removalPending = false;  // an end of removal has been asked for and not yet arrived
};
