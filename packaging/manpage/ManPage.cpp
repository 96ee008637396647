/*
 * Turns a program's help text into manual page markup and sets it into a template. FromHelp cuts
 * the text into lines and walks them with one index that only moves forward: usage, description,
 * options, then whatever remains as notes, so the sections must come in that order. The helpers
 * escape text as they add markup, and Fill inserts the finished parts verbatim, so nothing may be
 * escaped a second time. Version and date go in exactly as given.
 */
#include "ManPage.h"

#include <cctype>
#include <regex>
#include <vector>

namespace {
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A closing newline adds no empty last line, but blank lines inside the text are kept, since
    // they separate paragraphs and end the options.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.emplace_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool Blank(const std::string& s) {
    return Trim(s).empty();
}

// An option's name and argument, e.g. "--script FILE|-": names bold, arguments italic.
std::string OptionRoff(const std::string& option) {
    std::string out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        std::string tail;
        // Trailing commas come off first so that they stay outside the font change: "-h," gives a
        // bold -h and a plain comma.
        while (!word.empty() && word.back() == ',') {
            tail += ',';
            word.pop_back();
        }
        out += (word[0] == '-' ? "\\fB" : "\\fI") + ManPage::Escape(word) + "\\fR" + tail;
        word.clear();
    };
    for (const char c : option) {
        if (c == ' ' || c == '|') {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

// Paragraphs of plain text, each joined into one line after a .PP.
std::string Paragraphs(const std::vector<std::string>& lines) {
    std::string out;
    std::string paragraph;
    auto flush = [&] {
        if (paragraph.empty()) return;
        out += ".PP\n" + ManPage::Escape(paragraph) + "\n";
        paragraph.clear();
    };
    for (const std::string& line : lines) {
        if (Blank(line)) {
            flush();
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += Trim(line);
    }
    // The last paragraph need not be followed by a blank line.
    flush();
    return out;
}

void Replace(std::string& text, std::string_view key, const std::string& value) {
    // The search resumes after the inserted value, so a value that contains its own key cannot
    // loop forever.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}
}  // namespace

// "--no-ads" becomes "\-\-no\-ads", while the hyphen in "one-game" stays as it is because a letter
// precedes it and no option is open.
std::string ManPage::Escape(std::string_view text) {
    std::string out;
    char before = ' ';
    bool inOption = false;  // within a word that starts with a hyphen: all its hyphens are minus signs
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && (inOption || before == ' ' || before == '[' || before == '|' ||
                                before == '(' || before == '\'' || before == '"')) {
            out += "\\-";
            inOption = true;
        } else {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') inOption = false;
            // Only the very start is protected, so a caller must pass text that fills one output
            // line, without newlines.
            if (i == 0 && (c == '.' || c == '\'')) out += "\\&";
            out += c;
        }
        before = c;
    }
    return out;
}

ManPage::HelpParts ManPage::FromHelp(std::string_view help) {
    const std::vector<std::string> lines = Lines(help);
    HelpParts parts;
    std::size_t i = 0;
    while (i < lines.size() && Blank(lines[i])) ++i;

    // The usage: "usage: NAME" then bracket groups, continued on indented lines.
    std::string usage;
    if (i < lines.size() && lines[i].rfind("usage:", 0) == 0) {
        usage = lines[i].substr(6);
        for (++i; i < lines.size() && !Blank(lines[i]); ++i) usage += " " + lines[i];
        usage = Trim(usage);
        const std::size_t name = usage.find(' ');
        usage = name == std::string::npos ? std::string() : usage.substr(name + 1);
    }
    std::string group;
    int depth = 0;
    for (const char c : usage) {
        if (c == '[') ++depth;
        // Spaces count only inside brackets; outside they merely end a group.
        if (depth > 0 || c != ' ') group += c;
        if (c == ']') --depth;
        if (depth == 0 && (c == ' ' || c == ']') && !Trim(group).empty()) {
            const std::string g = Trim(group);
            const bool optional = g.front() == '[' && g.back() == ']';
            // The brackets come off first, or "[--seed" would not start with a hyphen and would
            // turn italic.
            std::string line = optional ? "[" + OptionRoff(g.substr(1, g.size() - 2)) + "]" : OptionRoff(g);
            // A group is never broken across lines.
            for (std::size_t at = line.find(' '); at != std::string::npos; at = line.find(' ', at + 2))
                line.replace(at, 1, "\\ ");
            parts.synopsis += line + "\n";
            group.clear();
        }
    }
    // The usage was trimmed, so a last word outside brackets has no space after it to end its
    // group.
    if (!Trim(group).empty()) parts.synopsis += OptionRoff(Trim(group)) + "\n";

    // An option line: two spaces or more, the option, two spaces or more, what it does.
    static const std::regex option(R"(^ +(-[^ ]+(?: [^ ]+)*?) {2,}(\S.*)$)");
    // An option alone on its line; its explanation follows on the next lines.
    static const std::regex bare(R"(^ +(-[^ ]+(?: [^ ]+)*?) *$)");
    std::vector<std::string> description;
    for (; i < lines.size(); ++i) {
        if (std::regex_match(lines[i], option) || std::regex_match(lines[i], bare)) break;
        description.push_back(lines[i]);
    }
    parts.description = Paragraphs(description);

    std::smatch m;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Blank(line)) break;
        if (std::regex_match(line, m, option) || std::regex_match(line, m, bare)) {
            parts.options += ".TP\n" + OptionRoff(m[1].str()) + "\n";
            // A match of the bare pattern has no second group.
            if (m.size() > 2 && m[2].matched) parts.options += Escape(m[2].str()) + "\n";
        } else {
            // Trimmed because troff breaks the line at leading spaces.
            parts.options += Escape(Trim(line)) + "\n";  // a wrapped line of the last option
        }
    }
    parts.notes =
        Paragraphs(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end()));
    return parts;
}

std::string ManPage::Fill(std::string_view page, const HelpParts& parts, std::string_view version,
                          std::string_view date) {
    std::string out(page);
    // The template's own keys first, so that nothing in the help is taken for one.
    Replace(out, "@VERSION@", std::string(version));
    Replace(out, "@DATE@", std::string(date));
    // The key takes its newline along, as each part ends with its own; an empty part thus leaves
    // no blank line.
    Replace(out, "@SYNOPSIS@\n", parts.synopsis);
    Replace(out, "@DESCRIPTION@\n", parts.description);
    Replace(out, "@OPTIONS@\n", parts.options);
    Replace(out, "@NOTES@\n", parts.notes);
    return out;
}
