/*
 * Demangles a type name through the C++ ABI, returning the name as given when that fails.
 */
#include "platform/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string TypeName(const char* compilerName) {
    int status = 0;
    // __cxa_demangle allocates the result with malloc, so it must be released with free.
    const std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(compilerName, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(compilerName);
}
