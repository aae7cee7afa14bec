// The command-line table and its edge cases.
#include <gtest/gtest.h>

#include "main/options.h"

namespace z8 {
namespace {

TEST(CommandLine, RecognisedArguments) {
    // A plus sign is accepted even for the unsigned scale. The numbers of --race and --race-view
    // are stored one lower, so 2 becomes 1 and -5 becomes -6, while the place of --fake-race is
    // kept as given.
    auto o = parse_command_line({"--data", "d", "--save", "s", "--fonts", "f", "--scale", "+3",
                                 "--race", "2", "--race-view", "-5", "--fake-race", "6", "--script",
                                 "x.txt", "--screenshot", "shot.png"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->data_path, "d");
    EXPECT_EQ(o->save_dir, "s");
    EXPECT_EQ(o->fonts_dir, "f");
    EXPECT_EQ(o->scale, 3u);
    EXPECT_EQ(o->race_stage, 1);
    EXPECT_EQ(o->race_view_stage, -6);
    EXPECT_EQ(o->fake_race_position, 6);
    EXPECT_EQ(o->script_path, "x.txt");
    EXPECT_EQ(o->screenshot_path, "shot.png");
    EXPECT_FALSE(o->fullscreen);
    EXPECT_TRUE(o->scale_given);
    EXPECT_FALSE(o->demo);
    o = parse_command_line({"--demo", "--fullscreen"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->demo);
    EXPECT_TRUE(o->fullscreen);
}

TEST(CommandLine, Defaults) {
    auto o = parse_command_line({});
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->data_path);
    EXPECT_FALSE(o->race_stage);
    EXPECT_FALSE(o->race_view_stage);
    EXPECT_EQ(o->scale, 1u);
    EXPECT_FALSE(o->scale_given);  // the settings file's scale then counts
    EXPECT_EQ(o->fake_race_position, 0);
}

TEST(CommandLine, UsageErrors) {
    // One bad argument fails the whole parse, even after a valid path as in the last case. A
    // number must fill its argument completely, so 1x and a leading space are refused, and it must
    // fit its type: 4294967296 is one more than 32 unsigned bits hold.
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"-x"}, {"-"}, {"--data"}, {"--scale"}, {"--race", "abc"}, {"--race", "-"},
        {"--race", "99999999999"}, {"--race", ""}, {"--race", "+"}, {"--scale", "-1"},
        {"--scale", "4294967296"}, {"--fake-race", "1x"}, {"--race-view", " 3"}, {"game", "--bogus"},
    };
    for (const auto& args : cases) {
        std::string joined;
        // The brackets keep an empty argument visible in a failure message: [--race][].
        for (const auto& a : args) joined += "[" + a + "]";
        EXPECT_FALSE(parse_command_line(args)) << joined;
    }
}

TEST(CommandLine, DataPathPrecedence) {
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> env;
        std::optional<std::string> expected;
    };
    // The last path on the command line wins, whether it is bare or follows --data. The
    // environment's value counts only when the command line gives no path, and an empty argument
    // still counts as a path.
    const Case cases[] = {
        {{"--data", "a", "b"}, std::nullopt, "b"},
        {{"b", "--data", "a"}, std::nullopt, "a"},
        {{""}, std::nullopt, ""},
        {{}, "env", "env"},
        {{"x"}, "env", "x"},
        {{"--data", "a", "--data", "c"}, std::nullopt, "c"},
    };
    for (const auto& c : cases) {
        auto o = parse_command_line(c.args, c.env);
        ASSERT_TRUE(o);
        // ASSERT rather than EXPECT: a mismatch ends the test here, before an empty data_path
        // could be dereferenced below.
        ASSERT_EQ(o->data_path.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(o->data_path->string(), *c.expected);
        }
    }
}

TEST(CommandLine, NumberLimits) {
    struct Case {
        const char* text;
        std::optional<int32_t> i32;
        std::optional<uint32_t> u32;
    };
    // Each text goes through both parsers, since their ranges only overlap: 2147483648 is one too
    // many for the signed one but fits the unsigned one. The unsigned parser refuses a minus sign
    // even on zero.
    const Case cases[] = {
        {"0", 0, 0u},
        {"+7", 7, 7u},
        {"-2147483648", INT32_MIN, std::nullopt},
        {"2147483647", INT32_MAX, 2147483647u},
        {"2147483648", std::nullopt, 2147483648u},
        {"4294967295", std::nullopt, 4294967295u},
        {"-0", 0, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_i32(c.text), c.i32) << c.text;
        EXPECT_EQ(parse_u32(c.text), c.u32) << c.text;
    }
    // A stage is stored minus one; the smallest number wraps like the 32-bit field it is.
    EXPECT_EQ(parse_command_line({"--race", "-2147483648"})->race_stage, INT32_MAX);
    // Zero gets through on the command line, while the settings file's reader refuses it as a bad
    // scale.
    EXPECT_EQ(parse_command_line({"--scale", "0"})->scale, 0u);
    EXPECT_TRUE(parse_command_line({"--fullscreen"})->fullscreen);
}

TEST(CommandLine, RaceRepeat) {
    // A missing value and one that is no number both fall back to 1. Zero and negative numbers
    // come back unclamped, so the caller has to expect counts below one.
    EXPECT_EQ(race_repeat_count(nullptr), 1);
    EXPECT_EQ(race_repeat_count("3"), 3);
    EXPECT_EQ(race_repeat_count("abc"), 1);
    EXPECT_EQ(race_repeat_count("0"), 0);
    EXPECT_EQ(race_repeat_count("-4"), -4);
}

TEST(CommandLine, UsageTextShape) {
    std::string usage = kUsageText;
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // check.
    EXPECT_EQ(usage.rfind("usage: z8avire [--data] <disc image or directory> [options]\n", 0), 0u);
    EXPECT_NE(usage.back(), '\n');
    EXPECT_NE(usage.find("\n\nWithout --data the game looks for its files itself"), std::string::npos);
}

}  // namespace
}  // namespace z8
