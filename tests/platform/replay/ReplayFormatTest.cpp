// The replay file's coding: what is written reads back the same, a file cut anywhere reads
// as far as it goes, and files no writer makes are refused with a reason.
#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/replay/ReplayFormat.h"

namespace {
// The header the tests in this file start from. The numbers differ from field to field, so a
// reader that took two of them in the wrong order would show up in the comparisons. The refusal
// cases damage one property of it at a time, which is why it must itself pass ParseFile.
Replay::Header SampleHeader() {
    Replay::Header h;
    h.build = "0.1.0+0123456789abcdef";
    h.seed = 0xfeedfacecafebeefull;
    h.stored = {{"HighScore", 120}, {"SelectedIndex", 2}, {"Tut", 1}};
    h.paddle = 2;
    h.width = 540;
    h.height = 960;
    h.ads = Replay::AdsStandIn::Window;
    h.leadInFrames = 17;
    h.sequence = 42;
    return h;
}

// The delta is given by the caller and not worked out from the position, so a frame can hold a
// finger that has a place but no movement.
Touch At(int id, float x, float y, Vec2 delta, TouchPhase phase) {
    Touch t;
    t.fingerId = id;
    t.position = {x, y};
    t.deltaPosition = delta;
    t.phase = phase;
    return t;
}

/// Frames that use every part of the coding: a finger going down, dragging, a second finger,
/// lifting; keys; window events in their order; the stick; the axis held and let go; steps of
/// whole ticks and a headless 1/60.
std::vector<std::pair<double, InputFrame>> SampleFrames() {
    // One InputFrame is changed from step to step and copied into the list at each push. Whatever
    // a step doesn't set carries over from the frame before, so a field that should end must be
    // cleared by hand.
    std::vector<std::pair<double, InputFrame>> frames;
    InputFrame f;
    frames.push_back({1.0 / 60.0, f});
    frames.push_back({1.0 / 60.0, f});
    f.touches = {At(0, 270.5f, 800.25f, {}, TouchPhase::Began)};
    frames.push_back({0.0167, f});
    f.touches = {At(0, 280.5f, 801.0f, {10.0f, 0.75f}, TouchPhase::Moved)};
    frames.push_back({0.0166, f});
    f.touches = {At(0, 280.5f, 801.0f, {}, TouchPhase::Stationary),
                 At(1, 12.0f, 13.0f, {}, TouchPhase::Began)};
    f.keys = InputFrame::kHeldBit | InputFrame::kDownBit;
    // Blur comes twice with Focus between, so a coding that kept a set of flags, or lost the
    // order, would not read back equal.
    f.windowEvents = {WindowEvent::Blur, WindowEvent::Focus, WindowEvent::Blur};
    frames.push_back({0.1, f});
    f.touches = {At(0, 280.5f, 801.0f, {}, TouchPhase::Ended),
                 At(1, 12.0f, 13.0f, {}, TouchPhase::Stationary)};
    // This assignment replaces the held and down bits of the frame before. The shift by 8 puts the
    // bit in the second byte, so the keys differ from that frame in more than one byte.
    f.keys = InputFrame::kUpBit << 8;
    f.windowEvents.clear();
    f.stickAxis = -0.75f;
    f.axisOverride = 0.5f;
    // A step of 0.0 is accepted here because it isn't the first frame; the refusal test below
    // shows a stream that opens without a step being turned away.
    frames.push_back({0.0, f});
    f.touches = {At(1, 12.0f, 13.0f, {}, TouchPhase::Stationary)};
    f.keys = 0;
    // An empty override is not the same as one of 0, so the coding has to record that it was let
    // go. The stick's -0.75 is left in place and has to carry over.
    f.axisOverride.reset();
    frames.push_back({3.25, f});
    return frames;
}

// Builds a whole file in memory: the header as WriteHeader lays it down, then the body as one zlib
// stream. With `finish` false the stream is flushed but not ended, as if the writing had stopped
// midway.
std::string Pack(const Replay::Header& header, const std::string& body, bool finish = true) {
    std::string file;
    Replay::WriteHeader(header, file);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // The whole body goes through a single deflate call with no loop, so the buffer must hold the
    // worst case from the start. The spare 64 bytes leave room for what a sync flush adds beyond
    // that bound.
    std::string out(compressBound(static_cast<uLong>(body.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
    // avail_out is what deflate left unused, so the difference is the compressed length. The zero
    // bytes after it must go, since bytes behind the stream's end make ParseFile refuse the file.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return file + out;
}

TEST(ReplayFormat, EveryRecordReadsBackAsItWasWritten) {
    const auto frames = SampleFrames();
    Replay::Encoder encoder;
    std::string body;
    // The frames share one encoder because a frame is coded against the one before it; a new
    // encoder for each would not give the same stream. The other records are static calls and take
    // nothing from it.
    for (const auto& [delta, input] : frames) encoder.Frame(delta, input, body);
    Replay::Encoder::SettingChange(Replay::Setting::AdsLength, 0, 2.5f, body);
    Replay::Encoder::StoreEdit("HighScore", -7, body);
    Replay::Encoder::AdsResult(2, body);
    Replay::Encoder::GameStart(body);
    Replay::Encoder::Checkpoint(0x0123456789abcdefull, body);
    Replay::Encoder::EndOfGame({Replay::EndReason::GameOver, 12, 120, 97.5, 7}, body);

    std::string error;
    const std::optional<Replay::File> file = Replay::ParseFile(Pack(SampleHeader(), body), &error);
    ASSERT_TRUE(file) << error;
    const Replay::Header& h = file->header;
    EXPECT_EQ(h.build, "0.1.0+0123456789abcdef");
    EXPECT_EQ(h.seed, 0xfeedfacecafebeefull);
    EXPECT_EQ(h.stored, SampleHeader().stored);
    EXPECT_EQ(h.paddle, 2);
    EXPECT_EQ(h.width, 540);
    EXPECT_EQ(h.ads, Replay::AdsStandIn::Window);
    EXPECT_EQ(h.leadInFrames, 17u);
    EXPECT_EQ(h.sequence, 42u);
    EXPECT_FALSE(file->cut);

    // Decodes the body that came out of the file, not the string built above, so the compression
    // is covered too.
    Replay::Decoder d(file->body);
    // The same record is filled again by each call to Next. The fifth frame's window events and
    // the sixth's axis override must therefore be gone when the following frame is read into it.
    Replay::Record r;
    for (const auto& [delta, input] : frames) {
        ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record) << d.Error();
        ASSERT_EQ(r.kind, Replay::Record::Kind::Frame);
        // Compared as bits because == takes 0.0 and -0.0 for the same number, and a replay has to
        // repeat the exact step.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.delta), std::bit_cast<std::uint64_t>(delta));
        EXPECT_EQ(r.input, input);
    }
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.setting, Replay::Setting::AdsLength);
    EXPECT_EQ(r.seconds, 2.5f);
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.key, "HighScore");
    EXPECT_EQ(r.value, -7);
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.kind, Replay::Record::Kind::AdsResult);
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.kind, Replay::Record::Kind::GameStart);
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.hash, 0x0123456789abcdefull);
    ASSERT_EQ(d.Next(r), Replay::Decoder::Outcome::Record);
    EXPECT_EQ(r.end.level, 12);
    EXPECT_EQ(r.end.gameSeconds, 97.5);
    EXPECT_EQ(d.Next(r), Replay::Decoder::Outcome::EndOfData);

    // DecodeStream goes over the same body in one call and gives totals: seven frames, one
    // checkpoint and the end record.
    const std::optional<Replay::Stream> s = Replay::DecodeStream(file->body, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->frames, frames.size());
    EXPECT_EQ(s->checkpoints, 1u);
    ASSERT_TRUE(s->end);
    EXPECT_EQ(s->end->score, 120);
}

TEST(ReplayFormat, AStreamCutAnywhereReadsUpToItsLastWholeRecord) {
    Replay::Encoder encoder;
    std::string body;
    for (const auto& [delta, input] : SampleFrames()) encoder.Frame(delta, input, body);
    // Starts at one byte and stops one short of the whole, so each stream here has lost something.
    // The body holds nothing but frames, which makes the cut fall inside a frame or between two.
    for (std::size_t cut = 1; cut < body.size(); ++cut) {
        std::string error;
        const std::optional<Replay::Stream> s = Replay::DecodeStream(body.substr(0, cut), &error);
        // A cut before the first frame's end leaves no frame; after it, never an error.
        if (!s) {
            EXPECT_EQ(error, "a replay with no frames") << "cut at " << cut;
            continue;
        }
        EXPECT_LE(s->frames, SampleFrames().size());
    }
    // The compressed file cut short (a kill before the end) still opens, as cut.
    const std::string file = Pack(SampleHeader(), body, false);
    std::string error;
    const std::optional<Replay::File> f = Replay::ParseFile(file, &error);
    ASSERT_TRUE(f) << error;
    EXPECT_TRUE(f->cut);
    // The sync flush pushed out all the input it was given, so the full body comes back even
    // though the stream has no end marker.
    EXPECT_EQ(f->body, body);
}

TEST(ReplayFormat, FilesNoWriterMakesAreRefusedWithAReason) {
    // One zero byte is enough of a body here: ParseFile unpacks it without judging its records.
    // DecodeStream refuses the same byte in the next test.
    const std::string good = Pack(SampleHeader(), std::string(1, '\0'));
    std::string error;
    // The undamaged file must pass first, or the refusals below could come from something other
    // than the damage.
    ASSERT_TRUE(Replay::ParseFile(good, &error)) << error;

    // Changes the header before it is written, so its check sum agrees with the changed content
    // and the refusal has to come from the check on the field itself.
    auto withHeader = [&](auto change) {
        Replay::Header h = SampleHeader();
        change(h);
        return Pack(h, std::string(1, '\0'));
    };
    std::string damagedCrc = good;
    damagedCrc[Replay::kMagic.size() + 4] ^= 0x20;  // a byte of the build identity
    std::string otherFormat = good;
    otherFormat[Replay::kMagic.size()] = 9;
    // A format byte of 1 and then a huge header length with nothing behind it. The reason expected
    // names the size and not a cut file, so the length has to be judged before the missing bytes
    // are.
    std::string hugeHeader = std::string(Replay::kMagic) + '\x01' + "\xff\xff\xff\x7f";
    std::string trailing = good + "x";

    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"no replay", "hello, world", "not a replay"},
        {"empty", "", "not a replay"},
        {"another format", otherFormat, "format 9"},
        {"a huge header", hugeHeader, "header of"},
        {"a damaged header", damagedCrc, "check sum"},
        {"a header cut short", good.substr(0, 20), "cut short"},
        {"bytes after the end", trailing, "after its end"},
        {"a picture of no size", withHeader([](Replay::Header& h) { h.width = 0; }), "picture size"},
        {"a build with spaces", withHeader([](Replay::Header& h) { h.build = "0.1 evil"; }),
         "build identity"},
        {"a stored key with spaces", withHeader([](Replay::Header& h) {
             h.stored = {{"High Score", 1}};
         }),
         "stored value"},
        {"too many stored values", withHeader([](Replay::Header& h) {
             // One entry over the limit, all under the same key; the count has to be what is
             // refused, not the repeated key.
             h.stored.assign(Replay::kMaxStoredValues + 1, {"k", 1});
         }),
         "too many stored"},
        {"lead-in beyond any run",
         withHeader([](Replay::Header& h) { h.leadInFrames = Replay::kMaxFrames + 1; }), "too many frames"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Replay::ParseFile(c.bytes, &why)) << c.what;
        // Looks for a part of the reason, so a file refused on other grounds than its case intends
        // still fails the test.
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ReplayFormat, RecordsNoWriterMakesAreRefusedBeforeAnythingRuns) {
    std::string oneFrame;
    // A valid first frame to put before a bad record, so that a missing first step or a lack of
    // frames isn't what gets refused.
    Replay::Encoder().Frame(1.0 / 60.0, InputFrame{}, oneFrame);
    auto rawDelta = [](double d) {
        std::string s(1, '\x01');  // a frame whose step changed
        s.push_back('\x01');       // kept as its bits
        const auto bits = std::bit_cast<std::uint64_t>(d);
        // Low byte first: -0.0 has only its top bit set, so it gives seven zero bytes and then
        // 0x80. Comparing with zero doesn't catch that value, and NaN fails every ordered
        // comparison, so both need a check of their own.
        for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>(bits >> (8 * i)));
        return s;
    };
    std::string manyTouches = "\x02";
    // The count is one over the limit and no touches follow it. It must be refused on the count
    // alone, because a stream that merely runs out is read as cut.
    manyTouches.push_back(static_cast<char>(Replay::kMaxTouches + 1));
    std::string endTwice;
    Replay::Encoder::EndOfGame({}, endTwice);
    // One end record between two frames; the second frame is what makes the stream invalid.
    endTwice = oneFrame + endTwice + oneFrame;
    // In the last case ten bytes of 0xff each announce another byte, and 0x01 makes eleven. At
    // seven bits a byte, ten are enough for 64 bits.
    const struct {
        const char* what;
        std::string body;
        const char* reason;
    } cases[] = {
        {"nothing", "", "no frames"},
        {"an unknown record", oneFrame + "\x99", "unknown kind"},
        {"a frame flag no writer sets", "\x40", "unknown kind"},
        {"a negative step", rawDelta(-0.5), "frame step"},
        {"a step of minus zero", rawDelta(-0.0), "frame step"},
        {"a step of no number", rawDelta(std::nan("")), "frame step"},
        {"a step of a day", rawDelta(86400.0), "frame step"},
        {"too many touches", oneFrame + manyTouches, "touches"},
        {"a key no keyboard has", oneFrame + std::string("\x04\xff\xff\xff\xff\xff\xff\xff\xff\x01", 10),
         "key"},
        {"a first frame with no step", std::string(1, '\0'), "frame step"},
        {"records after the end", endTwice, "after its end"},
        {"a number of eleven bytes", std::string("\x01") + std::string(10, '\xff') + "\x01", "ten bytes"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Replay::DecodeStream(c.body, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}
}  // namespace
