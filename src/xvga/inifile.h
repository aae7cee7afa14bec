// INI files of integer settings, each named by the caller; INFIO.INI to and from RaceInfo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "xvga/race_info.h"

namespace z8 {

inline constexpr size_t kMaxIniNameBytes = 15;
inline constexpr std::string_view kRaceInfoFile = "INFIO.INI";

// The INI file `name` (at most 15 bytes) in the save folder; a longer name is a fatal error.
std::filesystem::path save_ini_path(std::string_view name);

// The integer value of section/key in `file`; 0 when the file, section or key is missing or
// the value is not a number. Fatal for an empty path.
int64_t read_ini_setting(const std::filesystem::path& file, std::string_view section,
                         std::string_view key);

// Sets section/key in `file`, creating file, section or key as needed. A failed write leaves
// the file as it was and logs one line. Fatal for an empty path.
void write_ini_setting(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, int32_t value);

// INFIO.INI into `info`; a missing file is created with the defaults (which `info` then holds).
void load_race_info(RaceInfo& info);
// `info` into INFIO.INI; false (and a log line) when it could not be written.
bool save_race_info(const RaceInfo& info);

}  // namespace z8
