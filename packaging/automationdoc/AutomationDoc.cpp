#include "AutomationDoc.h"

#include <string>

namespace {
constexpr std::string_view kScreensPart = "screens";

std::string Code(std::string_view name) {
    return "`" + std::string(name) + "`";
}

std::string Buttons(const ScreenKind& kind) {
    std::string out;
    for (const char* name : kind.buttons) {
        if (name == nullptr) continue;
        if (!out.empty()) out += ", ";
        // Numbered buttons go by their prefix: one for each look.
        if (std::string_view(name) == ButtonNames::kChoosePaddlePrefix) {
            out += Code(std::string(name) + "0") + " … " + Code(std::string(name) + "N");
        } else {
            out += Code(name);
        }
    }
    return out;
}

std::string BackKeyText(const ScreenKind& kind) {
    switch (kind.back) {
        case BackKey::ShowQuit:
            return "shows " + Code(ScreenNames::kQuitScreen);
        case BackKey::Close:
            return "closes it; " + Code(kind.backTo) + " becomes current";
        case BackKey::Resume:
            return "resumes play; " + Code(ScreenNames::kGamePlayScreen) + " becomes current";
        case BackKey::DeclineOffer:
            return "declines the offer, as " + Code(ButtonNames::kNoReward);
        case BackKey::Pause:
            return "pauses the game, as " + Code(ButtonNames::kPause);
        case BackKey::Home:
            return "leaves for the menu, as " + Code(ButtonNames::kHome);
        case BackKey::CloseTutorial:
            return "closes it without storing that it was seen; " + Code(ScreenNames::kGamePlayScreen) +
                   " becomes current";
    }
    return {};
}

std::string ClockText(const ScreenKind& kind) {
    if (!kind.freezes) return "runs";
    switch (*kind.freezes) {
        case Freeze::Pause:
            return "stops while it is shown";
        case Freeze::Tutorial:
            return "stops until it is closed";
        case Freeze::SecondChance:
            return "stops until the offer is answered";
    }
    return {};
}

std::string BeginLine(std::string_view part) {
    return "<!-- begin " + std::string(part) +
           ": written from src/screens/ScreenKinds.h by `cmake --build build/ci --target automation-doc`; "
           "edit the table there -->";
}

std::string EndLine(std::string_view part) {
    return "<!-- end " + std::string(part) + " -->";
}
}  // namespace

std::string AutomationDoc::ScreenTable(std::span<const ScreenKind> kinds) {
    std::string out =
        "| screen | what it is | buttons | focus opens on | back key | game clock |\n"
        "|---|---|---|---|---|---|\n";
    for (const ScreenKind& kind : kinds) {
        out += "| " + Code(kind.name) + " | " + kind.what + " | " + Buttons(kind) + " | " +
               Code(kind.mainButton) + " | " + BackKeyText(kind) + " | " + ClockText(kind) + " |\n";
    }
    return out;
}

AutomationDoc::Rewritten AutomationDoc::Rewrite(std::string_view doc) {
    const std::string beginPrefix = "<!-- begin " + std::string(kScreensPart) + ":";
    const std::string end = EndLine(kScreensPart);
    const std::size_t begin = doc.find(beginPrefix);
    if (begin == std::string_view::npos || (begin != 0 && doc[begin - 1] != '\n')) {
        return {std::string(doc),
                "no line starting '" + beginPrefix + "'; put it where the table of screens goes"};
    }
    const std::size_t stop = doc.find(end, begin);
    if (stop == std::string_view::npos) {
        return {std::string(doc), "no line '" + end + "' after the table of screens' begin line"};
    }
    std::string text(doc.substr(0, begin));
    text += BeginLine(kScreensPart) + "\n\n" + ScreenTable() + "\n" + end;
    text += doc.substr(stop + end.size());
    return {text, {}};
}
