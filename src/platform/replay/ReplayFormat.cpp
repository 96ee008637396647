/*
 * Turns the frames and events of a run into compact bytes and back. A replay is an uncompressed
 * header with a check sum, followed by a zlib stream of records, each a frame or a tagged event.
 * Encoder and Decoder both remember the last frame and its step and treat a new frame as the
 * difference from them, so the two must predict alike and records can be read only in order from
 * the first. ReadFile loads the bytes, ParseFile checks the header and unpacks the records, and
 * DecodeStream walks through them to check and count. Values read are held against limits before
 * they are narrowed or stored.
 */
#include "platform/replay/ReplayFormat.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Replay {
namespace {
// The first byte of a record: a frame's flags (high bit clear) or one of these tags.
constexpr std::uint8_t kTagCheckpoint = 0x81;
constexpr std::uint8_t kTagSetting = 0x82;
constexpr std::uint8_t kTagStoreEdit = 0x83;
constexpr std::uint8_t kTagAdsResult = 0x84;
constexpr std::uint8_t kTagGameStart = 0x85;
constexpr std::uint8_t kTagEnd = 0x86;

// A frame's flags: what differs from the frame before.
constexpr std::uint8_t kDelta = 0x01;
constexpr std::uint8_t kTouches = 0x02;
constexpr std::uint8_t kKeys = 0x04;
constexpr std::uint8_t kWindow = 0x08;
constexpr std::uint8_t kStick = 0x10;
constexpr std::uint8_t kOverride = 0x20;
// All six flags together, 0x01 to 0x20. A new flag must be added here too, or the decoder refuses
// its frames as an unknown kind.
constexpr std::uint8_t kFrameFlags = 0x3F;

// Counts on F11 being the last of the keys; a key added after it would fall outside the mask and
// not be recorded.
constexpr int kKeyCount = static_cast<int>(Key::F11) + 1;
// Four bits for each key. From 16 keys on the shift would be 64 or more, which is undefined for a
// 64-bit value, so all bits are taken instead.
constexpr std::uint64_t kKeyMask = kKeyCount * 4 >= 64 ? ~0ull : (1ull << (kKeyCount * 4)) - 1;

// Seven bits to a byte, lowest first, the high bit saying that more follow: 300 becomes 0xAC 0x02.
// A full 64-bit value takes ten bytes.
void PutVarint(std::uint64_t v, std::string& out) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>(static_cast<std::uint8_t>(v) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3.
std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// For 3 the half is 1 and the low bit gives a mask of all ones, so the result is -2.
std::int64_t UnZigZag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}
void PutSigned(std::int64_t v, std::string& out) {
    PutVarint(ZigZag(v), out);
}
/// A float as the difference of its bits from `base`'s: a value near the one before costs a
/// byte or two.
void PutFloat(float f, std::uint32_t base, std::string& out) {
    // Widened to 64 bits because the difference of two 32-bit values may not fit in 32. From 1.0f
    // to the next float above, the bits differ by 1, which is written as the single byte 2.
    const auto bits = static_cast<std::int64_t>(std::bit_cast<std::int32_t>(f));
    PutSigned(bits - static_cast<std::int64_t>(static_cast<std::int32_t>(base)), out);
}
// Lowest byte first whatever the machine's own byte order, so files can move between machines.
void PutFixed64(std::uint64_t v, std::string& out) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(static_cast<std::uint8_t>(v >> (8 * i))));
}
void PutString(std::string_view s, std::string& out) {
    PutVarint(s.size(), out);
    out.append(s);
}
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

/// A step of whole ticks is coded as the difference from the step before; any other as its
/// bits.
void PutDelta(double delta, double lastDelta, std::string& out) {
    // The lowest bit of the number written tells the codings apart: 0 for ticks, while a plain 1
    // announces eight raw bytes. After a step of 10 ticks, one of 12 differs by 2, zigzags to 4
    // and is written as 8.
    const double ticks = std::nearbyint(delta * kTicksPerSecond);
    // Ticks are used only if dividing them back gives exactly the same double, as a rounded step
    // would make the replay drift from the run. Below 9e15 each whole number is exact in a double;
    // NaN fails the comparisons and goes out as bits.
    if (ticks >= 0 && ticks < 9e15 &&
        static_cast<double>(static_cast<std::int64_t>(ticks)) / kTicksPerSecond == delta) {
        // The decoder derives lastTicks by the same expression. A change on one side alone would
        // shift each later step coded in ticks.
        const auto lastTicks =
            lastDelta >= 0 ? static_cast<std::int64_t>(std::nearbyint(lastDelta * kTicksPerSecond)) : 0;
        PutVarint(ZigZag(static_cast<std::int64_t>(ticks) - lastTicks) << 1, out);
    } else {
        PutVarint(1, out);
        PutFixed64(std::bit_cast<std::uint64_t>(delta), out);
    }
}

/// What a frame's touches are when nothing new happened to them: the ended ones gone, the
/// others where they were, stationary.
void ExpectedTouches(const std::vector<Touch>& before, std::vector<Touch>& expected) {
    // With finger 0 ended and finger 1 moved, only finger 1 remains, stationary and without
    // movement. The order is kept, since coding pairs touches by their index.
    expected.clear();
    for (const Touch& t : before) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        Touch s = t;
        s.phase = TouchPhase::Stationary;
        s.deltaPosition = {};
        expected.push_back(s);
    }
}

/// The movement a touch's delta most likely holds: from the same finger's last position.
Vec2 PredictedDelta(const Touch& t, const Touch& before, bool hadBefore) {
    // A finger that has just come down, or another finger in the same slot, has no earlier
    // position to measure from, so no movement is predicted.
    if (!hadBefore || before.fingerId != t.fingerId || t.phase == TouchPhase::Began) return {};
    const Vec2 d = t.position - before.position;
    // Two finite positions can lie so far apart that their difference is infinite. Zero is then
    // the base, on both sides alike.
    return d.IsFinite() ? d : Vec2{};
}

// No field is named in the bytes, so this order is the format: ParseHeader must read the same
// fields in the same sequence.
void PutHeaderBody(const Header& h, std::string& out) {
    PutString(h.build, out);
    PutFixed64(h.seed, out);
    PutVarint(h.stored.size(), out);
    for (const auto& [key, value] : h.stored) {
        PutString(key, out);
        PutSigned(value, out);
    }
    PutVarint(static_cast<std::uint64_t>(h.paddle), out);
    PutVarint(static_cast<std::uint64_t>(h.width), out);
    PutVarint(static_cast<std::uint64_t>(h.height), out);
    // Two fields share the byte: the low four bits hold `ads` and 0x10 holds `noAds`, so an `ads`
    // of 1 with `noAds` set gives 0x11.
    out.push_back(static_cast<char>(static_cast<std::uint8_t>(h.ads) | (h.noAds ? 0x10 : 0)));
    PutVarint(h.leadInFrames, out);
    PutVarint(h.sequence, out);
    PutVarint(h.checkpointEvery, out);
}

/// Reads what Put* wrote, never past the end.
class Cursor {
public:
    // Keeps a view, not a copy: the bytes must outlive the cursor.
    explicit Cursor(std::string_view d) : data(d) {}
    bool Byte(std::uint8_t& b) {
        if (at >= data.size()) return false;
        b = static_cast<std::uint8_t>(data[at++]);
        return true;
    }
    /// False at the end of the data, and (with `bad` set) for a varint of more than 10 bytes.
    bool Varint(std::uint64_t& v, bool& bad) {
        v = 0;
        // Shifts run from 0 to 63 in steps of 7, ten bytes in all. Of the tenth only the lowest
        // bit still fits; higher ones are shifted out.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b;
            if (!Byte(b)) return false;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return true;
        }
        bad = true;
        return false;
    }
    bool Fixed64(std::uint64_t& v) {
        // `at` never passes the size, so the subtraction cannot wrap. A failed read moves to the
        // end, and later reads fail too.
        if (data.size() - at < 8) {
            at = data.size();
            return false;
        }
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(data[at + i])) << (8 * i);
        at += 8;
        return true;
    }
    bool Bytes(std::size_t n, std::string& s) {
        // Written as a subtraction because at + n could wrap round for a huge n and seem to fit.
        if (data.size() - at < n) {
            at = data.size();
            return false;
        }
        s.assign(data.substr(at, n));
        at += n;
        return true;
    }
    std::size_t at = 0;
    std::string_view data;
};

/// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + string + "'".
std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted += text;
    quoted += '\'';
    return quoted;
}

// Refuses blanks, control characters and DEL. The unsigned cast lets bytes from 0x80 up, as in
// UTF-8, pass; as signed chars they would be negative and be refused.
bool ValidKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxStringBytes) return false;
    for (char c : key) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    }
    return true;
}

// Stricter than ValidKey: only visible ASCII, without blanks.
bool ValidBuild(std::string_view build) {
    if (build.empty() || build.size() > kMaxStringBytes) return false;
    for (char c : build) {
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F) return false;
    }
    return true;
}
}  // namespace

// --- writing ----------------------------------------------------------------------------

void Encoder::Frame(double delta, const InputFrame& input, std::string& out) {
    std::vector<Touch> expected;
    // Touches are compared with this prediction and not with the last frame itself, so a finger
    // that rests after moving costs nothing.
    ExpectedTouches(last.touches, expected);
    std::uint8_t flags = 0;
    // -0.0 and 0.0 compare equal, so the signs are compared as well.
    if (delta != lastDelta || std::signbit(delta) != std::signbit(lastDelta)) flags |= kDelta;
    if (input.touches != expected) flags |= kTouches;
    if ((input.keys & kKeyMask) != (last.keys & kKeyMask)) flags |= kKeys;
    // Window events belong to one frame and are not carried over, so having any sets the flag,
    // even the same ones as before.
    if (!input.windowEvents.empty()) flags |= kWindow;
    // Compared by bits, so that a change between 0 and -0 is recorded too.
    if (Bits(input.stickAxis) != Bits(last.stickAxis)) flags |= kStick;
    if (input.axisOverride.has_value() != last.axisOverride.has_value() ||
        (input.axisOverride && Bits(*input.axisOverride) != Bits(*last.axisOverride)))
        flags |= kOverride;
    // A frame in which nothing changed is this one zero byte.
    out.push_back(static_cast<char>(flags));
    if (flags & kDelta) PutDelta(delta, lastDelta, out);
    if (flags & kTouches) {
        PutVarint(input.touches.size(), out);
        for (std::size_t i = 0; i < input.touches.size(); ++i) {
            const Touch& t = input.touches[i];
            // Touches beyond the predicted ones, such as a new finger, are coded against a default
            // Touch.
            const Touch base = i < expected.size() ? expected[i] : Touch{};
            PutVarint(static_cast<std::uint64_t>(t.fingerId), out);
            out.push_back(static_cast<char>(t.phase));
            PutFloat(t.position.x, Bits(base.position.x), out);
            PutFloat(t.position.y, Bits(base.position.y), out);
            // A finger's movement is mostly where it went from where it was.
            const Vec2 moved = PredictedDelta(t, base, i < expected.size());
            PutFloat(t.deltaPosition.x, Bits(moved.x), out);
            PutFloat(t.deltaPosition.y, Bits(moved.y), out);
        }
    }
    if (flags & kKeys) PutVarint(input.keys & kKeyMask, out);
    if (flags & kWindow) {
        // A flood of window events keeps its first ones in order and every kind it had, which
        // is what the game sees; only the trace of so many is not told again.
        const std::vector<WindowEvent>& all = input.windowEvents;
        const std::size_t kinds = static_cast<std::size_t>(WindowEvent::Restore) + 1;
        // Room is held back for one more event of each kind, so the list built below cannot exceed
        // kMaxWindowEvents, which the decoder enforces.
        const std::size_t kept = all.size() <= kMaxWindowEvents ? all.size() : kMaxWindowEvents - kinds;
        std::string events;
        for (std::size_t i = 0; i < kept; ++i) events.push_back(static_cast<char>(all[i]));
        for (std::size_t i = kept; i < all.size(); ++i) {
            if (events.find(static_cast<char>(all[i])) == std::string::npos)
                events.push_back(static_cast<char>(all[i]));
        }
        PutVarint(events.size(), out);
        out.append(events);
    }
    // Coded against 0, unlike positions: the value stands by itself and the decoder needs no
    // earlier axis to read it.
    if (flags & kStick) PutFloat(input.stickAxis, 0, out);
    if (flags & kOverride) {
        out.push_back(input.axisOverride ? 1 : 0);
        if (input.axisOverride) PutFloat(*input.axisOverride, 0, out);
    }
    // From here the state matches what the decoder holds after reading this frame. Skipping the
    // update for even one frame would make the following differences decode to wrong values.
    lastDelta = delta;
    last = input;
    last.keys &= kKeyMask;
}

void Encoder::Checkpoint(std::uint64_t hash, std::string& out) {
    out.push_back(static_cast<char>(kTagCheckpoint));
    // Eight plain bytes, since a hash that uses all its bits would mostly need nine or ten as a
    // varint.
    PutFixed64(hash, out);
}

void Encoder::SettingChange(Setting setting, std::int32_t value, float seconds, std::string& out) {
    out.push_back(static_cast<char>(kTagSetting));
    out.push_back(static_cast<char>(setting));
    // The kind of setting decides how its value is coded, a float for AdsLength and a signed
    // number for the rest. Decoder::Next branches the same way.
    if (setting == Setting::AdsLength) {
        PutFloat(seconds, 0, out);
    } else {
        PutSigned(value, out);
    }
}

void Encoder::StoreEdit(std::string_view key, std::int32_t value, std::string& out) {
    out.push_back(static_cast<char>(kTagStoreEdit));
    PutString(key, out);
    PutSigned(value, out);
}

void Encoder::AdsResult(int result, std::string& out) {
    out.push_back(static_cast<char>(kTagAdsResult));
    // Next accepts results 0 to 2 only. A negative one would turn into a huge number here and be
    // refused on reading.
    PutVarint(static_cast<std::uint64_t>(result), out);
}

void Encoder::GameStart(std::string& out) {
    out.push_back(static_cast<char>(kTagGameStart));
}

void Encoder::EndOfGame(const End& end, std::string& out) {
    out.push_back(static_cast<char>(kTagEnd));
    out.push_back(static_cast<char>(end.reason));
    PutVarint(static_cast<std::uint64_t>(end.level), out);
    PutVarint(static_cast<std::uint64_t>(end.score), out);
    PutFixed64(std::bit_cast<std::uint64_t>(end.gameSeconds), out);
    PutVarint(end.frames, out);
}

void WriteHeader(const Header& header, std::string& out) {
    // Built apart because its length has to stand before it. The check sum covers this body alone,
    // not the magic, format or length.
    std::string body;
    PutHeaderBody(header, body);
    out.append(kMagic);
    PutVarint(static_cast<std::uint64_t>(header.format), out);
    PutVarint(body.size(), out);
    out.append(body);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(static_cast<std::uint8_t>(crc >> (8 * i))));
}

// --- reading ----------------------------------------------------------------------------

bool Decoder::Byte(std::uint8_t& b) {
    // Running out of bytes sets `cut` and no error. That is how a recording that merely stops is
    // told from a damaged one.
    if (at >= data.size()) {
        cut = true;
        return false;
    }
    b = static_cast<std::uint8_t>(data[at++]);
    return true;
}

bool Decoder::Varint(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        std::uint8_t b;
        if (!Byte(b)) return false;
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return true;
    }
    // Sets an error and leaves `cut` alone, so the record comes out as Bad and not as Cut.
    error = "a number of more than ten bytes";
    return false;
}

bool Decoder::Signed(std::int64_t& v) {
    std::uint64_t u;
    if (!Varint(u)) return false;
    v = UnZigZag(u);
    return true;
}

bool Decoder::Float(float& f, std::uint32_t base) {
    std::int64_t d;
    if (!Signed(d)) return false;
    // No float's bits lie further than 2^32 from another's: anything beyond is refused before
    // it is added.
    constexpr std::int64_t kMostApart = std::int64_t{1} << 32;
    if (d > kMostApart || d < -kMostApart) {
        error = "a value out of range";
        return false;
    }
    const std::int64_t bits = static_cast<std::int64_t>(static_cast<std::int32_t>(base)) + d;
    // The sum needs a check of its own: with a base of 0, a difference of 2^31 passes the one
    // above but is one more than INT32_MAX.
    if (bits < INT32_MIN || bits > INT32_MAX) {
        error = "a value out of range";
        return false;
    }
    f = std::bit_cast<float>(static_cast<std::int32_t>(bits));
    if (!std::isfinite(f)) {
        error = "a value that is not a finite number";
        return false;
    }
    return true;
}

bool Decoder::String(std::string& s) {
    std::uint64_t n;
    if (!Varint(n)) return false;
    // Tested before the bytes left are counted, so an absurd length is reported as damage and not
    // taken for a file that was cut short.
    if (n > kMaxStringBytes) {
        error = "a name of " + std::to_string(n) + " bytes (at most " + std::to_string(kMaxStringBytes) + ")";
        return false;
    }
    if (data.size() - at < n) {
        at = data.size();
        cut = true;
        return false;
    }
    s.assign(data.substr(at, n));
    at += n;
    return true;
}

Decoder::Outcome Decoder::Fail(std::string why) {
    // The first reason wins: Float's "a value out of range" is not replaced by the caller's vaguer
    // "a damaged frame". Once set, the error makes each later Next return Bad.
    if (error.empty()) error = std::move(why);
    return Outcome::Bad;
}

// Mirrors Encoder::Frame field by field. The frame is built in `r`, and the decoder's own state
// changes only after the last check has passed.
Decoder::Outcome Decoder::DecodeFrame(std::uint8_t flags, Record& r) {
    r.kind = Record::Kind::Frame;
    const auto stopped = [&]() { return cut && error.empty() ? Outcome::Cut : Fail("a damaged frame"); };
    // Next has already taken out tags with the high bit, so 0x40 is the one bit that can fail
    // here.
    if (flags & ~kFrameFlags) return Fail("a record of an unknown kind");
    double delta = lastDelta;
    if (flags & kDelta) {
        std::uint64_t v;
        if (!Varint(v)) return stopped();
        // Undoes PutDelta. After a step of 10 ticks, 8 halves to 4, unzigzags to 2 and gives 12
        // ticks. 1 means that eight raw bytes follow, and any other odd number is refused.
        if (v == 1) {
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                std::uint8_t b;
                if (!Byte(b)) return stopped();
                bits |= static_cast<std::uint64_t>(b) << (8 * i);
            }
            delta = std::bit_cast<double>(bits);
        } else if ((v & 1) == 0) {
            const std::int64_t diff = UnZigZag(v >> 1);
            const std::int64_t lastTicks =
                lastDelta >= 0 ? static_cast<std::int64_t>(std::nearbyint(lastDelta * kTicksPerSecond)) : 0;
            // Bounded before the addition, so that lastTicks + diff cannot overflow on a damaged
            // number.
            if (diff > static_cast<std::int64_t>(kMaxFrameSeconds * kTicksPerSecond) ||
                diff < -static_cast<std::int64_t>(kMaxFrameSeconds * kTicksPerSecond))
                return Fail("a frame step that no window gives");
            delta = static_cast<double>(lastTicks + diff) / kTicksPerSecond;
        } else {
            return Fail("a frame step of an unknown coding");
        }
    }
    // A step's sign bit is refused even on zero: the window loop's whole ticks and --dt never
    // give -0, and the writer codes a zero step as ticks, which would read back as +0.
    if (!std::isfinite(delta) || std::signbit(delta) || delta > kMaxFrameSeconds)
        return Fail("a frame step of " + std::to_string(delta) + " s, which no window gives");
    r.delta = delta;
    InputFrame& in = r.input;
    // Without the touch flag this prediction is the frame's touches; with it, it becomes the base
    // for the differences.
    ExpectedTouches(last.touches, in.touches);
    if (flags & kTouches) {
        std::uint64_t n;
        if (!Varint(n)) return stopped();
        if (n > kMaxTouches)
            return Fail(std::to_string(n) + " touches in a frame (at most " + std::to_string(kMaxTouches) +
                        ")");
        std::vector<Touch> expected = std::move(in.touches);
        in.touches.clear();
        for (std::uint64_t i = 0; i < n; ++i) {
            const Touch base = i < expected.size() ? expected[i] : Touch{};
            Touch t;
            std::uint64_t id;
            std::uint8_t phase;
            if (!Varint(id) || !Byte(phase)) return stopped();
            // Both are checked as plain numbers before the casts below, so no finger number is cut
            // down and no phase lies outside the enum.
            if (id > kMaxTouches * 4 || phase > static_cast<std::uint8_t>(TouchPhase::Canceled))
                return Fail("a touch no screen gives");
            t.fingerId = static_cast<int>(id);
            t.phase = static_cast<TouchPhase>(phase);
            if (!Float(t.position.x, Bits(base.position.x)) || !Float(t.position.y, Bits(base.position.y)))
                return stopped();
            // The prediction needs this touch's finger, phase and position, which is why the
            // movement comes last in the format.
            const Vec2 moved = PredictedDelta(t, base, i < expected.size());
            if (!Float(t.deltaPosition.x, Bits(moved.x)) || !Float(t.deltaPosition.y, Bits(moved.y)))
                return stopped();
            in.touches.push_back(t);
        }
    }
    in.keys = last.keys;
    if (flags & kKeys) {
        if (!Varint(in.keys)) return stopped();
        if (in.keys & ~kKeyMask) return Fail("a key no keyboard has");
    }
    // The caller may pass the same record again and again, so events of an earlier frame must go.
    in.windowEvents.clear();
    if (flags & kWindow) {
        std::uint64_t n;
        if (!Varint(n)) return stopped();
        // The encoder sets the flag only when there is at least one event, so a count of zero is
        // damage.
        if (n == 0 || n > kMaxWindowEvents) return Fail(std::to_string(n) + " window events in a frame");
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint8_t e;
            if (!Byte(e)) return stopped();
            if (e > static_cast<std::uint8_t>(WindowEvent::Restore))
                return Fail("a window event no window system sends");
            in.windowEvents.push_back(static_cast<WindowEvent>(e));
        }
    }
    in.stickAxis = last.stickAxis;
    if (flags & kStick) {
        if (!Float(in.stickAxis, 0)) return stopped();
    }
    in.axisOverride = last.axisOverride;
    if (flags & kOverride) {
        std::uint8_t has;
        if (!Byte(has)) return stopped();
        if (has > 1) return Fail("a damaged axis");
        in.axisOverride.reset();
        if (has) {
            float v;
            if (!Float(v, 0)) return stopped();
            in.axisOverride = v;
        }
    }
    // Checked whether the values were read now or carried over. Float has refused NaN by this
    // point, which would pass this comparison.
    if (std::fabs(in.stickAxis) > 1.0f || (in.axisOverride && std::fabs(*in.axisOverride) > 1.0f))
        return Fail("an axis beyond -1..1");
    // Only a frame that passed every check becomes the base of the next one.
    lastDelta = delta;
    last = in;
    return Outcome::Record;
}

Decoder::Outcome Decoder::Next(Record& r) {
    // An error is final: the differences that follow would have no sound base.
    if (!error.empty()) return Outcome::Bad;
    // Data that stops between two records is EndOfData; data that stops inside one is Cut.
    if (at >= data.size()) return Outcome::EndOfData;
    std::uint8_t tag;
    // The result can be ignored, since the line above made sure that a byte is left.
    Byte(tag);
    const auto stopped = [&]() { return cut && error.empty() ? Outcome::Cut : Fail("a damaged record"); };
    if ((tag & 0x80) == 0) return DecodeFrame(tag, r);
    switch (tag) {
        case kTagCheckpoint: {
            r.kind = Record::Kind::Checkpoint;
            std::uint64_t h = 0;
            for (int i = 0; i < 8; ++i) {
                std::uint8_t b;
                if (!Byte(b)) return stopped();
                h |= static_cast<std::uint64_t>(b) << (8 * i);
            }
            r.hash = h;
            return Outcome::Record;
        }
        case kTagSetting: {
            r.kind = Record::Kind::Setting;
            std::uint8_t s;
            if (!Byte(s)) return stopped();
            if (s > static_cast<std::uint8_t>(Setting::AdsNeverReady))
                return Fail("a setting of an unknown kind");
            r.setting = static_cast<Setting>(s);
            if (r.setting == Setting::AdsLength) {
                if (!Float(r.seconds, 0)) return stopped();
                if (r.seconds < 0.0f || r.seconds > 3600.0f) return Fail("a video length out of range");
            } else {
                std::int64_t v;
                if (!Signed(v)) return stopped();
                // Every setting but AdsLength takes a value from 0 to 2.
                if (v < 0 || v > 2) return Fail("a setting out of range");
                r.value = static_cast<std::int32_t>(v);
            }
            return Outcome::Record;
        }
        case kTagStoreEdit: {
            r.kind = Record::Kind::StoreEdit;
            std::int64_t v;
            if (!String(r.key) || !Signed(v)) return stopped();
            // The number is read as 64 bits, so its range is checked before it is narrowed.
            if (!ValidKey(r.key) || v < INT32_MIN || v > INT32_MAX)
                return Fail("a stored value no store holds");
            r.value = static_cast<std::int32_t>(v);
            return Outcome::Record;
        }
        case kTagAdsResult: {
            r.kind = Record::Kind::AdsResult;
            std::uint64_t v;
            if (!Varint(v)) return stopped();
            if (v > 2) return Fail("a video result of an unknown kind");
            r.value = static_cast<std::int32_t>(v);
            return Outcome::Record;
        }
        case kTagGameStart:
            // This record is its tag alone; where it stands among the frames is its whole meaning.
            r.kind = Record::Kind::GameStart;
            return Outcome::Record;
        case kTagEnd: {
            r.kind = Record::Kind::End;
            std::uint8_t reason;
            std::uint64_t level, score, seconds, frames;
            if (!Byte(reason) || !Varint(level) || !Varint(score)) return stopped();
            std::uint64_t bits = 0;
            for (int i = 0; i < 8; ++i) {
                std::uint8_t b;
                if (!Byte(b)) return stopped();
                bits |= static_cast<std::uint64_t>(b) << (8 * i);
            }
            seconds = bits;
            if (!Varint(frames)) return stopped();
            const double s = std::bit_cast<double>(seconds);
            // Checked while still in wide types, since a huge level or score could turn into a
            // plausible int once cast.
            if (reason > static_cast<std::uint8_t>(EndReason::Left) || level > 1'000'000 ||
                score > 10'000'000 || frames > kMaxFrames || !std::isfinite(s) || s < 0)
                return Fail("a damaged end of game");
            r.end = End{static_cast<EndReason>(reason), static_cast<int>(level), static_cast<int>(score), s,
                        frames};
            return Outcome::Record;
        }
        default:
            return Fail("a record of an unknown kind");
    }
}

// Layout: magic, format, body length, body, then four bytes of check sum. `bodyAt` is set only on
// success, to the offset just after the sum, where the compressed records begin.
std::optional<Header> ParseHeader(std::string_view bytes, std::size_t* bodyAt, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Header> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        return fail("not a replay (it does not begin as one)");
    Cursor c(bytes);
    c.at = kMagic.size();
    bool bad = false;
    std::uint64_t format, length;
    if (!c.Varint(format, bad)) return fail("a replay cut short in its header");
    // Tested before the length is read, since what follows may be laid out differently in another
    // format.
    if (format != static_cast<std::uint64_t>(kFormatVersion))
        return fail("a replay of format " + std::to_string(format) + "; this build reads format " +
                    std::to_string(kFormatVersion));
    if (!c.Varint(length, bad)) return fail("a replay cut short in its header");
    if (length > kMaxHeaderBytes) return fail("a replay header of " + std::to_string(length) + " bytes");
    std::string body;
    if (!c.Bytes(static_cast<std::size_t>(length), body)) return fail("a replay cut short in its header");
    std::uint64_t crcRead = 0;
    for (int i = 0; i < 4; ++i) {
        std::uint8_t b;
        if (!c.Byte(b)) return fail("a replay cut short in its header");
        crcRead |= static_cast<std::uint64_t>(b) << (8 * i);
    }
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    // Compared before a field is interpreted, so accidental damage is reported as such. The checks
    // below catch a body whose sum is right but whose values are out of range.
    if (crc != crcRead) return fail("a replay whose header is damaged (its check sum differs)");

    Header h;
    h.format = static_cast<int>(format);
    // A cursor over the body alone: no field can run on into the check sum or the records.
    Cursor hc(body);
    std::uint64_t n, v;
    // False both for a number cut short and for one above `max`, so one message has to cover both
    // cases.
    auto bounded = [&](std::uint64_t& out, std::uint64_t max) { return hc.Varint(out, bad) && out <= max; };
    if (!bounded(n, kMaxStringBytes) || !hc.Bytes(static_cast<std::size_t>(n), h.build) ||
        !ValidBuild(h.build))
        return fail("a replay header with a damaged build identity");
    if (!hc.Fixed64(h.seed)) return fail("a replay header cut short");
    if (!bounded(n, kMaxStoredValues)) return fail("a replay header with too many stored values");
    for (std::uint64_t i = 0; i < n; ++i) {
        std::string key;
        std::uint64_t klen, raw;
        if (!bounded(klen, kMaxStringBytes) || !hc.Bytes(static_cast<std::size_t>(klen), key) ||
            !ValidKey(key) || !hc.Varint(raw, bad))
            return fail("a replay header with a damaged stored value");
        const std::int64_t value = UnZigZag(raw);
        if (value < INT32_MIN || value > INT32_MAX)
            return fail("a replay header with a stored value out of range");
        // Pairs keep the order of the file, and a key that occurs twice is kept twice.
        h.stored.emplace_back(std::move(key), static_cast<std::int32_t>(value));
    }
    if (!bounded(v, 1000)) return fail("a replay header with a paddle out of range");
    h.paddle = static_cast<int>(v);
    if (!bounded(v, kMaxPictureSide) || v == 0)
        return fail("a replay header with a picture size out of range");
    h.width = static_cast<int>(v);
    if (!bounded(v, kMaxPictureSide) || v == 0)
        return fail("a replay header with a picture size out of range");
    h.height = static_cast<int>(v);
    std::uint8_t ads;
    // `ads` may be 0 or 1 and the top three bits must be clear: 0x11 passes, 0x12 and 0x20 are
    // refused.
    if (!hc.Byte(ads) || (ads & 0x0F) > 1 || (ads & 0xE0) != 0)
        return fail("a replay header with damaged flags");
    h.ads = static_cast<AdsStandIn>(ads & 0x0F);
    h.noAds = (ads & 0x10) != 0;
    if (!bounded(h.leadInFrames, kMaxFrames)) return fail("a replay header claiming too many frames");
    if (!hc.Varint(h.sequence, bad)) return fail("a replay header cut short");
    // An interval of zero is refused as well as one above 100000.
    if (!bounded(v, 100000) || v == 0) return fail("a replay header with a checkpoint interval out of range");
    h.checkpointEvery = static_cast<std::uint32_t>(v);
    // Bytes left over mean that the writer and this reader disagree about the fields, even though
    // the check sum fits.
    if (hc.at != body.size()) return fail("a replay header longer than its fields");
    if (bodyAt) *bodyAt = c.at;
    return h;
}

std::optional<File> ParseFile(std::string_view bytes, std::string* error) {
    if (bytes.size() > kMaxFileBytes) {
        if (error) *error = "a replay of more than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
        return std::nullopt;
    }
    std::size_t bodyAt = 0;
    // Fills in `error` itself, so a failure is just passed on.
    std::optional<Header> header = ParseHeader(bytes, &bodyAt, error);
    if (!header) return std::nullopt;
    File file;
    file.header = std::move(*header);
    // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own. Once
    // it succeeds, each way out must call inflateEnd or the stream's memory leaks.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        if (error) *error = "the decompressor would not start";
        return std::nullopt;
    }
    const std::string_view packed = bytes.substr(bodyAt);
    // zlib's field is not const by default, but inflate only reads the input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    char chunk[64 * 1024];
    int rc = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        file.body.append(chunk, sizeof chunk - z.avail_out);
        // Checked after each chunk, so a small file that unpacks to an enormous one is stopped at
        // most 64 KiB past the limit.
        if (file.body.size() > kMaxBodyBytes) {
            inflateEnd(&z);
            if (error)
                *error = "a replay whose records unpack to more than " + std::to_string(kMaxBodyBytes >> 20) +
                         " MiB";
            return std::nullopt;
        }
        if (rc == Z_STREAM_END) break;
        // With the input used up, room left in the chunk shows that zlib has nothing more to give.
        // A full chunk goes round again, as more output may be waiting inside.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            // The input ended before the stream did: a file still being written, or killed.
            file.cut = true;
            break;
        }
        if (rc != Z_OK) {
            inflateEnd(&z);
            if (error) *error = "a replay whose records are damaged (they do not unpack)";
            return std::nullopt;
        }
    }
    // Bytes behind a complete stream are refused, whereas a missing end is accepted with `cut` set
    // and what was unpacked so far kept.
    const bool trailing = rc == Z_STREAM_END && z.avail_in != 0;
    inflateEnd(&z);
    if (trailing) {
        if (error) *error = "a replay with bytes after its end";
        return std::nullopt;
    }
    return file;
}

std::optional<File> ReadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + Quoted(path);
        return std::nullopt;
    }
    std::string bytes;
    char chunk[64 * 1024];
    // The last read usually comes up short and fails, yet still delivers bytes. Without the gcount
    // test the tail of the file would be lost.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Tested while reading, so a huge file is given up early and not loaded whole.
        if (bytes.size() > kMaxFileBytes) {
            if (error)
                *error =
                    Quoted(path) + " is more than " + std::to_string(kMaxFileBytes >> 20) + " MiB, no replay";
            return std::nullopt;
        }
    }
    if (in.bad()) {
        if (error) *error = "cannot read " + Quoted(path) + " to its end";
        return std::nullopt;
    }
    std::string why;
    std::optional<File> file = ParseFile(bytes, &why);
    // The reason is joined on after "is", so it should read as the end of that sentence, as "not a
    // replay (it does not begin as one)" does.
    if (!file && error) *error = Quoted(path) + " is " + why;
    return file;
}

// Decodes the records one by one to check them and gather counts; the frames themselves are not
// kept. A stream cut short still succeeds, with `cut` set and only its whole records counted.
std::optional<Stream> DecodeStream(std::string_view body, std::string* error) {
    Stream s;
    Decoder d(body);
    Record r;
    for (;;) {
        const Decoder::Outcome o = d.Next(r);
        if (o == Decoder::Outcome::EndOfData) break;
        if (o == Decoder::Outcome::Cut) {
            s.cut = true;
            break;
        }
        if (o == Decoder::Outcome::Bad) {
            if (error)
                *error = "a replay with " + d.Error() + " at byte " + std::to_string(d.Offset()) +
                         " of its records";
            return std::nullopt;
        }
        // Only a whole record gets this far. A partial one after the end has already left the loop
        // as Cut.
        if (s.end) {
            if (error) *error = "a replay with records after its end";
            return std::nullopt;
        }
        switch (r.kind) {
            case Record::Kind::Frame:
                if (++s.frames > kMaxFrames) {
                    if (error) *error = "a replay of more than " + std::to_string(kMaxFrames) + " frames";
                    return std::nullopt;
                }
                break;
            case Record::Kind::Checkpoint:
                ++s.checkpoints;
                break;
            case Record::Kind::GameStart:
                // The number of frames before the start, which is also the index from zero of the
                // first frame after it: with 120 frames read, 120 is stored.
                s.gameStartFrames.push_back(s.frames);
                break;
            case Record::Kind::End:
                s.end = r.end;
                break;
            default:
                break;
        }
    }
    // Also reached when the recording stopped inside its very first frame, so a cut stream needs
    // at least one whole frame to count as a replay.
    if (s.frames == 0) {
        if (error) *error = "a replay with no frames";
        return std::nullopt;
    }
    return s;
}
}  // namespace Replay
