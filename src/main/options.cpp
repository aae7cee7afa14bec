// Command-line parsing: every option takes one value; anything else starting with "-" is a mistake.
#include "main/options.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace z8 {

// Turns the argument list into an Options value in one pass from left to right, using the
// text-to-number helpers above it, and then fills gaps from the environment. parse_command_line
// starts with J8_DATA as the data path, so a path on the command line simply overwrites it.
// apply_environment has to run on the finished Options, because it looks at whether --record was
// given. A parse failure travels up as an empty optional; only race_repeat_count swallows it and
// falls back to 1.
const char* const kUsageText =
    "usage: z8avire [--data] <disc image or directory> [options]\n"
    "  --data <dir|image>   the Z8 Avire CD image (.bin/.iso) or a copy of its files\n"
    "  --save <dir>         where options and save slots go (default: user data folder)\n"
    "  --fonts <dir>        folder with ariblk.ttf (Arial Black) if not found otherwise\n"
    "  --scale <n>          window size as a multiple of 640x480\n"
    "  --race <stage>       drive a stage (1..6) straight away, without the menu\n"
    "  --fake-race <pos>    instead of driving, finish each race at this position\n"
    "                       (1..6) with made-up times, to test what follows\n"
    "  --race-view <stage>  fly along a stage's road (1..6; tests the 3D code)\n"
    "  --screenshot <file>  open the main menu, save it as PNG and exit\n"
    "  --script <file>      scripted input for testing (see platform/sys)\n"
    "  --fullscreen         start in full-screen mode (F11 or Alt+Enter toggles)\n"
    "  --record <file>      write each race's input to the file (with --race or a\n"
    "                       championship race), to play it back with --replay\n"
    "  --replay <file>      play a recorded race back and say whether it came out the same\n"
    "  --demo               play a made-up demo disc (written once into the user data folder)\n"
    "\n"
    "Without --data the game looks for its files itself: unpacked from a CD image on an\n"
    "earlier run, next to z8avire (the CD's files, a folder with them, or a .bin/.iso), in\n"
    "the current folder, the user data folder and the system's data folders, and on a CD in\n"
    "a drive.";

namespace {

// Digits only, after an optional sign that the caller has already taken off.
std::optional<uint64_t> parse_digits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    // For an unsigned type from_chars takes no sign and no leading space, so a second sign as in
    // "+-5" fails. It stops at the first non-digit without an error, which is why the end pointer
    // is compared too: "12x" is refused.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

// Takes off one sign and reads the magnitude in 64 bits, so the 32-bit limits can be tested before
// narrowing. A sign alone leaves no digits and gives nothing.
std::optional<int32_t> parse_i32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    auto magnitude = parse_digits(text);
    if (!magnitude) return std::nullopt;
    constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
    if (negative) {
        // The negative side reaches one further than the positive: 2147483648 passes here and
        // 2147483649 does not. Negating in 64 bits keeps that lowest value from overflowing.
        if (*magnitude > kMax + 1) return std::nullopt;
        return static_cast<int32_t>(-static_cast<int64_t>(*magnitude));
    }
    if (*magnitude > kMax) return std::nullopt;
    return static_cast<int32_t>(*magnitude);
}

// A leading "-" is left in place, so parse_digits refuses it and "-5" gives nothing.
std::optional<uint32_t> parse_u32(std::string_view text) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto value = parse_digits(text);
    // Tested while still 64 bits wide: 4294967296 is refused here, where a bare cast would turn it
    // into 0.
    if (!value || *value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

std::optional<Options> parse_command_line(const std::vector<std::string>& args,
                                          std::optional<std::string> j8_data) {
    Options o;
    if (j8_data) o.data_path = std::filesystem::u8path(*j8_data);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare argument is the data path, the same as after --data; when several are given the
        // last one wins.
        if (a.empty() || a[0] != '-') {
            o.data_path = std::filesystem::u8path(a);
            continue;
        }
        if (a == "--fullscreen") {
            o.fullscreen = true;
            continue;
        }
        if (a == "--demo") {
            o.demo = true;
            continue;
        }
        static constexpr std::string_view kWithValue[] = {
            "--data",      "--save",   "--fonts",      "--scale",  "--race",  "--race-view",
            "--fake-race", "--script", "--screenshot", "--record", "--replay"};
        bool known = false;
        for (auto name : kWithValue) known = known || a == name;
        // Covers both an unknown option and a known one standing last with no value after it, so
        // args[++i] below stays inside the list.
        if (!known || i + 1 >= args.size()) return std::nullopt;
        // Moving i on consumes the value, so the loop does not look at it as an option. A value
        // may therefore begin with "-".
        const std::string& v = args[++i];
        auto path = [&] { return std::filesystem::u8path(v); };
        if (a == "--data") {
            o.data_path = path();
        } else if (a == "--save") {
            o.save_dir = path();
        } else if (a == "--fonts") {
            o.fonts_dir = path();
        } else if (a == "--script") {
            o.script_path = path();
        } else if (a == "--screenshot") {
            o.screenshot_path = path();
        } else if (a == "--record") {
            o.record_path = path();
        } else if (a == "--replay") {
            o.replay_path = path();
        } else if (a == "--scale") {
            auto n = parse_u32(v);
            if (!n) return std::nullopt;
            o.scale = *n;
            o.scale_given = true;
        } else {
            // Whatever has no branch of its own above ends up here as a signed number. A new name
            // in kWithValue needs its own branch, or its value would be stored as the --fake-race
            // position.
            auto n = parse_i32(v);
            if (!n) return std::nullopt;
            // Stored as an index: the user counts stages from 1. Wraps like the 32-bit field it is.
            int32_t index = static_cast<int32_t>(static_cast<uint32_t>(*n) - 1u);
            if (a == "--race") {
                o.race_stage = index;
            } else if (a == "--race-view") {
                o.race_view_stage = index;
            } else {
                // Kept as typed, counting from 1, while the two stage numbers go down by one: 3
                // stays 3 here but becomes index 2 there.
                o.fake_race_position = *n;
            }
        }
    }
    return o;
}

// Copies the values into strings, since the memory getenv points to may change with later
// environment calls. A variable set to nothing stays distinct from an unset one: an empty string
// against an empty optional.
Environment read_environment() {
    auto get = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Filled by position, and the members all have the same type, so a swapped pair would still
    // compile. The order must follow the declaration of Environment.
    return {get("J8_DATA"), get("J8_AUTOPILOT"), get("J8_RACE_REPEAT"), get("Z8_RACE_RECORD"),
            get("J8_CLOCK")};
}

void apply_environment(Options& o, const Environment& env) {
    o.autopilot = env.j8_autopilot;
    o.race_repeat = race_repeat_count(env.j8_race_repeat ? env.j8_race_repeat->c_str() : nullptr);
    // --record wins over the variable, and a variable set to an empty string counts as not set.
    if (!o.record_path && env.z8_race_record && !env.z8_race_record->empty())
        o.record_path = std::filesystem::u8path(*env.z8_race_record);
}

// Only unreadable text falls back to 1: "x", "" and 3000000000 give 1, while "0" and "-2" are
// passed on as they are.
int32_t race_repeat_count(const char* env_value) {
    if (!env_value) return 1;
    auto n = parse_i32(env_value);
    return n ? *n : 1;
}

}  // namespace z8
