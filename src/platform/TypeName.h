#pragma once

#include <string>
#include <typeinfo>

/// The name of a type as written in the source ("LevelPlayController"), for messages that
/// name the component at fault. Takes a `type_info` or the name a `type_info` or
/// `type_index` gives.
std::string TypeName(const char* compilerName);
inline std::string TypeName(const std::type_info& type) {
    return TypeName(type.name());
}
