#pragma once

class GameObject;

/// The screen manager's entry points to a window's transitions.
class ExtentionMethods {
public:
    /// Plays the opening of `target`'s `WindowTransition` (sliding with `move`, else scaling);
    /// false, with nothing changed, when the target has none.
    static bool OnWindowLoad(GameObject& target, bool move);
    /// Starts the removal of `target`'s `WindowTransition` (sliding with `move`, else
    /// scaling); false, with nothing changed, when the target has none.
    static bool OnWindowRemove(GameObject& target, bool move);
};
