/*
 * Keeps the status labels in step with the stored look index. Enabling the screen resets every
 * label and then marks the stored look; choosing a look writes the index and reads it back through
 * the same path, so the display follows the store.
 */
#include "screens/ShopScreen.h"

#include <string_view>

#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/GameManager.h"

void ShopScreen::OnEnable() {
    InitializePaddleLabels();
    SelectPaddle();
}

bool ShopScreen::HasLabel(int index) const {
    // The range is tested before the element is read; a null entry counts as no label.
    return index >= 0 && index < static_cast<int>(statusLabels.size()) && statusLabels[index] != nullptr;
}

void ShopScreen::SetLabel(int index, const char* text) {
    if (!HasLabel(index)) return;
    Text* label = statusLabels[static_cast<std::size_t>(index)];
    label->SetText(text);
    // Compares the characters, not the pointers, so any text equal to kSelected gets the selected
    // colours.
    const StatusLook& look = std::string_view(text) == kSelected ? selectedLook : selectLook;
    label->color = look.text;
    // The label sits on its look's button: the button wears the status too.
    if (GameObject* button = label->gameObject->Parent()) {
        if (auto* fill = button->GetComponent<Image>()) fill->color = look.fill;
    }
}

void ShopScreen::InitializePaddleLabels() {
    for (int i = 0; i < static_cast<int>(statusLabels.size()); ++i) SetLabel(i, kSelect);
}

void ShopScreen::SelectPaddle() {
    // The old mark is cleared before the new one is set, so choosing the same look again still
    // ends on "Selected". Going from 1 to 3 resets label 1 and marks label 3.
    SetLabel(selectedIndex, kSelect);
    // A stored index without a look (an edited store) shows the first look, as the paddle does.
    const int stored = Prefs::GetInt(StoredKeys::kSelectedIndex, StoredKeys::kSelectedIndexDefault);
    selectedIndex = HasLabel(stored) ? stored : StoredKeys::kSelectedIndexDefault;
    SetLabel(selectedIndex, kSelected);
}

void ShopScreen::ChoosePaddle(int index) {
    if (!HasLabel(index)) return;
    Prefs::SetInt(StoredKeys::kSelectedIndex, index);
    SelectPaddle();
}

void ShopScreen::OnCloseClicked() {
    GameManager::instance->PlayButtonClickSound();
    GameManager::instance->OnShopScreenClose(gameObject);
}
