// The command line and the environment variables read at start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z8 {

struct Options {
    std::optional<std::filesystem::path> data_path;
    std::optional<std::filesystem::path> save_dir;
    std::optional<std::filesystem::path> fonts_dir;
    std::optional<std::filesystem::path> script_path;
    std::optional<std::filesystem::path> screenshot_path;
    std::optional<int32_t> race_stage;       // given number minus 1
    std::optional<int32_t> race_view_stage;  // given number minus 1
    uint32_t scale = 1;
    bool scale_given = false;  // --scale was on the command line: it beats the settings file
    int32_t fake_race_position = 0;
    bool fullscreen = false;
    std::optional<std::filesystem::path> record_path;  // --record, else Z8_RACE_RECORD
    std::optional<std::filesystem::path> replay_path;  // --replay
    // From the environment (read once, in main).
    std::optional<std::string> autopilot;  // J8_AUTOPILOT
    int32_t race_repeat = 1;               // J8_RACE_REPEAT
    bool demo = false;  // play the demo disc, written first when missing
};

// The environment variables the game reads, read once at start.
struct Environment {
    std::optional<std::string> j8_data, j8_autopilot, j8_race_repeat, z8_race_record, j8_clock;
};
Environment read_environment();
// The command line's options completed from the environment: a variable gives a default that
// the command line replaces.
void apply_environment(Options& o, const Environment& env);

extern const char* const kUsageText;

// Parses the arguments after the program name. `j8_data` is the value of J8_DATA, if set; it is
// only a default for the data path. Nothing on a usage error.
std::optional<Options> parse_command_line(const std::vector<std::string>& args,
                                          std::optional<std::string> j8_data = std::nullopt);

// Decimal numbers as the command line takes them: an optional sign, digits, inside 32 bits.
std::optional<int32_t> parse_i32(std::string_view text);
std::optional<uint32_t> parse_u32(std::string_view text);  // optional "+" only

// J8_RACE_REPEAT: missing or not a number means 1.
int32_t race_repeat_count(const char* env_value);

}  // namespace z8
