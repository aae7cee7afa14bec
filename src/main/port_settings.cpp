// One table of keys serves reading and writing, so a new setting is one more row.
#include "main/port_settings.h"

#include <charconv>
#include <system_error>

#include "platform/log.h"
#include "platform/paths.h"
#include "xvga/fileio.h"

namespace z8 {
namespace fs = std::filesystem;

namespace {

// Reads and writes the settings text through a table that pairs each key with a parser and a
// formatter. Loading starts from the defaults, lets each line change them and gathers complaints,
// which load_port_settings then logs. Saving builds the whole text anew from the struct, so the
// user's comments, blank lines and headings are not kept, while lines with unknown keys come back
// at the end. Whatever a row's formatter writes, its parser has to accept, or the setting would
// not survive a save and a load.
constexpr uint32_t kMaxScale = 16;

// The position in this array is cast to Scaling and back, so the order has to match the
// enumerators.
constexpr const char* kScalingNames[] = {"nearest", "integer", "sharp"};

// One row of the table. The functions are plain pointers, so the lambdas cannot capture anything.
// A parser returns false for a bad value and then leaves the settings untouched.
struct Field {
    std::string_view key;
    bool (*parse)(std::string_view value, PortSettings& s);
    std::string (*format)(const PortSettings& s);
};

// Writes `out` only on a match, so after a bad value the default or an earlier line's value
// stands. The words are case-sensitive: "True" is refused.
bool parse_bool(std::string_view v, bool& out) {
    if (v == "true" || v == "yes" || v == "on" || v == "1") {
        out = true;
    } else if (v == "false" || v == "no" || v == "off" || v == "0") {
        out = false;
    } else {
        return false;
    }
    return true;
}

std::string format_bool(bool b) {
    return b ? "true" : "false";
}

const Field kFields[] = {
    {"fullscreen", [](std::string_view v, PortSettings& s) { return parse_bool(v, s.fullscreen); },
     [](const PortSettings& s) { return format_bool(s.fullscreen); }},
    {"scale",
     [](std::string_view v, PortSettings& s) {
         uint32_t n = 0;
         auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
         // The whole value has to be a number from 1 to kMaxScale: "0", "17" and "2x" are all
         // refused. Parsing into a local keeps s.scale as it was until the check has passed.
         if (ec != std::errc() || end != v.data() + v.size() || n < 1 || n > kMaxScale)
             return false;
         s.scale = n;
         return true;
     },
     [](const PortSettings& s) { return std::to_string(s.scale); }},
    {"scaling",
     [](std::string_view v, PortSettings& s) {
         for (size_t i = 0; i < std::size(kScalingNames); ++i) {
             if (v == kScalingNames[i]) {
                 s.scaling = static_cast<Scaling>(i);
                 return true;
             }
         }
         return false;
     },
     [](const PortSettings& s) {
         return std::string(kScalingNames[static_cast<size_t>(s.scaling)]);
     }},
    {"pause_on_focus_loss",
     [](std::string_view v, PortSettings& s) { return parse_bool(v, s.pause_on_focus_loss); },
     [](const PortSettings& s) { return format_bool(s.pause_on_focus_loss); }},
    {"rumble", [](std::string_view v, PortSettings& s) { return parse_bool(v, s.rumble); },
     [](const PortSettings& s) { return format_bool(s.rumble); }},
    {"gamecontrollerdb",
     [](std::string_view v, PortSettings& s) {
         // Any text is accepted, even none, so this key cannot raise a bad-value complaint.
         s.gamecontrollerdb = std::string(v);
         return true;
     },
     [](const PortSettings& s) { return s.gamecontrollerdb; }},
};

// "\r" is among the blanks so that files with CRLF line ends read the same. For " a b\r" the first
// kept character is at 1 and the last at 3, which gives the three characters "a b".
std::string_view trim(std::string_view s) {
    const char* kSpace = " \t\r";
    size_t a = s.find_first_not_of(kSpace);
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(kSpace);
    return s.substr(a, b - a + 1);
}

// A line of the file as it may be shown: control characters as '?', cut short.
std::string shown(std::string_view s) {
    constexpr size_t kMax = 60;
    std::string out;
    for (char c : s.substr(0, kMax)) {
        // Plain char may be signed, and bytes from 0x80 up would then compare below 0x20 and turn
        // into '?'. As unsigned they pass, so UTF-8 text stays readable.
        auto b = static_cast<unsigned char>(c);
        out += b < 0x20 || b == 0x7f ? '?' : c;
    }
    if (s.size() > kMax) out += "...";
    return out;
}

constexpr const char* kHeader =
    "# Z8 Avire port settings. The game's own options stay in its save files.\n"
    "# scaling: nearest, integer or sharp\n";

}  // namespace

ParsedSettings parse_port_settings(std::string_view text) {
    ParsedSettings out;
    size_t number = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        // Without a newline nl is npos and substr takes the rest, so a last line with no line end
        // is still read.
        const std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before blank lines and comments are skipped, so the number in a complaint
        // matches what an editor shows.
        ++number;
        const std::string_view line = trim(raw);
        auto complain = [&](const std::string& why) {
            out.complaints.push_back("line " + std::to_string(number) + ": " + why);
        };
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        // Only the first "=" divides the line, so a value may contain more of them:
        // "gamecontrollerdb = a=b.txt" gives "a=b.txt".
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            complain("not a \"key = value\" line, ignored: " + shown(line));
            continue;
        }
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        const Field* field = nullptr;
        for (const Field& f : kFields) {
            if (f.key == key) field = &f;
        }
        if (!field) {
            complain("unknown key " + shown(key) + ", ignored");
            // Stores the line itself, not the shortened form from shown(), so that a save writes
            // it back whole. Lines without "=" are not kept.
            out.settings.other_lines.emplace_back(line);
        } else if (!field->parse(value, out.settings)) {
            // A key may appear more than once: each line is applied in turn, so the last valid
            // value wins.
            complain("bad value for " + std::string(key) + ", ignored: " + shown(value));
        }
    }
    return out;
}

std::string format_port_settings(const PortSettings& settings) {
    std::string text = kHeader;
    for (const Field& f : kFields) {
        text += std::string(f.key) + " = " + f.format(settings) + "\n";
    }
    for (const auto& line : settings.other_lines) text += line + "\n";
    return text;
}

std::optional<fs::path> port_settings_path(const char* xdg_config_home, const char* home) {
    auto base = xdg_folder(xdg_config_home, home, ".config");
    if (!base) return std::nullopt;
    return *base / "z8avire" / "z8avire.ini";
}

PortSettings load_port_settings(const fs::path& path) {
    std::error_code ec;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing and gives the defaults too.
    if (!fs::exists(path, ec)) return {};
    auto bytes = read_whole_file_at(path);
    if (!bytes) {
        log_line("settings: " + path.string() + ": cannot be read, defaults used");
        return {};
    }
    // The view only borrows `bytes`; what the parser keeps is copied into strings, so the result
    // may outlive the buffer.
    ParsedSettings parsed = parse_port_settings(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    for (const auto& c : parsed.complaints) {
        log_line("settings: " + path.string() + ": " + c);
    }
    return parsed.settings;
}

std::optional<std::string> save_port_settings(const fs::path& path, const PortSettings& settings) {
    std::error_code ec;
    // A folder that already exists is no error here, so ec is set only when the folder really
    // could not be made.
    fs::create_directories(path.parent_path(), ec);
    if (ec) return path.parent_path().string() + ": " + ec.message();
    const std::string text = format_port_settings(settings);
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (!write_file_at(path, std::span<const uint8_t>(data, text.size()))) {
        return path.string() + ": cannot be written";
    }
    return std::nullopt;
}

}  // namespace z8
