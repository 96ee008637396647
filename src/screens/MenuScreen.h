#pragma once

#include <string>

#include "platform/Component.h"

class Animator;
class Text;

/// The main menu: plays the menu music while shown, raises its animator's "Menu" flag, and
/// hands play, settings, paddle selection, the games service's screens and the store link
/// on.
class MenuScreen final : public Component {
public:
    /// The animator's flag that is true while the menu is shown.
    static constexpr const char* kMenuParameter = "Menu";

    /// Shows the stored best score each time the menu is shown (set in the template).
    Text* bestTxt = nullptr;
    /// The page the rate button opens: the game's homepage (a setting of the build; empty
    /// while the game has none).
    std::string rateLink;

    void OnPlayButtonClicked();
    void OnSettingButtonClicked();
    void OnShopClicked();
    /// Opens the games service's achievements screen.
    void ShowAchievemnet();
    /// Opens the games service's leaderboard screen.
    void showLeaderBoard();
    /// Asks the desktop to open the game's page; when nothing opens it, the link goes on the
    /// clipboard and a notice says so (or, with no clipboard either, shows the link).
    void RateUS();
    /// The first line of the notice when the link is on the clipboard; the link is the second.
    static constexpr const char* kLinkCopiedNotice = "Link copied";
    /// The first line of the notice when the link could not be copied either.
    static constexpr const char* kRateNotice = "Rate Corvella at:";
    /// What the best score's label says before the number.
    static constexpr const char* kBestCaption = "BEST ";
    /// The notice of a build whose homepage is not set.
    static constexpr const char* kNoPageNotice = "Corvella has no web page yet";
    /// Lowers the animator's "Menu" flag; for a binding in the template.
    void ResetAnimation();

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Animator* anim = nullptr;  // taken from its own object when first started
};
