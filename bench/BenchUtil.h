/*
 * Reads a steady clock in microseconds for callers to subtract, and reduces their samples to a
 * median or percentile, sorting a copy.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {
inline double NowUs() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // An even count gives the upper middle value: v[2] of four.
    return v[v.size() / 2];
}

/// The p-th percentile (0..100) by nearest rank.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    // The clamp keeps the index valid; 15 values at p = 100 give 14, the maximum.
    const auto idx = static_cast<std::size_t>(
        std::clamp(p / 100.0 * static_cast<double>(v.size() - 1), 0.0, static_cast<double>(v.size() - 1)));
    return v[idx];
}
}  // namespace bench
