// INI text without any file: read an integer setting, set one. Pure, so the fuzzer can drive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace z8 {

// A signed decimal number within 64 bits after blanks (space, tab) around it are removed;
// anything else reads as 0.
int64_t parse_ini_integer(std::string_view value);

// The value of `key` in `section` of `text`; 0 when the section or the key is missing or the
// value is not a number. Names compare case-sensitively after trailing blanks are removed.
int64_t ini_read_value(std::string_view text, std::string_view section, std::string_view key);

// `text` with `key` in `section` set to `value`: an existing line is replaced, a missing key is
// added at the end of its section, a missing section at the end of the text. New lines end in
// CR LF; everything else is kept as it was.
std::string ini_set_value(std::string_view text, std::string_view section, std::string_view key,
                          int32_t value);

}  // namespace z8
