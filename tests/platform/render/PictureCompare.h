#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <vector>

/// How far apart two pictures of the same size are, pixel by pixel (0xRRGGBB each; a fourth
/// byte is ignored): renderers and library versions round blends, filtering and glyph edges
/// differently, so pictures are held to a tolerance, never to the byte.
struct PictureDifference {
    std::size_t pixels = 0;
    std::size_t differing = 0;  // pixels whose largest channel difference is above `near`
    double meanDifference = 0;  // over every channel of every pixel
    int largest = 0;            // the largest channel difference
    bool sizesDiffer = false;

    /// Close: at most `share` of the pixels differ by more than a little, and on average the
    /// channels by at most `mean`.
    bool Within(double share = 0.005, double mean = 1.5) const {
        return !sizesDiffer && static_cast<double>(differing) <= share * static_cast<double>(pixels) &&
               meanDifference <= mean;
    }
};

inline std::ostream& operator<<(std::ostream& out, const PictureDifference& d) {
    if (d.sizesDiffer) return out << "the pictures differ in size";
    return out << d.differing << " of " << d.pixels << " pixels differ by more than a little, mean "
               << d.meanDifference << ", largest " << d.largest;
}

inline PictureDifference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                                 int near = 24) {
    PictureDifference d;
    if (a.size() != b.size()) {
        d.sizesDiffer = true;
        return d;
    }
    d.pixels = a.size();
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int most = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int diff =
                std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
            most = diff > most ? diff : most;
            sum += diff;
        }
        d.largest = most > d.largest ? most : d.largest;
        if (most > near) ++d.differing;
    }
    d.meanDifference = a.empty() ? 0.0 : sum / (3.0 * static_cast<double>(a.size()));
    return d;
}
