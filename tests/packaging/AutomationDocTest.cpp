#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "automationdoc/AutomationDoc.h"
#include "screens/ScreenKinds.h"

// docs/automation.md, which scripts are written from, names the screens and their buttons from
// the screen table; a document that differs from the table must be rewritten.

namespace {
std::string Doc() {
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
    EXPECT_TRUE(rewritten.text == doc)
        << "docs/automation.md differs from screens/ScreenKinds.h; cmake --build build/ci --target "
           "automation-doc writes it";
}

TEST(AutomationDoc, EachScreenIsARowWithItsButtonsItsMainButtonAndItsBackKey) {
    const std::string table = AutomationDoc::ScreenTable();
    EXPECT_NE(table.find("| `Setting` | the settings | `OnCloseClicked`, `OnHelpClicked`, `OnShopClicked`, "
                         "`SoundButton`, `MusicButton` | `OnCloseClicked` | closes it; `MenuScreen` becomes "
                         "current | runs |\n"),
              std::string::npos)
        << table;
    EXPECT_NE(
        table.find("| `Shop` | the paddle selection | `ChoosePaddle0` … `ChoosePaddleN`, `OnCloseClicked` |"),
        std::string::npos)
        << table;
    EXPECT_NE(
        table.find(
            "| `PauseScreen` | the pause screen | `OnResume`, `OnClose`, `OnExit`, `Restart` | `OnResume` | "
            "resumes play; `GamePlayScreen` becomes current | stops while it is shown |"),
        std::string::npos)
        << table;
    // A header, its rule and one row per screen.
    std::size_t lines = 0;
    for (char c : table) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2 + std::size(ScreenKinds::kAll));
}

TEST(AutomationDoc, ARewriteKeepsTheRestOfTheDocumentAndRefusesOneWithoutItsMarks) {
    const std::string doc =
        "# Title\n\nbefore\n<!-- begin screens: old -->\nstale\n<!-- end screens -->\nafter\n";
    const AutomationDoc::Rewritten rewritten = AutomationDoc::Rewrite(doc);
    ASSERT_EQ(rewritten.error, "");
    EXPECT_EQ(rewritten.text.rfind("# Title\n\nbefore\n<!-- begin screens: written from", 0), 0u);
    EXPECT_EQ(rewritten.text.find("stale"), std::string::npos);
    EXPECT_NE(rewritten.text.find(AutomationDoc::ScreenTable() + "\n<!-- end screens -->\nafter\n"),
              std::string::npos);
    // Written once more, it stays as it is.
    EXPECT_EQ(AutomationDoc::Rewrite(rewritten.text).text, rewritten.text);

    EXPECT_NE(AutomationDoc::Rewrite("# Title\n").error, "");
    EXPECT_NE(AutomationDoc::Rewrite("<!-- begin screens: x -->\nno end\n").error, "");
    EXPECT_NE(AutomationDoc::Rewrite("text <!-- begin screens: mid-line -->\n<!-- end screens -->\n").error,
              "");
}
