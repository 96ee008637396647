#include "screens/GreetingText.h"

#include "platform/GameObject.h"

GreetingText::GreetingText() { DefineOperation(kDeactivate, &GreetingText::Deactivate); }

void GreetingText::Deactivate() { gameObject->SetActive(false); }
