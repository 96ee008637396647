#pragma once

#include <string>

#include "platform/Component.h"

class Animator;

/// The main menu: plays the menu music while shown, raises its animator's "Menu" flag, and
/// hands play, settings, paddle selection, the games service's screens and the store link
/// on.
class MenuScreen final : public Component {
public:
    /// The animator's flag that is true while the menu is shown.
    static constexpr const char* kMenuParameter = "Menu";

    /// The store's details link for the game, without its query.
    std::string storeLink;
    /// The game's package identifier, passed to the store under the query key "id".
    std::string packageId;

    void OnPlayButtonClicked();
    void OnSettingButtonClicked();
    void OnShopClicked();
    /// Opens the games service's achievements screen.
    void ShowAchievemnet();
    /// Opens the games service's leaderboard screen.
    void showLeaderBoard();
    /// Asks the device to open the store's page of the game; when nothing opens it, a notice
    /// shows the link.
    void RateUS();
    /// The first line of the notice that shows the store link; the link is the second.
    static constexpr const char* kRateNotice = "Rate Corvella in the store:";
    /// Lowers the animator's "Menu" flag; for a binding in the template.
    void ResetAnimation();

    /// The link `RateUS` opens.
    std::string RateLink() const;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    Animator* anim = nullptr;  // taken from its own object when first started
};
