#pragma once

#include "platform/Component.h"

/// An obstacle brick around or in front of the box. A ball, boost ball or bullet knocks it
/// out; a bomb ball takes out the brick's whole group (its parent) and itself.
class Brick final : public Component {
public:
    void OnCollisionEnter2D(const Collision2D& col) override;
};
