#pragma once

/// The side of the games-service stand-in that scripts set: whether a player is signed in.
/// The stand-in implements it and announces itself through `ServiceControls::AttachGames`.
class GamesControl {
public:
    GamesControl() = default;
    GamesControl(const GamesControl&) = delete;
    GamesControl& operator=(const GamesControl&) = delete;
    virtual ~GamesControl() = default;

    virtual void SetSignedIn(bool signedIn) = 0;
};
