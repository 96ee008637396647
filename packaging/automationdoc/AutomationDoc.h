#pragma once

#include <span>
#include <string>
#include <string_view>

#include "screens/ScreenKinds.h"

/// The parts of docs/automation.md that are written from the game's own tables, so that the
/// document names what the game has. Each part stands between a line
/// `<!-- begin NAME: … -->` and a line `<!-- end NAME -->`; what lies between is rewritten,
/// the rest of the document is kept as it is.
namespace AutomationDoc {
/// The table of screens (those of screens/ScreenKinds.h unless others are given): each screen's
/// name, what it is, its buttons, the button the focus opens on, what the back key does and
/// whether the game clock stops.
std::string ScreenTable(std::span<const ScreenKind> kinds = ScreenKinds::kAll);

struct Rewritten {
    std::string text;   ///< the document with every part written anew
    std::string error;  ///< why it could not be (a part's begin or end line missing); else empty
};
/// `doc` with each part written from the tables.
Rewritten Rewrite(std::string_view doc);
}  // namespace AutomationDoc
