// INI syntax: lines split at CR and at LF, "[section]" lines, "key=value" lines inside a
// section; no comments. Written lines end in CR LF, as the files have always had.
#include "xvga/ini_text.h"

#include <optional>

namespace z8 {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_leading(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    return s.substr(i);
}

std::string_view trim_trailing(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && is_blank(s[n - 1])) --n;
    return s.substr(0, n);
}

// One line: [begin, end) without its break character.
struct Line {
    size_t begin;
    size_t end;
};

// Where a setting is, or where it would go.
struct Lookup {
    std::optional<Line> key_line;       // the first matching key in any matching section
    std::optional<size_t> section_end;  // end of the first matching section (start of the
                                        // next section line, or the end of the text)
};

Lookup look_up(std::string_view text, std::string_view section, std::string_view key) {
    section = trim_trailing(section);
    key = trim_trailing(key);
    Lookup found;
    bool in_match = false;  // inside a section of that name
    bool in_first = false;  // inside the first such section
    bool seen_match = false;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim_leading(text.substr(pos, end - pos));
        if (!line.empty() && line[0] == '[') {
            if (in_first) {
                found.section_end = pos;
                in_first = false;
            }
            std::string_view name = line.substr(1);
            name = name.substr(0, name.find(']'));
            in_match = trim_trailing(name) == section;
            if (in_match && !seen_match) {
                seen_match = true;
                in_first = true;
            }
        } else if (in_match && !found.key_line) {
            size_t eq = line.find('=');
            if (eq != std::string_view::npos && trim_trailing(line.substr(0, eq)) == key) {
                found.key_line = Line{pos, end};
            }
        }
        if (end == text.size()) break;
        pos = end + 1;
    }
    if (in_first) found.section_end = text.size();
    return found;
}

}  // namespace

int64_t parse_ini_integer(std::string_view value) {
    value = trim_trailing(trim_leading(value));
    bool negative = false;
    if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
        negative = value[0] == '-';
        value.remove_prefix(1);
    }
    if (value.empty()) return 0;
    // The magnitude may reach 2^63 only for a negative number.
    const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) return 0;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<int64_t>(magnitude);
    return magnitude == (uint64_t{1} << 63) ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

int64_t ini_read_value(std::string_view text, std::string_view section, std::string_view key) {
    Lookup found = look_up(text, section, key);
    if (!found.key_line) return 0;
    std::string_view line =
        text.substr(found.key_line->begin, found.key_line->end - found.key_line->begin);
    return parse_ini_integer(line.substr(line.find('=') + 1));
}

std::string ini_set_value(std::string_view text, std::string_view section, std::string_view key,
                          int32_t value) {
    const std::string setting = std::string(key) + "=" + std::to_string(value);
    Lookup found = look_up(text, section, key);
    std::string out;
    out.reserve(text.size() + setting.size() + section.size() + 8);
    if (found.key_line) {
        out.append(text.substr(0, found.key_line->begin));
        out.append(setting);
        out.append(text.substr(found.key_line->end));
        return out;
    }
    // New lines start on a line of their own: a line break goes first unless the text before
    // them is empty or already ends with LF.
    size_t at = found.section_end.value_or(text.size());
    out.append(text.substr(0, at));
    if (at > 0 && text[at - 1] != '\n') out.append("\r\n");
    if (!found.section_end) {
        out.append("[");
        out.append(section);
        out.append("]\r\n");
    }
    out.append(setting);
    out.append("\r\n");
    out.append(text.substr(at));
    return out;
}

}  // namespace z8
