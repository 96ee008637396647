/*
 * Checks text against the JSON grammar without building any values. IsJson first has the bytes
 * checked as UTF-8, then lets a recursive descent Reader walk them with one shared position, at.
 * Each parsing step moves that position past what it accepts; a false from a required part is
 * passed straight up, so the position no longer matters after a failure.
 */
#include "JsonCheck.h"

#include <cctype>
#include <cstdint>

namespace jsoncheck {
namespace {
class Reader {
public:
    explicit Reader(std::string_view t) : text(t) {}

    bool Document() {
        Space();
        if (!Value(0)) return false;
        Space();
        // Anything left over after the value is refused, so two values on one line, such as "1 2",
        // do not pass.
        return at == text.size();
    }

private:
    // Bounds the recursion, so deep nesting cannot exhaust the stack. The outermost value has
    // depth 0, so 65 nested empty arrays pass and 66 do not.
    static constexpr int kMaxDepth = 64;

    bool More() const { return at < text.size(); }
    // The '\0' at the end matches no token, so callers need no end check of their own.
    char Peek() const { return More() ? text[at] : '\0'; }
    void Space() {
        while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at;
    }
    bool Eat(char c) {
        if (Peek() != c) return false;
        ++at;
        return true;
    }
    bool Word(std::string_view w) {
        if (text.substr(at, w.size()) != w) return false;
        at += w.size();
        return true;
    }
    bool Digits() {
        const std::size_t start = at;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++at;
        return at > start;
    }
    bool Number() {
        Eat('-');
        // A leading zero ends the whole part: for "01" the 1 stays unread and the caller then
        // refuses it.
        if (Eat('0')) {
        } else if (!Digits()) {
            return false;
        }
        if (Eat('.') && !Digits()) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++at;
            if (!Eat('+')) Eat('-');
            if (!Digits()) return false;
        }
        return true;
    }
    bool String() {
        if (!Eat('"')) return false;
        while (More()) {
            // Unsigned, or the bytes of UTF-8 sequences from 0x80 up could turn negative and be
            // refused below as control characters.
            const auto c = static_cast<unsigned char>(text[at++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            const char e = Peek();
            ++at;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i) {
                    if (!std::isxdigit(static_cast<unsigned char>(Peek()))) return false;
                    ++at;
                }
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool Value(int depth) {
        if (depth > kMaxDepth) return false;
        Space();
        switch (Peek()) {
            case '{': {
                ++at;
                Space();
                if (Eat('}')) return true;
                do {
                    Space();
                    if (!String()) return false;
                    Space();
                    if (!Eat(':') || !Value(depth + 1)) return false;
                    Space();
                } while (Eat(','));
                return Eat('}');
            }
            case '[': {
                ++at;
                Space();
                if (Eat(']')) return true;
                do {
                    if (!Value(depth + 1)) return false;
                    Space();
                } while (Eat(','));
                return Eat(']');
            }
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }

    std::string_view text;
    std::size_t at = 0;
};
}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = b(i);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            n = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            n = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            n = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + n > text.size()) return false;
        // Each following byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        for (std::size_t k = 1; k < n; ++k) {
            if ((b(i + k) & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b(i + k) & 0x3F);
        }
        // The smallest code point that needs n bytes, indexed by n; the first two entries only
        // fill the places. C0 80 decodes to 0, below 0x80, and is refused as overlong. Surrogates
        // and values past 0x10FFFF are refused as well.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

bool IsJson(std::string_view text) {
    return IsUtf8(text) && Reader(text).Document();
}
}  // namespace jsoncheck
