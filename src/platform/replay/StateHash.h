#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

/// A 64-bit FNV-1a hash of the values that make up the simulation's state, fed one value at a
/// time: a replay's checkpoints compare it, so two runs that differ in any bit fed differ.
class StateHash {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            value ^= p[i];
            value *= kPrime;
        }
    }
    void Int(std::int64_t v) { Bytes(&v, sizeof v); }
    void Float(float f) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        Bytes(&bits, sizeof bits);
    }
    void Double(double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        Bytes(&bits, sizeof bits);
    }
    void Text(std::string_view s) {
        Int(static_cast<std::int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::uint64_t Value() const { return value; }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t value = 0xcbf29ce484222325ull;
};
