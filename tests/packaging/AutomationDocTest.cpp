/*
 * Keeps the automation document in step with the screen table. The first test rewrites the real
 * document in memory and expects no change; the others feed small made-up inputs to the table
 * writer and to the rewriter, to pin down the exact output and the refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "automationdoc/AutomationDoc.h"
#include "screens/ScreenKinds.h"

// docs/automation.md, which scripts are written from, names the screens and their buttons from
// the screen table; a document that differs from the table must be rewritten.

namespace {
std::string Doc() {
    // A file that cannot be opened gives an empty string, which the first test reports as a
    // missing document.
    std::ifstream in(std::string(CORVELLA_SOURCE_DIR) + "/docs/automation.md", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST(AutomationDoc, TheScriptInterfaceDocumentNamesTheScreensAndButtonsOfTheTable) {
    const std::string doc = Doc();
    ASSERT_FALSE(doc.empty()) << "docs/automation.md is missing";
    const AutomationDoc::Rewritten rewritten = AutomationDoc::Rewrite(doc);
    ASSERT_EQ(rewritten.error, "");
    // Compared as a plain condition, so a failure prints the short instruction below and not two
    // whole documents.
    EXPECT_TRUE(rewritten.text == doc)
        << "docs/automation.md differs from screens/ScreenKinds.h; cmake --build build/ci --target "
           "automation-doc writes it";
}

TEST(AutomationDoc, EachScreenIsARowWithItsButtonsItsMainButtonItsBackKeyAndTheClock) {
    // The two rows differ in what they set. Cards holds no freeze, so its clock cell says "runs",
    // and its prefix button expands to a numbered range; Table resumes play and names
    // GamePlayScreen without a backTo.
    const ScreenKind kinds[] = {
        {.name = "Cards",
         .what = "the cards",
         .transition = Transition::Slide,
         .back = BackKey::Close,
         .backTo = "Table",
         .mainButton = "OnDone",
         .buttons = {"Deal", ButtonNames::kChoosePaddlePrefix, "OnDone"}},
        {.name = "Table",
         .what = "the table",
         .back = BackKey::Resume,
         .mainButton = "Go",
         .freezes = Freeze::Pause,
         .buttons = {"Go"}},
    };
    EXPECT_EQ(
        AutomationDoc::ScreenTable(kinds),
        "| screen | what it is | buttons | focus opens on | back key | game clock |\n"
        "|---|---|---|---|---|---|\n"
        "| `Cards` | the cards | `Deal`, `ChoosePaddle0` … `ChoosePaddleN`, `OnDone` | `OnDone` | closes "
        "it; `Table` becomes current | runs |\n"
        "| `Table` | the table | `Go` | `Go` | resumes play; `GamePlayScreen` becomes current | stops "
        "while it is shown |\n");
    // The game's own table: one row per screen under the header and its rule.
    const std::string table = AutomationDoc::ScreenTable();
    // Each table line ends in one newline, so the count is the header, the rule and one line per
    // screen.
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')),
              2 + std::size(ScreenKinds::kAll));
}

TEST(AutomationDoc, ARewriteKeepsTheRestOfTheDocumentAndRefusesOneWithoutItsMarks) {
    const std::string doc =
        "# Title\n\nbefore\n<!-- begin screens: old -->\nstale\n<!-- end screens -->\nafter\n";
    const AutomationDoc::Rewritten rewritten = AutomationDoc::Rewrite(doc);
    ASSERT_EQ(rewritten.error, "");
    // Searching backwards from position 0 can match only at the start, so this tests a prefix:
    // text before the mark is kept and the mark itself is renewed.
    EXPECT_EQ(rewritten.text.rfind("# Title\n\nbefore\n<!-- begin screens: written from", 0), 0u);
    EXPECT_EQ(rewritten.text.find("stale"), std::string::npos);
    EXPECT_NE(rewritten.text.find(AutomationDoc::ScreenTable() + "\n<!-- end screens -->\nafter\n"),
              std::string::npos);
    // Written once more, it stays as it is.
    EXPECT_EQ(AutomationDoc::Rewrite(rewritten.text).text, rewritten.text);

    // Three refusals: no marks at all, a begin mark without its end, and a begin mark that does
    // not start its line although an end mark follows.
    EXPECT_NE(AutomationDoc::Rewrite("# Title\n").error, "");
    EXPECT_NE(AutomationDoc::Rewrite("<!-- begin screens: x -->\nno end\n").error, "");
    EXPECT_NE(AutomationDoc::Rewrite("text <!-- begin screens: mid-line -->\n<!-- end screens -->\n").error,
              "");
}
