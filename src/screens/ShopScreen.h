#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class Text;

/// The paddle selection: one status label per paddle look, "Selected" on the chosen one and
/// "Select" on the others, each in its own colours so the chosen look stands out at a glance.
/// The choice is stored and the paddle takes it at the next game start.
class ShopScreen final : public Component {
public:
    static constexpr const char* kSelected = "Selected";
    static constexpr const char* kSelect = "Select";

    /// How a status reads: the label's colour and the fill of the button it sits on.
    struct StatusLook {
        Color fill;
        Color text;
    };

    /// The status label of each look, in look order.
    std::vector<Text*> statusLabels;
    StatusLook selectLook{Color::Rgb8(74, 102, 160), Color::White()};
    StatusLook selectedLook{Color::Rgb8(72, 196, 122), Color::Rgb8(10, 40, 22)};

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
