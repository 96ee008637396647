#pragma once

#include <cstdlib>
#include <optional>
#include <string>

/// A variable of this process's environment set (or, given null, unset) for the object's life
/// and put back as it was afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(name)) previous = old;
        Put(value);
    }
    ScopedVariable(const char* variable, const std::string& value)
        : ScopedVariable(variable, value.c_str()) {}
    ~ScopedVariable() { Put(previous ? previous->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Put(const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    const char* name;
    std::optional<std::string> previous;
};
