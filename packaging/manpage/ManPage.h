#pragma once

#include <string>
#include <string_view>

/// The manual page written from the program's --help text: the help gives the synopsis, the
/// one-paragraph description, the options and the notes after them; a hand-written template
/// gives the rest (controls, files, examples).
namespace ManPage {
/// The parts of a --help text, already in the manual page's markup (troff, man macros).
struct HelpParts {
    std::string synopsis;     ///< the usage line's options, one bracket group a line
    std::string description;  ///< the paragraphs between the usage and the options
    std::string options;      ///< one .TP entry per option
    std::string notes;        ///< the paragraphs after the options
};

/// Splits a help text laid out as `usage: NAME [...]`, paragraphs, option lines
/// ("  --name ARG   what it does", wrapped lines indented further) and closing paragraphs.
HelpParts FromHelp(std::string_view help);

/// The template with @SYNOPSIS@, @DESCRIPTION@, @OPTIONS@, @NOTES@, @VERSION@ and @DATE@
/// replaced.
std::string Fill(std::string_view page, const HelpParts& parts, std::string_view version,
                 std::string_view date);

/// Text made safe for troff: backslashes written as \e, a leading dot or quote protected, and
/// the hyphens of an option (a word that starts with one) written as minus signs.
std::string Escape(std::string_view text);
}  // namespace ManPage
