/*
 * Turns a shape style into pixels by asking, for each pixel centre, how far it lies from the
 * shape's edge. Rasterize calls Distance, which answers in pixels: plain shapes are measured at
 * their real size, while icons are scaled to a unit square, measured by Icon and scaled back. The
 * icons are built from a few primitives joined with Union and Cut, where negative means inside. No
 * state is kept between calls, so a result depends on the arguments alone.
 */
#include "platform/render/ShapeRaster.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace {
// Signed distances in the icon's own units (the icon spans −1..1, y up), after Inigo Quilez's
// well-known 2D distance functions.
struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator+(P a, P b) {
    return {a.x + b.x, a.y + b.y};
}
P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float Len(P a) {
    return std::sqrt(Dot(a, a));
}

P Rot(P p, float degrees) {
    const float r = degrees * kPi / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}

// The rounding is taken out of half and added back as a radius, so the box keeps its outer size.
// With half.x 0.8 and round 0.1, the point 0.8 to the right of the centre gives qx 0.1 and a
// distance of 0.1 - 0.1 = 0, right on the edge.
float Box(P p, P c, P half, float round = 0.0f) {
    const float qx = std::fabs(p.x - c.x) - half.x + round;
    const float qy = std::fabs(p.y - c.y) - half.y + round;
    const float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - round;
}

// Clamping h to the segment gives the stroke round ends of radius r. The ends a and b must differ,
// or the division is by zero.
float Segment(P p, P a, P b, float r) {
    const P pa = p - a, ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * h) - r;
}

// Takes the nearest edge for the distance and counts edge crossings for the sign, so concave
// outlines and either winding work. Neighbouring vertices must differ, as each edge is divided by
// its squared length.
template <std::size_t N>
float Polygon(P p, const P (&v)[N]) {
    float d = Dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const P e = v[j] - v[i];
        const P w = p - v[i];
        const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // True together, or false together, when the edge crosses the ray running right from p.
        // One end is compared with >= and the other with <, so a vertex shared by two edges is not
        // counted twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

/// A stroke of half-width `th` along a circle of radius `r` from angle `start` through
/// `sweep` degrees counter-clockwise, with round ends.
float Arc(P p, P c, float r, float th, float start, float sweep) {
    const P q = p - c;
    float a = std::atan2(q.y, q.x) * 180.0f / kPi - start;
    // std::fmod keeps the sign of its input, so a turn is added and wrapped again: -140 becomes
    // 220, which can then be compared with sweep.
    a = std::fmod(std::fmod(a, 360.0f) + 360.0f, 360.0f);
    // Within the sweep the nearest point lies on the circle itself; outside it, on one of the two
    // round ends.
    if (a <= sweep) return std::fabs(Len(q) - r) - th;
    const P e0 = c + Rot({r, 0}, start);
    const P e1 = c + Rot({r, 0}, start + sweep);
    return std::min(Len(p - e0), Len(p - e1)) - th;
}

float Ring(P p, P c, float r, float th) {
    return std::fabs(Circle(p, c, r)) - th;
}

float Union(float a, float b) {
    return std::min(a, b);
}
// Removes b from a: negating b swaps its inside and outside, and the maximum keeps what lies
// inside both.
float Cut(float a, float b) {
    return std::max(a, -b);
}

// Ten corners 36 degrees apart alternate between outer and inner radius, starting with a tip
// straight up. Subtracting 0.03 at the end grows the star and rounds its tips, so the top reaches
// 0.98 - 0.06 + 0.03 = 0.95.
float Star(P p) {
    P v[10];
    for (int i = 0; i < 10; ++i) {
        const float radius = (i % 2 == 0) ? 0.98f : 0.42f;
        const float a = (90.0f + 36.0f * static_cast<float>(i)) * kPi / 180.0f;
        v[i] = {radius * std::cos(a), radius * std::sin(a) - 0.06f};
    }
    return Polygon(p, v) - 0.03f;
}

float Heart(P p) {
    constexpr float k = 0.55f;  // the classic heart spans y 0..1; fit it into −0.9..0.9
    P q{std::fabs(p.x) * k, (p.y + 0.92f) * k};
    float d;
    // Above this diagonal the edge is the round lobe; below it, the nearest of the notch at (0, 1)
    // and the slanted side x = y. The centre p = (0, 0) gives q = (0, 0.506) and m = 0.253, so d
    // is about -0.36, and dividing by k brings it back to icon units as -0.65.
    if (q.y + q.x > 1.0f) {
        d = Len(q - P{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
    } else {
        const float m = 0.5f * std::max(q.x + q.y, 0.0f);
        d = std::sqrt(std::min(Dot(q - P{0, 1}, q - P{0, 1}), Dot(q - P{m, m}, q - P{m, m}))) *
            (q.x - q.y > 0 ? 1.0f : -1.0f);
    }
    return d / k;
}

float Restart(P p) {
    // The arc starts at 80 degrees and sweeps 300, ending at 380, which is endAngle. Change one of
    // the three and the arrowhead leaves the end of the stroke.
    constexpr float r = 0.6f, th = 0.16f, endAngle = 20.0f;
    const float arc = Arc(p, {0, 0}, r, th, 80.0f, 300.0f);
    const P end = Rot({r, 0}, endAngle);
    const P radial = Rot({1, 0}, endAngle);
    // The radial direction turned a quarter counter-clockwise, the way the arc runs, so the head
    // points onwards into the gap.
    const P along{-radial.y, radial.x};
    const P head[3] = {end + along * 0.45f, end + radial * 0.4f, end - radial * 0.4f};
    return Union(arc, Polygon(p, head));
}

float Gear(P p) {
    float d = Circle(p, {0, 0}, 0.6f);
    // The point is turned back instead of the tooth being turned forward. Teeth start at 0.76 -
    // 0.2 = 0.56, inside the body's radius of 0.6, so no gap opens between them.
    for (int k = 0; k < 8; ++k)
        d = Union(d, Box(Rot(p, -45.0f * static_cast<float>(k)), {0, 0.76f}, {0.17f, 0.2f}, 0.05f));
    return Cut(d, Circle(p, {0, 0}, 0.26f));
}

float Trophy(P p) {
    // Intersecting the circle with everything below y = 0.88 gives the cup its flat rim.
    float cup = std::max(Circle(p, {0, 0.42f}, 0.58f), p.y - 0.88f);
    cup = Union(cup, Box(p, {0, 0.72f}, {0.58f, 0.16f}));
    const float handles =
        Union(Ring(p, {-0.58f, 0.52f}, 0.24f, 0.07f), Ring(p, {0.58f, 0.52f}, 0.24f, 0.07f));
    float d = Union(cup, handles);
    d = Union(d, Box(p, {0, -0.3f}, {0.1f, 0.26f}));
    return Union(d, Box(p, {0, -0.76f}, {0.46f, 0.13f}, 0.05f));
}

float Speaker(P p) {
    const P cone[4] = {{-0.5f, 0.27f}, {0.02f, 0.72f}, {0.02f, -0.72f}, {-0.5f, -0.27f}};
    float d = Union(Box(p, {-0.66f, 0}, {0.2f, 0.27f}, 0.04f), Polygon(p, cone));
    d = Union(d, Arc(p, {0.05f, 0}, 0.42f, 0.07f, -45.0f, 90.0f));
    return Union(d, Arc(p, {0.05f, 0}, 0.72f, 0.07f, -45.0f, 90.0f));
}

/// An icon struck through from top left to bottom right, with a gap around the stroke so it
/// reads at small sizes.
float StruckThrough(float icon, P p) {
    constexpr P kFrom{-0.9f, 0.9f}, kTo{0.9f, -0.9f};
    constexpr float kStroke = 0.1f, kGap = 0.12f;
    // The wide cut has to come before the stroke is added, or it would remove the stroke as well.
    return Union(Cut(icon, Segment(p, kFrom, kTo, kStroke + kGap)), Segment(p, kFrom, kTo, kStroke));
}

float Note(P p) {
    const P flag[4] = {{-0.04f, 0.92f}, {0.62f, 0.58f}, {0.62f, 0.26f}, {-0.04f, 0.56f}};
    float d = Union(Circle(p, {-0.32f, -0.55f}, 0.32f), Box(p, {-0.06f, 0.16f}, {0.08f, 0.76f}));
    return Union(d, Polygon(p, flag));
}

float Question(P p) {
    const P c{0, 0.38f};
    float d = Arc(p, c, 0.4f, 0.15f, -70.0f, 250.0f);
    // The point where the arc begins, so the tail continues the hook at the same half-width
    // without a step.
    const P start = c + Rot({0.4f, 0}, -70.0f);
    d = Union(d, Segment(p, start, {0.0f, -0.22f}, 0.15f));
    return Union(d, Circle(p, {0, -0.74f}, 0.17f));
}

float Icon(SpriteShape shape, P p) {
    switch (shape) {
        case SpriteShape::Star:
            return Star(p);
        case SpriteShape::Bolt: {
            const P v[6] = {{0.25f, 1.0f},   {-0.55f, -0.08f}, {-0.02f, -0.08f},
                            {-0.25f, -1.0f}, {0.6f, 0.12f},    {0.06f, 0.12f}};
            return Polygon(p, v);
        }
        case SpriteShape::Plus:
            return Union(Box(p, {0, 0}, {0.8f, 0.24f}, 0.1f), Box(p, {0, 0}, {0.24f, 0.8f}, 0.1f));
        case SpriteShape::Minus:
            return Box(p, {0, 0}, {0.8f, 0.24f}, 0.1f);
        case SpriteShape::Arrow: {
            const P head[3] = {{0, 0.95f}, {0.78f, 0.1f}, {-0.78f, 0.1f}};
            return Union(Polygon(p, head), Box(p, {0, -0.4f}, {0.26f, 0.55f}, 0.05f));
        }
        case SpriteShape::ArrowsWide: {
            const P left[3] = {{-1.0f, 0}, {-0.42f, 0.55f}, {-0.42f, -0.55f}};
            const P right[3] = {{1.0f, 0}, {0.42f, 0.55f}, {0.42f, -0.55f}};
            return Union(Box(p, {0, 0}, {0.6f, 0.15f}), Union(Polygon(p, left), Polygon(p, right)));
        }
        case SpriteShape::Bomb: {
            float d = Circle(p, {-0.1f, -0.18f}, 0.68f);
            // Moving the neck's centre to the origin before turning makes the box tilt about
            // itself and not about the icon's centre.
            d = Union(d, Box(Rot(p - P{0.36f, 0.36f}, -45.0f), {0, 0}, {0.17f, 0.2f}, 0.04f));
            return Union(d, Circle(p, {0.64f, 0.72f}, 0.17f));
        }
        case SpriteShape::Heart:
            return Heart(p);
        case SpriteShape::Triangle: {
            const P v[3] = {{0, 0.85f}, {0.9f, -0.72f}, {-0.9f, -0.72f}};
            return Polygon(p, v) - 0.06f;
        }
        case SpriteShape::Play: {
            const P v[3] = {{-0.5f, 0.78f}, {0.78f, 0}, {-0.5f, -0.78f}};
            return Polygon(p, v) - 0.08f;
        }
        case SpriteShape::Pause:
            return Union(Box(p, {-0.38f, 0}, {0.2f, 0.8f}, 0.08f), Box(p, {0.38f, 0}, {0.2f, 0.8f}, 0.08f));
        case SpriteShape::Cross:
            return Union(Segment(p, {-0.68f, -0.68f}, {0.68f, 0.68f}, 0.2f),
                         Segment(p, {-0.68f, 0.68f}, {0.68f, -0.68f}, 0.2f));
        case SpriteShape::Check:
            return Union(Segment(p, {-0.72f, 0.02f}, {-0.24f, -0.52f}, 0.19f),
                         Segment(p, {-0.24f, -0.52f}, {0.76f, 0.6f}, 0.19f));
        case SpriteShape::Home: {
            const P roof[3] = {{0, 0.98f}, {1.0f, 0.04f}, {-1.0f, 0.04f}};
            const float body = Union(Polygon(p, roof) - 0.04f, Box(p, {0, -0.44f}, {0.66f, 0.52f}, 0.06f));
            // The door reaches down to -0.98 and the wall to -0.96, so the cut opens through the
            // bottom edge.
            return Cut(body, Box(p, {0, -0.6f}, {0.2f, 0.38f}, 0.04f));
        }
        case SpriteShape::Restart:
            return Restart(p);
        case SpriteShape::Share: {
            const P a{0.55f, 0.6f}, b{-0.55f, 0}, c{0.55f, -0.6f};
            float d = Union(Circle(p, a, 0.27f), Union(Circle(p, b, 0.27f), Circle(p, c, 0.27f)));
            return Union(d, Union(Segment(p, b, a, 0.09f), Segment(p, b, c, 0.09f)));
        }
        case SpriteShape::Gear:
            return Gear(p);
        case SpriteShape::Trophy:
            return Trophy(p);
        case SpriteShape::Podium: {
            // All three blocks end at y = -0.8; a change to a height needs the matching change to
            // its centre.
            float d = Box(p, {0, -0.05f}, {0.27f, 0.75f}, 0.05f);
            d = Union(d, Box(p, {-0.62f, -0.35f}, {0.27f, 0.45f}, 0.05f));
            return Union(d, Box(p, {0.62f, -0.5f}, {0.27f, 0.3f}, 0.05f));
        }
        case SpriteShape::Speaker:
            return Speaker(p);
        case SpriteShape::Note:
            return Note(p);
        case SpriteShape::SpeakerOff:
            return StruckThrough(Speaker(p), p);
        case SpriteShape::NoteOff:
            return StruckThrough(Note(p), p);
        case SpriteShape::Question:
            return Question(p);
        case SpriteShape::Bullet: {
            // The box ends at the circle's centre and is just as wide, so only the upper half of
            // the circle shows, as the tip.
            float d = Union(Box(p, {0, -0.22f}, {0.32f, 0.52f}), Circle(p, {0, 0.3f}, 0.32f));
            return Union(d, Box(p, {0, -0.74f}, {0.4f, 0.12f}, 0.04f));
        }
        case SpriteShape::Bridge: {
            float d = Box(p, {0, 0.1f}, {0.98f, 0.14f}, 0.04f);
            d = Union(d, Box(p, {-0.6f, -0.45f}, {0.13f, 0.45f}, 0.03f));
            d = Union(d, Box(p, {0.6f, -0.45f}, {0.13f, 0.45f}, 0.03f));
            d = Union(d, Box(p, {0, 0.62f}, {0.98f, 0.07f}, 0.03f));
            for (float x : {-0.8f, -0.27f, 0.27f, 0.8f}) d = Union(d, Box(p, {x, 0.4f}, {0.05f, 0.22f}));
            return d;
        }
        case SpriteShape::Paddle:
            return Box(p, {0, 0}, {0.95f, 0.24f}, 0.24f);
        default:
            // Shapes without a case of their own come out as a disc filling the icon.
            return Len(p) - 1.0f;
    }
}
}  // namespace

float ShapeRaster::Distance(const ShapeStyle& style, float width, float height, float px, float py) {
    const float hw = width * 0.5f, hh = height * 0.5f;
    const float shorter = std::min(hw, hh);
    switch (style.shape) {
        case SpriteShape::Rect:
            return Box({px, py}, {0, 0}, {hw, hh});
        case SpriteShape::RoundedRect:
            // Roundness is a share of the shorter half-side: a 100 x 40 rect at 0.5 gets corners
            // of radius 10, and at 1 it matches the capsule.
            return Box({px, py}, {0, 0}, {hw, hh}, std::clamp(style.roundness, 0.0f, 1.0f) * shorter);
        case SpriteShape::Capsule:
            return Box({px, py}, {0, 0}, {hw, hh}, shorter);
        case SpriteShape::Circle:
        case SpriteShape::Ring: {
            // An ellipse by scaling a circle: exact for circles, close enough for mild ovals.
            const float nx = px / std::max(hw, 1e-3f), ny = py / std::max(hh, 1e-3f);
            const float d = (std::sqrt(nx * nx + ny * ny) - 1.0f) * shorter;
            if (style.shape == SpriteShape::Circle) return d;
            // The band lies inwards from the outer edge, so a ring is as large as the circle. For
            // a 40 pixel circle and thickness 0.25, half is 2.5, and the result is zero at d = 0
            // and at d = -5.
            const float half = std::clamp(style.ringThickness, 0.01f, 1.0f) * shorter * 0.5f;
            return std::fabs(d + half) - half;
        }
        default: {
            // One scale for both axes keeps icons undistorted and centred in a wide or tall rect,
            // and multiplying by it again returns pixels. The floor avoids dividing by zero for an
            // empty size.
            const float s = std::max(shorter, 1e-3f);
            return Icon(style.shape, {px / s, py / s}) * s;
        }
    }
}

void ShapeRaster::Rasterize(const ShapeStyle& style, float width, float height, float grow, int texW,
                            int texH, std::uint32_t rgb, std::vector<std::uint32_t>& pixels) {
    pixels.resize(static_cast<std::size_t>(texW) * static_cast<std::size_t>(texH));
    Rasterize(style, width, height, grow, texW, texH, rgb, pixels.data());
}

// Every one of the texW x texH pixels is overwritten, so the memory may come in uninitialised. A
// shape that grows past the texture is cut off at its borders.
void ShapeRaster::Rasterize(const ShapeStyle& style, float width, float height, float grow, int texW,
                            int texH, std::uint32_t rgb, std::uint32_t* pixels) {
    const float cx = static_cast<float>(texW) * 0.5f, cy = static_cast<float>(texH) * 0.5f;
    for (int j = 0; j < texH; ++j) {
        // Samples at the pixel's centre and flips the axis, since rows run down while y runs up:
        // with texH 4, row 0 is at 1.5 and row 3 at -1.5.
        const float py = cy - (static_cast<float>(j) + 0.5f);
        std::uint32_t* row = pixels + static_cast<std::size_t>(j) * static_cast<std::size_t>(texW);
        for (int i = 0; i < texW; ++i) {
            const float px = static_cast<float>(i) + 0.5f - cx;
            const float d = Distance(style, width, height, px, py) - grow;
            // The edge fades over one pixel: d = -0.5 is fully covered, 0.5 is empty, and an edge
            // through the centre gives 0.5, stored as alpha 128. This relies on Distance answering
            // in pixels.
            const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
            const auto alpha = static_cast<std::uint32_t>(coverage * 255.0f + 0.5f);
            // The mask keeps stray high bits of rgb out of the alpha.
            row[i] = (alpha << 24) | (rgb & 0xFFFFFFu);
        }
    }
}
