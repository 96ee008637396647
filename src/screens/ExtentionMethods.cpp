/*
 * Looks up the window's WindowTransition and forwards the call to it, reporting through the result
 * whether one was found.
 */
#include "screens/ExtentionMethods.h"

#include "platform/GameObject.h"
#include "screens/WindowTransition.h"

bool ExtentionMethods::OnWindowLoad(GameObject& target, bool move) {
    auto* transition = target.GetComponent<WindowTransition>();
    if (transition == nullptr) return false;
    if (move) {
        transition->OnWindowAdded(true);
    } else {
        transition->OnWindowAdded();
    }
    return true;
}

bool ExtentionMethods::OnWindowRemove(GameObject& target, bool move) {
    auto* transition = target.GetComponent<WindowTransition>();
    // GameManager's ScaleOut and SlideOut ignore this result, so a screen without a transition
    // stays active there.
    if (transition == nullptr) return false;
    if (move) {
        transition->OnWindowRemove(true);
    } else {
        transition->OnWindowRemove();
    }
    return true;
}
