/*
 * Compares the button table in the code with the automation document, so that neither can change
 * alone. A paragraph is looked up by its wording, the names in backticks are collected into a set,
 * and that set is checked against the table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "screens/ButtonNames.h"
#include "screens/ScreenKinds.h"

// The button names are declared once; docs/automation.md, which scripts are written from,
// must name the same buttons.

namespace {
/// The paragraph of docs/automation.md that starts with `start`.
std::string DocParagraph(const std::string& start) {
    std::ifstream doc(std::string(CORVELLA_SOURCE_DIR) + "/docs/automation.md");
    std::string line;
    // Returns the first line containing the text, wherever it stands in it, so a paragraph must be
    // one unbroken line. A file that can't be opened gives an empty string, like text not found.
    while (std::getline(doc, line)) {
        if (line.find(start) != std::string::npos) return line;
    }
    return {};
}

/// Every `name` in backticks.
std::set<std::string> Quoted(const std::string& text) {
    std::set<std::string> out;
    // A quoted piece with a space or punctuation inside doesn't match and is left out.
    const std::regex quoted("`([A-Za-z0-9_]+)`");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator();
         ++it) {
        out.insert((*it)[1]);
    }
    return out;
}
}  // namespace

TEST(ButtonNames, TheScriptInterfaceDocumentNamesExactlyTheButtonsOfTheTable) {
    const std::string paragraph = DocParagraph("Buttons are named after the handler they call");
    ASSERT_FALSE(paragraph.empty()) << "docs/automation.md lost its list of buttons";
    std::set<std::string> documented = Quoted(paragraph);
    // The document shows the paddle buttons by examples while the table holds just their prefix,
    // so both forms are removed before the sets are compared.
    documented.erase("ChoosePaddle0");
    documented.erase("ChoosePaddleN");
    documented.erase("click");  // the script command the paragraph ends with
    std::set<std::string> declared;
    for (const auto& screen : ButtonNames::kByScreen) {
        for (const char* name : screen.names) {
            // A row may hold null entries, which are no buttons.
            if (name != nullptr) declared.insert(name);
        }
    }
    EXPECT_EQ(documented.count(ButtonNames::kChoosePaddlePrefix), 0u);
    declared.erase(ButtonNames::kChoosePaddlePrefix);
    EXPECT_EQ(documented, declared);
}

TEST(ButtonNames, EveryScreenOpensOnAButtonOfItsOwnAsTheDocumentSays) {
    const std::set<std::string> documented =
        Quoted(DocParagraph("Each screen opens with its main button focused"));
    for (const ScreenKind& kind : ScreenKinds::kAll) {
        SCOPED_TRACE(kind.name);
        // A lost paragraph gives an empty set, so it fails here for each screen.
        EXPECT_EQ(documented.count(kind.mainButton), 1u);
        bool own = false;
        for (const auto& screen : ButtonNames::kByScreen) {
            if (std::string(screen.screen) != kind.name) continue;
            // Names are compared as strings, since equal names may have different addresses; the
            // null check must come first.
            for (const char* name : screen.names)
                own = own || (name != nullptr && std::string(name) == kind.mainButton);
        }
        EXPECT_TRUE(own) << kind.mainButton << " is not a button of " << kind.name;
    }
}
