// The manual page written from --help: every option of the help is in it, marked up for
// troff, and text that troff would take for markup is escaped.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/CommandLine.h"
#include "manpage/ManPage.h"

TEST(ManPage, ListsEveryOptionOfTheHelp) {
    const std::string help = CommandLine::HelpText();
    const ManPage::HelpParts parts = ManPage::FromHelp(help);
    // The dashes must open the text or follow a space or a bracket, so dashes inside a word are
    // not taken for an option. Group 2 is the name without its leading dashes.
    const std::regex option(R"((^|[ \[])--([a-z][a-z-]*))");
    int seen = 0;
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
        std::string name = (*it)[2].str();
        std::string marked = "\\fB\\-\\-";
        // Every hyphen within the name is escaped as well: "a-b" is looked for as \fB\-\-a\-b\fR.
        for (const char c : name) marked += c == '-' ? std::string("\\-") : std::string(1, c);
        marked += "\\fR";
        SCOPED_TRACE(name);
        EXPECT_NE(parts.synopsis.find(marked), std::string::npos);
        EXPECT_NE(parts.options.find(".TP\n" + marked), std::string::npos);
        ++seen;
    }
    // Keeps the loop from passing without checking anything, should the pattern stop matching the
    // help. It counts matches, so an option named twice counts twice.
    EXPECT_GT(seen, 10);
    EXPECT_NE(parts.description.find("one-finger arcade game"), std::string::npos);
    EXPECT_NE(parts.notes.find("Exit status"), std::string::npos);
}

TEST(ManPage, SplitsAHelpTextIntoItsParts) {
    const ManPage::HelpParts parts = ManPage::FromHelp(
        "usage: game [--fast] [--out FILE|-]\n"
        "            [--help]\n"
        "\n"
        "Plays a game.\n"
        ".dot at the start, a back\\slash.\n"
        "\n"
        "  --fast         run fast\n"
        "  --out FILE     write to FILE ('-': standard output),\n"
        "                 made new each run\n"
        "  --help\n"
        "\n"
        "Exit status: 0.\n"
        "\n"
        "'quoted' note.\n");
    // The space between an option and its argument is escaped, which keeps the pair on one output
    // line.
    EXPECT_EQ(parts.synopsis,
              "[\\fB\\-\\-fast\\fR]\n[\\fB\\-\\-out\\fR\\ \\fIFILE\\fR|\\fB\\-\\fR]\n[\\fB\\-\\-help\\fR]\n");
    // Joined to the line before, ".dot" no longer begins a line and needs no escape.
    EXPECT_EQ(parts.description, ".PP\nPlays a game. .dot at the start, a back\\eslash.\n");
    EXPECT_EQ(
        parts.options,
        ".TP\n\\fB\\-\\-fast\\fR\nrun fast\n"
        ".TP\n\\fB\\-\\-out\\fR \\fIFILE\\fR\nwrite to FILE ('\\-': standard output),\nmade new each run\n"
        ".TP\n\\fB\\-\\-help\\fR\n");
    // A quote that begins a line is a troff control character, hence the \& in front.
    EXPECT_EQ(parts.notes, ".PP\nExit status: 0.\n.PP\n\\&'quoted' note.\n");
}

TEST(ManPage, FillsTheTemplateWithoutTakingHelpTextForKeys) {
    ManPage::HelpParts parts;
    parts.synopsis = "[\\fB\\-\\-x\\fR]\n";
    parts.description = ".PP\nsays @DATE@\n";
    const std::string page =
        ManPage::Fill(".TH X 6 \"@DATE@\" \"x @VERSION@\"\n.B x\n@SYNOPSIS@\n@DESCRIPTION@\n@OPTIONS@\n",
                      parts, "1.2.3", "2026-01-02");
    // The @DATE@ inside the description survives, so inserted text is not searched for keys. The
    // empty options part leaves no blank line behind.
    EXPECT_EQ(page, ".TH X 6 \"2026-01-02\" \"x 1.2.3\"\n.B x\n[\\fB\\-\\-x\\fR]\n.PP\nsays @DATE@\n");
}
