#include "screens/Tutorial.h"

#include "platform/Clock.h"
#include "screens/GameManager.h"

void Tutorial::Close() {
    GameManager::instance->PlayButtonClickSound();
    Time::SetTimeScale(1.0f);
    GameManager::instance->TutorialClose();
}
