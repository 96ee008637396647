#pragma once

#include <vector>

#include "platform/Component.h"

class Text;

/// The paddle selection: one status label per paddle look, "Selected" on the chosen one and
/// "Select" on the others. The choice is stored and the paddle takes it at the next game start.
class ShopScreen final : public Component {
public:
    static constexpr const char* kSelected = "Selected";
    static constexpr const char* kSelect = "Select";

    /// The status label of each look, in look order.
    std::vector<Text*> statusLabels;

    /// Sets every label to "Select".
    void InitializePaddleLabels();
    /// Moves "Selected" from the label it was on to the stored look's label.
    void SelectPaddle();
    /// Stores look `index` as the chosen one and marks it; an index without a label is
    /// ignored.
    void ChoosePaddle(int index);
    void OnCloseClicked();

    int SelectedIndex() const { return selectedIndex; }

    void OnEnable() override;

private:
    bool HasLabel(int index) const;
    void SetLabel(int index, const char* text);

    int selectedIndex = 0;
};
