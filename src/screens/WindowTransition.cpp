/*
 * Shows and removes a window by requesting tweens for its content and backdrop, then deactivates
 * or destroys the window when a removal ends. Both forms of `OnWindowAdded` lead to `Show`, and
 * both forms of `OnWindowRemove` lead to `Remove`, which either ends the removal at once or leaves
 * that to a real-time wait. `removalPending` ties the two together: a new showing calls the wait
 * off, and a deactivation during it does the cleanup early. The resting position and scale are
 * noted before an opening tween is requested, because the end of a removal restores them.
 */
#include "screens/WindowTransition.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace {
constexpr Vec3 kNoScale{0.0f, 0.0f, 0.0f};

TweenArgs ContentArgs(float seconds, Ease ease, bool realTime) {
    TweenArgs args;
    args.Set("easeType", TweenArgs::Value(ease));
    args.Set("time", seconds);
    args.Set("islocal", true);
    if (realTime) args.Set("ignoretimescale", true);
    return args;
}
}  // namespace

// Registers the methods under the names they are called by; the name given to the tween as
// `onupdate` has to be among them for a fade to reach `OnOpacityUpdate`.
WindowTransition::WindowTransition() {
    DefineValueOperation(kOnOpacityUpdate, &WindowTransition::OnOpacityUpdate);
    DefineOperation(kOnRemoveTransitionComplete, &WindowTransition::OnRemoveTransitionComplete);
    DefineOperation("AnimateWindowOnLoad", &WindowTransition::AnimateWindowOnLoad);
    DefineOperation("FadeInBackLayOnLoad", &WindowTransition::FadeInBackLayOnLoad);
    DefineOperation("AnimateWindowOnDestroy", &WindowTransition::AnimateWindowOnDestroy);
    DefineOperation("FadeOutBacklayOnDestroy", &WindowTransition::FadeOutBacklayOnDestroy);
}

void WindowTransition::OnWindowAdded() {
    Show(ContentMove::Scale, true);
}
void WindowTransition::OnWindowAdded(bool move) {
    Show(ContentMove::Slide, move);
}
void WindowTransition::OnWindowRemove() {
    Remove(ContentMove::Scale, true);
}
void WindowTransition::OnWindowRemove(bool move) {
    Remove(ContentMove::Slide, move);
}

void WindowTransition::Record() {
    if (removalPending || Tween::Count(*WindowContent) > 0) {
        // The content is part-way through an earlier animation: recording it there would keep
        // the window at that size or place from now on. Open from its resting values instead.
        WindowContent->SetLocalPosition(initialPosition);
        WindowContent->SetLocalScale(initialScale);
        return;
    }
    initialPosition = WindowContent->LocalPosition();
    initialScale = WindowContent->LocalScale();
}

// `from` and `to` are alphas. The tween runs on the backdrop's object, not on the content, so with
// separate objects a running fade does not count in `Record` or `Opening`.
void WindowTransition::RequestBackdrop(float from, float to, float seconds, bool realTime) {
    if (BackLay == nullptr) return;
    TweenArgs args;
    args.Set("From", from);
    args.Set("To", to);
    args.Set("Time", seconds);
    args.Set("onupdate", kOnOpacityUpdate);
    if (realTime) args.Set("ignoretimescale", true);
    Tween::Request(*BackLay->gameObject, TweenKind::Value, args);
}

void WindowTransition::Show(ContentMove kind, bool animate) {
    // A window shown again during its removal still has its presses switched off, so they come
    // back on whether or not anything animates.
    SetTakesPresses(true);
    if (removalPending) {
        // Shown again before its removal ended: the removal is called off, so the window
        // stays, opening from its resting size and place.
        StopRoutine(kRemoveLater);
        if (WindowContent != nullptr) {
            Tween::StopAll(*WindowContent);
            WindowContent->SetLocalPosition(initialPosition);
            WindowContent->SetLocalScale(initialScale);
        }
        removalPending = false;
    }
    if (doAnimateOnLoad && WindowContent != nullptr && animate) {
        // Has to come before the request, while the content is still at rest. After a called-off
        // removal the resting values have just been put back, so either branch of `Record` leaves
        // them unchanged.
        Record();
        TweenArgs args = ContentArgs(TransitionDuration, Ease::BackOut, true);
        if (kind == ContentMove::Scale) {
            args.Set("scale", TweenArgs::Value(kNoScale));
            Tween::Request(*WindowContent, TweenKind::ScaleFrom, args);
        } else {
            // Content resting at x 0 starts at -600 and moves right; `Remove` sends it on to +600.
            args.Set("x", -kSlideDistance);
            Tween::Request(*WindowContent, TweenKind::MoveFrom, args);
        }
    }
    if (doFadeInBackLayOnLoad) RequestBackdrop(0.0f, TransitionDuration, kFadeInTime, true);
}

bool WindowTransition::Opening() const {
    // A closing animation counts as a tween too, so the count alone cannot tell opening from
    // closing. With the default times this turns false after about 0.35 s, while the backdrop
    // fades until 0.5 s.
    return !removalPending && WindowContent != nullptr && Tween::Count(*WindowContent) > 0;
}

void WindowTransition::SetTakesPresses(bool on) {
    // A window on its way out lets presses through to the screen it uncovers.
    auto* group = gameObject->GetComponent<CanvasGroup>();
    if (group == nullptr) {
        // Without a group nothing holds presses back, so one is added only when they first have to
        // be switched off.
        if (on) return;
        group = gameObject->AddComponent<CanvasGroup>();
    }
    group->blocksRaycasts = on;
    group->interactable = on;
}

void WindowTransition::Remove(ContentMove kind, bool animate) {
    SetTakesPresses(false);
    if (doAnimateOnDestroy && WindowContent != nullptr && animate) {
        TweenArgs args = ContentArgs(TransitionDuration, Ease::BackIn, true);
        if (kind == ContentMove::Scale) {
            args.Set("scale", TweenArgs::Value(kNoScale));
            Tween::Request(*WindowContent, TweenKind::ScaleTo, args);
        } else {
            args.Set("x", kSlideDistance);
            Tween::Request(*WindowContent, TweenKind::MoveTo, args);
        }
        if (doFadeOutBacklayOnDestroy) RequestBackdrop(TransitionDuration, 0.0f, TransitionDuration, true);
        // The wait is fixed at 0.5 s: the default 0.35 s animation finishes 0.15 s before it, but
        // a `TransitionDuration` above 0.5 would be cut short.
        EndRemovalLater();
        return;
    }
    if (doFadeOutBacklayOnDestroy) {
        // Like the end of the removal, the fade runs on real time, so it also ends with the
        // game clock stopped.
        RequestBackdrop(TransitionDuration, 0.0f, TransitionDuration, true);
        EndRemovalLater();
        return;
    }
    // With nothing to animate or fade, the window is gone before this call returns.
    OnRemoveTransitionComplete();
}

void WindowTransition::EndRemovalLater() {
    // A second removal of the same window before the first ended ends with the first.
    if (removalPending) return;
    removalPending = true;
    StartRoutine(kRemoveLater, RemoveLater());
}

Routine WindowTransition::RemoveLater() {
    co_await WaitForSecondsRealtime{kRemoveDelay};
    OnRemoveTransitionComplete();
}

void WindowTransition::OnDisable() {
    if (!removalPending) return;
    // Taken away at once while closing: the removal's end will not come, so its reset is
    // done now.
    SetTakesPresses(true);
    // Comes last because it may destroy the window.
    EndRemoval();
}

void WindowTransition::OnOpacityUpdate(float Opacity) {
    if (BackLay == nullptr) return;
    Color c = BackLay->color;
    c.a = Opacity;
    BackLay->color = c;
}

void WindowTransition::OnRemoveTransitionComplete() {
    StopRoutine(kRemoveLater);
    // True means the window was handed over for destruction, so it is not touched again. Otherwise
    // `removalPending` is already false here, and the `OnDisable` that follows deactivation
    // returns early instead of ending the removal twice.
    if (EndRemoval()) return;
    gameObject->SetActive(false);
    SetTakesPresses(true);
}

bool WindowTransition::EndRemoval() {
    removalPending = false;
    if (DestroyOnFinish) {
        gameObject->GetScene().Destroy(*gameObject);
        return true;
    }
    if (WindowContent != nullptr) {
        // Tweens stop before the values are restored, since one still running would move the
        // content away again.
        Tween::StopAll(*WindowContent);
        WindowContent->SetLocalPosition(initialPosition);
        WindowContent->SetLocalScale(initialScale);
    }
    return false;
}

// Leaves the resting values and `removalPending` alone, and brings content in from +600, the side
// opposite to `Show`.
void WindowTransition::AnimateWindowOnLoad() {
    if (doAnimateOnLoad && WindowContent != nullptr) {
        TweenArgs args = ContentArgs(TransitionDuration, Ease::BackOut, false);
        args.Set("x", kSlideDistance);
        Tween::Request(*WindowContent, TweenKind::MoveFrom, args);
    }
    FadeInBackLayOnLoad();
}

void WindowTransition::FadeInBackLayOnLoad() {
    if (doFadeInBackLayOnLoad) RequestBackdrop(0.0f, kUnboundFadeAlpha, TransitionDuration, false);
}

// Only requests tweens: the window stays active afterwards, with its content left out at the side.
void WindowTransition::AnimateWindowOnDestroy() {
    if (doAnimateOnDestroy && WindowContent != nullptr) {
        TweenArgs args = ContentArgs(TransitionDuration, Ease::BackIn, false);
        args.Set("x", -kSlideDistance);
        Tween::Request(*WindowContent, TweenKind::MoveTo, args);
    }
    FadeOutBacklayOnDestroy();
}

void WindowTransition::FadeOutBacklayOnDestroy() {
    if (doFadeOutBacklayOnDestroy) RequestBackdrop(kUnboundFadeAlpha, 0.0f, TransitionDuration, false);
}
