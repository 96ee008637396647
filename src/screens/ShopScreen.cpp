#include "screens/ShopScreen.h"

#include "core/Prefs.h"
#include "core/StoredKeys.h"
#include "platform/ui/Text.h"
#include "screens/GameManager.h"

void ShopScreen::OnEnable() {
    InitializePaddleLabels();
    SelectPaddle();
}

bool ShopScreen::HasLabel(int index) const {
    return index >= 0 && index < static_cast<int>(statusLabels.size()) && statusLabels[index] != nullptr;
}

void ShopScreen::SetLabel(int index, const char* text) {
    if (HasLabel(index)) statusLabels[index]->SetText(text);
}

void ShopScreen::InitializePaddleLabels() {
    for (int i = 0; i < static_cast<int>(statusLabels.size()); ++i) SetLabel(i, kSelect);
}

void ShopScreen::SelectPaddle() {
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
