#pragma once

#include "platform/Component.h"

class GameObject;

/// The floor: a trigger area along the bottom of the play field. Whatever falls in leaves
/// play; an ordinary ball is reset to its plain look first.
///
/// A ball or power-up can also pass the floor without touching it: squeezed between the paddle
/// and a wall it may be thrown out through the wall and fall beside the floor, or be fast
/// enough to cross the thin area between two physics steps. Such a thing would fall for ever,
/// still in play, and the level or the game could never end; so whatever is in play and lower
/// than the floor's underside is taken as fallen in too.
class BottomArea final : public Component {
public:
    void OnTriggerEnter2D(Collider2D& other) override;
    void Update() override;

private:
    static void Fall(GameObject& fallen);
};
