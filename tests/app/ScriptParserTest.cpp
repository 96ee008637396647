/*
 * Gives single lines to ScriptParser::Parse and checks its three outcomes: nothing to do, a
 * command with its fields filled in, or an error text. Parse keeps no count of its own; the caller
 * passes the line number and finds it again in the command. Good lines are checked field by field,
 * bad ones by how their message begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/ScriptCommand.h"

// Neither a command nor an error is a result of its own, so a caller can pass over such lines. The
// lone \r is what a blank line with Windows line endings leaves once the \n is gone.
TEST(ScriptParser, BlankLinesAndCommentsAreNothing) {
    for (const char* text : {"", "   ", "# a comment", "\t# indented comment", "\r"}) {
        const ScriptLine l = ScriptParser::Parse(text, 1);
        EXPECT_TRUE(l.error.empty()) << text;
        EXPECT_FALSE(l.command.has_value()) << text;
    }
}

// One ScriptLine is reused throughout. Each ASSERT on the command has to come before its fields
// are read, because reading through an empty optional is undefined.
TEST(ScriptParser, ReadsEachCommandsArguments) {
    ScriptLine l = ScriptParser::Parse("wait 1.5  # then more", 3);
    ASSERT_TRUE(l.command);
    EXPECT_EQ(l.command->kind, ScriptCommandKind::Wait);
    EXPECT_EQ(l.command->line, 3);
    EXPECT_DOUBLE_EQ(l.command->seconds, 1.5);

    l = ScriptParser::Parse("until level level=3 secondChance=false within 20", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->match.event, "level");
    ASSERT_EQ(l.command->match.fields.size(), 2u);
    // The fields keep the order of the script and hold their values as text: level=3 comes first,
    // then secondChance with the text false.
    EXPECT_EQ(l.command->match.fields[1].first, "secondChance");
    EXPECT_EQ(l.command->match.fields[1].second, "false");
    EXPECT_DOUBLE_EQ(l.command->seconds, 20.0);

    // Quotes let a value contain a space and are not part of it. Without `within`, the default
    // limit applies.
    l = ScriptParser::Parse("until screen name=\"Game Over\"", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->match.fields[0].second, "Game Over");
    EXPECT_DOUBLE_EQ(l.command->seconds, ScriptCommand::kDefaultUntilLimit);

    l = ScriptParser::Parse("hold left 0.5", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->key, Key::Left);
    // Only the first entry names its type, and the others take it from there. shift+tab is not a
    // key of its own: it gives Key::Tab with the shift flag set.
    for (const auto& [name, key, shift] : {std::tuple{"enter", Key::Enter, false},
                                           {"space", Key::Space, false},
                                           {"up", Key::Up, false},
                                           {"down", Key::Down, false},
                                           {"tab", Key::Tab, false},
                                           {"shift+tab", Key::Tab, true}}) {
        l = ScriptParser::Parse(std::string("key ") + name, 1);
        ASSERT_TRUE(l.command.has_value()) << name;
        EXPECT_EQ(l.command->key, key) << name;
        EXPECT_EQ(l.command->shift, shift) << name;
    }
    l = ScriptParser::Parse("window minimize", 1);
    ASSERT_TRUE(l.command.has_value());
    EXPECT_EQ(l.command->kind, ScriptCommandKind::Window);
    EXPECT_EQ(l.command->window, WindowEvent::Minimize);
    l = ScriptParser::Parse("key f11", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->key, Key::F11);

    l = ScriptParser::Parse("touchworld -1.5 -4", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->kind, ScriptCommandKind::TouchWorld);
    EXPECT_FLOAT_EQ(l.command->point.x, -1.5f);
    EXPECT_FLOAT_EQ(l.command->point.y, -4.0f);

    l = ScriptParser::Parse("ads result skipped", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->adsResult, AdsControl::Result::Skipped);

    // A minus sign belongs to the number, so negative values can be stored.
    l = ScriptParser::Parse("store HighScore -20", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->text, "HighScore");
    EXPECT_EQ(l.command->value, -20);

    l = ScriptParser::Parse("dump balls", 1);
    ASSERT_TRUE(l.command) << l.error;
    // The flag's meaning depends on the kind of command: for `dump` it asks for the balls, for
    // `autoplay` it means on.
    EXPECT_TRUE(l.command->flag);

    // The word `autoplay` leads to two kinds of command. With `skill` the number goes into its own
    // field, and with on or off only the flag is used.
    l = ScriptParser::Parse("autoplay skill 0.25", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->kind, ScriptCommandKind::AutoplaySkill);
    EXPECT_DOUBLE_EQ(l.command->skill, 0.25);
    l = ScriptParser::Parse("autoplay on", 1);
    ASSERT_TRUE(l.command) << l.error;
    EXPECT_EQ(l.command->kind, ScriptCommandKind::Autoplay);
    EXPECT_TRUE(l.command->flag);
}

// A bad line must give no command at all, so a half-read one can never be run.
TEST(ScriptParser, RefusesBadLinesSayingHowToWriteThem) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases sit just past a limit. 9999999999 is a whole number but larger than
    // 2147483647, the most a 32-bit value holds. `nan` needs a case because it reads as a
    // floating-point number, yet every ordered comparison with it is false, so a plain check for
    // too small or too large would let it through.
    const std::vector<Case> cases = {
        {"jump 3", "unknown command 'jump'; commands: wait, frames, until"},
        {"wait", "wait: missing argument; usage: wait S"},
        {"wait -1", "wait: '-1' is not a number of seconds of 0 or more; usage: wait S"},
        {"wait 1 2", "wait: unexpected argument '2'; usage: wait S"},
        {"frames 1.5", "frames: '1.5' is not a whole number of 0 or more"},
        {"until", "until: missing argument"},
        {"until level within", "until: 'within' needs seconds"},
        {"until level within 3 level=2", "until: 'within S' must come last"},
        {"until level 3", "until: '3' is neither key=value nor 'within S'"},
        {"click", "click: missing argument; usage: click NAME"},
        {"touch 10", "touch: missing argument; usage: touch X Y"},
        {"key escape",
         "key: unknown key 'escape' (keys: back, left, right, up, down, a, d, enter, space, tab, "
         "shift+tab, shift, f11)"},
        {"window away", "window: unknown window event 'away'; usage: window blur|focus|minimize|restore"},
        {"window", "window: missing argument"},
        {"axis 2", "axis: '2' is outside -1 to 1"},
        {"ads ready maybe", "ads: 'maybe' is neither yes nor no"},
        {"ads volume 3", "ads: unknown setting 'volume'"},
        {"games signedin", "games: missing argument"},
        {"store HighScore 1e3", "store: '1e3' is not a whole number"},
        {"store HighScore 9999999999", "store: '9999999999' is not a whole number"},
        {"autoplay maybe", "autoplay: 'maybe' is neither on nor off"},
        {"autoplay skill", "autoplay: missing argument; usage: autoplay on|off · autoplay skill S"},
        {"autoplay skill 1.5", "autoplay: '1.5' is not a number from 0 to 1"},
        {"autoplay skill nan", "autoplay: 'nan' is not a number from 0 to 1"},
        {"autoplay skill 0.5 fast", "autoplay: unexpected argument 'fast'"},
        {"dump all", "dump: unexpected argument 'all'"},
        {"dump balls all", "dump: unexpected argument 'all'"},
        {"quit now", "quit: unexpected argument 'now'"},
        {"click \"OnPlay", "a double quote is not closed"},
    };
    for (const Case& c : cases) {
        const ScriptLine l = ScriptParser::Parse(c.text, 1);
        EXPECT_FALSE(l.command.has_value()) << c.text;
        // rfind from position 0 can match only at the start, so this is a prefix test. A case may
        // therefore leave out the end of a message, as "until: missing argument" does, but not its
        // beginning.
        EXPECT_EQ(l.error.rfind(c.error, 0), 0u) << c.text << " gave: " << l.error;
    }
}
