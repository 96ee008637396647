#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "platform/TraceEvents.h"

// The trace's event names are declared once; docs/automation.md, which outside tools are
// written from, must list the same events.

TEST(TraceEvents, TheScriptInterfaceDocumentListsExactlyTheEventsTheGameWrites) {
    std::ifstream doc(std::string(CORVELLA_SOURCE_DIR) + "/docs/automation.md");
    ASSERT_TRUE(doc) << "docs/automation.md is missing";
    // A row of an event table, or an event told in a line of its own with its fields.
    const std::regex row(R"(^\| `([a-z]+)` \|)");
    const std::regex told(R"(^- `([a-z]+)` \(`)");
    std::set<std::string> documented;
    bool inEventTable = false;
    std::string line;
    while (std::getline(doc, line)) {
        if (line.rfind("| `ev` |", 0) == 0) {
            inEventTable = true;
            continue;
        }
        if (line.rfind("|", 0) != 0) inEventTable = false;
        std::smatch m;
        if ((inEventTable && std::regex_search(line, m, row)) || std::regex_search(line, m, told)) {
            documented.insert(m[1]);
        }
    }
    const std::set<std::string> declared(TraceEvents::kAll.begin(), TraceEvents::kAll.end());
    EXPECT_EQ(declared.size(), TraceEvents::kAll.size()) << "a name twice";
    EXPECT_EQ(documented, declared);
}
