/*
 * Builds the Markdown table of screens and splices it into a document between two marker comments.
 * Rewrite finds the markers, keeps the text on either side of them and puts fresh markers with a
 * fresh ScreenTable in between. ScreenTable makes one row for each ScreenKind, and the helpers
 * turn its buttons, back key and clock into cell text. No file is touched here: a missing marker
 * comes back as an error string beside the unchanged document.
 */
#include "AutomationDoc.h"

#include <initializer_list>
#include <string>

namespace {
constexpr std::string_view kScreensPart = "screens";

/// The parts one after the other (appended, not added: GCC 12 misreads `"text" + string` at
/// -O2 as an overlapping copy and warns).
std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) out.append(part);
    return out;
}

std::string Code(std::string_view name) {
    return Cat({"`", name, "`"});
}

std::string Buttons(const ScreenKind& kind) {
    std::string out;
    for (const char* name : kind.buttons) {
        // Null entries are skipped wherever they stand, so a kind with no names gives an empty
        // cell.
        if (name == nullptr) continue;
        if (!out.empty()) out += ", ";
        // Numbered buttons go by their prefix: one for each look.
        if (std::string_view(name) == ButtonNames::kChoosePaddlePrefix) {
            // With a prefix P the cell shows P0 … PN; the N is a literal letter, not a count.
            out += Cat({Code(Cat({name, "0"})), " … ", Code(Cat({name, "N"}))});
        } else {
            out += Code(name);
        }
    }
    return out;
}

std::string BackKeyText(const ScreenKind& kind) {
    switch (kind.back) {
        case BackKey::ShowQuit:
            return Cat({"shows ", Code(ScreenNames::kQuitScreen)});
        case BackKey::Close:
            return Cat({"closes it; ", Code(kind.backTo), " becomes current"});
        case BackKey::Resume:
            return Cat({"resumes play; ", Code(ScreenNames::kGamePlayScreen), " becomes current"});
        case BackKey::DeclineOffer:
            return Cat({"declines the offer, as ", Code(ButtonNames::kNoReward)});
        case BackKey::Pause:
            return Cat({"pauses the game, as ", Code(ButtonNames::kPause)});
        case BackKey::Home:
            return Cat({"leaves for the menu, as ", Code(ButtonNames::kHome)});
        case BackKey::CloseTutorial:
            return Cat({"closes it without storing that it was seen; ", Code(ScreenNames::kGamePlayScreen),
                        " becomes current"});
    }
    // Reached only when no case matches: a new BackKey without a case here would get an empty
    // cell.
    return {};
}

std::string ClockText(const ScreenKind& kind) {
    // An empty freezes means the clock runs on; this test must come before the dereference below.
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
    return Cat(
        {"<!-- begin ", part,
         ": written from src/screens/ScreenKinds.h by `cmake --build build/ci --target automation-doc`; "
         "edit the table there -->"});
}

std::string EndLine(std::string_view part) {
    return Cat({"<!-- end ", part, " -->"});
}
}  // namespace

std::string AutomationDoc::ScreenTable(std::span<const ScreenKind> kinds) {
    std::string out =
        "| screen | what it is | buttons | focus opens on | back key | game clock |\n"
        "|---|---|---|---|---|---|\n";
    for (const ScreenKind& kind : kinds) {
        out += Cat({"| ", Code(kind.name), " | ", kind.what, " | ", Buttons(kind), " | ",
                    Code(kind.mainButton), " | ", BackKeyText(kind), " | ", ClockText(kind), " |\n"});
    }
    return out;
}

AutomationDoc::Rewritten AutomationDoc::Rewrite(std::string_view doc) {
    // The prefix ends at the colon, so a begin line with different wording after it is still found
    // and then replaced.
    const std::string beginPrefix = Cat({"<!-- begin ", kScreensPart, ":"});
    const std::string end = EndLine(kScreensPart);
    const std::size_t begin = doc.find(beginPrefix);
    // The marker must open a line; testing for offset 0 first keeps doc[begin - 1] in range.
    if (begin == std::string_view::npos || (begin != 0 && doc[begin - 1] != '\n')) {
        return {std::string(doc),
                Cat({"no line starting '", beginPrefix, "'; put it where the table of screens goes"})};
    }
    // Searching from the begin marker ignores an end marker that stands before it.
    const std::size_t stop = doc.find(end, begin);
    if (stop == std::string_view::npos) {
        return {std::string(doc), Cat({"no line '", end, "' after the table of screens' begin line"})};
    }
    std::string text(doc.substr(0, begin));
    text += Cat({BeginLine(kScreensPart), "\n\n", ScreenTable(), "\n", end});
    // The tail starts right after the end marker and brings its own newline, so rewriting an
    // up-to-date document gives identical text.
    text += doc.substr(stop + end.size());
    return {text, {}};
}
