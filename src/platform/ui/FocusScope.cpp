/*
 * Has the scene's event system, if there is one, forget a disabled scope.
 */
#include "platform/ui/FocusScope.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/EventSystem.h"

void FocusScope::OnDisable() {
    if (auto* events = gameObject->GetScene().FindSystem<EventSystem>()) events->ForgetScope(*this);
}
