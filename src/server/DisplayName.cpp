/*
 * Checks display names and folds them to the form they are compared in. Both entry points first
 * decode the UTF-8 into code points, so that lengths and tests count characters, not bytes. The
 * two share a C.UTF-8 locale for printability and lower case; when it cannot be made, the
 * printable test is skipped and case is left alone.
 */
#include "server/DisplayName.h"

#include <locale.h>

#include <clocale>
#include <cwctype>
#include <vector>

namespace {

constexpr std::size_t kMostCharacters = 24;

/// Decodes well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
std::optional<std::vector<char32_t>> Decode(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        // The smallest value that needs this many bytes, which catches overlong forms: 0xc0 0x80
        // decodes to 0, which is below 0x80, and is refused.
        char32_t least = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xe0) == 0xc0) {
            extra = 1, c = b & 0x1f, least = 0x80;
        } else if ((b & 0xf0) == 0xe0) {
            extra = 2, c = b & 0x0f, least = 0x800;
        } else if ((b & 0xf8) == 0xf0) {
            extra = 3, c = b & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: 0xc3 0xa9 gives 3 << 6 | 0x29 = 0xe9. A sequence
        // cut short by the end of the text is refused before it is read.
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= text.size()) {
                return std::nullopt;
            }
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xc0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (n & 0x3f);
        }
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
            return std::nullopt;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// The reverse of Decode, without its checks, so the caller must pass a valid code point. 0xe9
// comes out as 0xc0 | 3 and 0x80 | 0x29, the bytes 0xc3 0xa9.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

/// The characters that turn the direction of the text around them: a name holding one could
/// show as someone else's on a board.
bool IsBidiControl(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

/// Glibc's C.UTF-8 locale knows every character's class and case; the server's own locale may
/// be anything, so it is asked by name.
locale_t Utf8Locale() {
    // Made once, on the first call, even when several threads arrive together, and kept for the
    // life of the process.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::optional<std::string> DisplayNameProblem(std::string_view name) {
    const auto characters = Decode(name);
    if (!characters) {
        return "the name is not well-formed UTF-8";
    }
    if (characters->empty() || characters->size() > kMostCharacters) {
        return "a name has 1 to 24 characters";
    }
    // The length test above must come first: an empty vector has no front or back.
    if (characters->front() == ' ' || characters->back() == ' ') {
        return "a name may not begin or end with a space";
    }
    const locale_t locale = Utf8Locale();
    for (char32_t c : *characters) {
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x2028 || c == 0x2029;
        if (control || IsBidiControl(c)) {
            return "a name may not hold control or text-direction characters";
        }
        if (locale && !iswprint_l(static_cast<wint_t>(c), locale)) {
            return "a name may hold only printable characters";
        }
    }
    return std::nullopt;
}

// Malformed names all get the same empty key, so a name has to pass DisplayNameProblem before its
// key is used for comparing.
std::string DisplayNameKey(std::string_view name) {
    std::string key;
    const auto characters = Decode(name);
    if (!characters) {
        return key;
    }
    const locale_t locale = Utf8Locale();
    for (char32_t c : *characters) {
        Encode(locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c, key);
    }
    return key;
}
