#pragma once

#include "platform/Component.h"

/// The floor: a trigger area along the bottom of the play field. Whatever falls in leaves
/// play; an ordinary ball is reset to its plain look first.
class BottomArea final : public Component {
public:
    void OnTriggerEnter2D(Collider2D& other) override;
};
