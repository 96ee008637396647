/*
 * Checks how the command-line parser turns a list of arguments into options or into a one-line
 * error. The tests pass their lists through ParseArgs and compare the fields of the result.
 * Between them they cover both ways of giving a value, the defaults, the refusals, and the help
 * and version texts. Refusals are compared word for word, so a reworded message has to be changed
 * here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {
// The list holds the arguments alone, with no program name in front: its first element is already
// parsed as an option.
CommandLineResult ParseArgs(std::vector<std::string> args) {
    return CommandLine::Parse(args);
}
}  // namespace

TEST(CommandLine, ReadsEveryFlagWithSpaceOrEqualsValues) {
    // Both value forms are mixed in one call, and the lone dash after --script must be read as its
    // value, not as an option.
    const CommandLineResult r = ParseArgs(
        {"--headless", "--script", "-", "--trace=out.jsonl", "--seed", "42", "--data-dir", "/tmp/d", "--dt",
         "0.02", "--seconds=3.5", "--autoplay", "--skill", "0.25", "--no-ads", "--window", "720x1280"});
    ASSERT_TRUE(r.Ok()) << r.error;
    const RunOptions& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptPath, "-");
    EXPECT_EQ(o.tracePath, "out.jsonl");
    // Ends the test here when no seed was read, since dereferencing an empty optional is
    // undefined.
    ASSERT_TRUE(o.seed.has_value());
    EXPECT_EQ(*o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_DOUBLE_EQ(o.dt, 0.02);
    ASSERT_TRUE(o.seconds.has_value());
    EXPECT_DOUBLE_EQ(*o.seconds, 3.5);
    EXPECT_TRUE(o.autoplay);
    EXPECT_DOUBLE_EQ(o.skill, 0.25);
    EXPECT_TRUE(o.noAds);
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
}

TEST(CommandLine, DefaultsWithoutArguments) {
    const CommandLineResult r = ParseArgs({});
    ASSERT_TRUE(r.Ok());
    EXPECT_FALSE(r.options.headless);
    EXPECT_DOUBLE_EQ(r.options.dt, 1.0 / 60.0);
    // Seed and seconds stay empty rather than zero, because 0 is a valid value for both and must
    // differ from an absent flag.
    EXPECT_FALSE(r.options.seed.has_value());
    EXPECT_FALSE(r.options.seconds.has_value());
    EXPECT_EQ(r.options.windowWidth, 540);
    EXPECT_EQ(r.options.windowHeight, 960);
    EXPECT_DOUBLE_EQ(r.options.skill, 1.0);
}

TEST(CommandLine, RefusesUnknownFlagsAndBadValuesWithOneLineReason) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A value with one leading dash is taken and then judged, so --seed -3 fails on its range. One
    // with two dashes counts as the next option, so --data-dir --headless is refused with a hint
    // to use the equals form. The --dt rows fall on both sides of its range: 0 and 1e-9 are below
    // 0.0001, 0.5 is above 0.1.
    const std::vector<Case> cases = {
        {{"--x"}, "unknown option '--x'; see --help"},
        {{"--headless", "--fast=1"}, "unknown option '--fast'; see --help"},
        {{"play"}, "unexpected argument 'play'; see --help"},
        {{"--seed"}, "--seed needs a value; see --help"},
        {{"--seed", "-3"}, "--seed needs a whole number from 0 to 18446744073709551615, got '-3'"},
        {{"--seed", "12abc"}, "--seed needs a whole number from 0 to 18446744073709551615, got '12abc'"},
        {{"--dt", "0"}, "--dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got '0'"},
        {{"--dt", "nan"}, "--dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got 'nan'"},
        {{"--dt", "0.5"}, "--dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got '0.5'"},
        // A step this small would make a run of any length last for ever.
        {{"--dt", "1e-9"}, "--dt needs seconds from 0.0001 to 0.1 (e.g. 0.016667), got '1e-9'"},
        // A forgotten value is not taken from the next option.
        {{"--data-dir", "--headless"},
         "--data-dir needs a value, got the option '--headless' (write --data-dir=--headless for a value "
         "that "
         "starts with --)"},
        {{"--trace", "--seed", "4"},
         "--trace needs a value, got the option '--seed' (write --trace=--seed for a value that starts with "
         "--)"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds of 0 or more, got '-1'"},
        {{"--window", "540"},
         "--window needs WIDTHxHEIGHT in pixels, each from 64 to 8192 (e.g. 540x960), got '540'"},
        {{"--window", "0x960"},
         "--window needs WIDTHxHEIGHT in pixels, each from 64 to 8192 (e.g. 540x960), got '0x960'"},
        {{"--skill", "1.01"}, "--skill needs a number from 0 to 1 (e.g. 0.5), got '1.01'"},
        {{"--skill=half"}, "--skill needs a number from 0 to 1 (e.g. 0.5), got 'half'"},
        {{"--headless=yes"}, "--headless takes no value; see --help"},
        {{"--script="}, "--script needs a file name, or '-' for standard input"},
    };
    for (const Case& c : cases) {
        const CommandLineResult r = ParseArgs(c.args);
        // A mismatch does not stop the loop, and the first argument is printed to narrow down
        // which row failed.
        EXPECT_EQ(r.error, c.error) << c.args.front();
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

TEST(CommandLine, HelpAndVersion) {
    // Giving both flags in one call shows that the first does not end the parsing.
    const CommandLineResult r = ParseArgs({"--help", "--version"});
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.options.showHelp);
    EXPECT_TRUE(r.options.showVersion);
    EXPECT_NE(CommandLine::HelpText().find("--no-ads"), std::string::npos);
    EXPECT_EQ(CommandLine::VersionText(), std::string("corvella ") + CORVELLA_VERSION);
    // The short form every program takes; other single-dash words stay refused.
    EXPECT_TRUE(ParseArgs({"-h"}).options.showHelp);
    // The spacing is part of the match, so realigning the help text makes this check fail.
    EXPECT_NE(CommandLine::HelpText().find("--help           print this help and exit (also -h)"),
              std::string::npos);
    EXPECT_EQ(ParseArgs({"-x"}).error, "unexpected argument '-x'; see --help");
}

TEST(CommandLine, TakesAValueThatStartsWithDashesAfterEqualsAndTheSmallestStep) {
    // The step 0.0001 is the lower limit itself and must be accepted.
    const CommandLineResult r = ParseArgs({"--data-dir=--odd", "--script", "-", "--dt", "0.0001"});
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.options.dataDir, "--odd");
    EXPECT_EQ(r.options.scriptPath, "-");
    EXPECT_DOUBLE_EQ(r.options.dt, 0.0001);
}
