#pragma once

#include <array>
#include <string>

/// How the game is played with each kind of control, written once for every screen that
/// tells it (the first game's tutorial, the help screen), so that all of them say the same.
/// The keys are the ones the engine's input reads (platform/input/InputSystem.cpp).
namespace ControlTexts {
struct Control {
    const char* action;  ///< what it does, as the start of a sentence
    const char* how;     ///< with what, mouse and finger first, then keys, then the pad
};

inline constexpr std::array<Control, 3> kControls = {{
    {"Move the paddle", "drag with the mouse or a finger, hold the arrow keys or A/D, or tilt a pad's stick"},
    {"Pause and go back", "Escape, or B on a pad"},
    {"Full screen", "F11"},
}};

/// One control as a sentence: "Full screen: F11."
inline std::string Sentence(const Control& c) {
    return std::string(c.action) + ": " + c.how + ".";
}

/// The tutorial's step: how to move the paddle, every way.
inline std::string TutorialSteps() {
    return Sentence(kControls[0]);
}

/// The help screen's lines on the controls, one a control.
inline std::string HelpControls() {
    std::string text;
    for (const Control& c : kControls) {
        if (!text.empty()) text += "\n";
        text += Sentence(c);
    }
    return text;
}
}  // namespace ControlTexts
