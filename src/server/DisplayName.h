#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Why `name` cannot be a display name, or nothing when it can: 1 to 24 characters of
/// well-formed, printable UTF-8, with no control or bidirectional formatting characters and
/// no space at either end.
std::optional<std::string> DisplayNameProblem(std::string_view name);

/// The form two names are compared in: each character in lower case, so "Émile" and
/// "éMILE" are the same name.
std::string DisplayNameKey(std::string_view name);
