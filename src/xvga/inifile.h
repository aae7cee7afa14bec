// The current INI file and its integer settings; INFIO.INI to and from RaceInfo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "xvga/race_info.h"

namespace z8 {

inline constexpr size_t kMaxIniNameBytes = 15;
inline constexpr std::string_view kRaceInfoFile = "INFIO.INI";

// Makes `name` (at most 15 bytes) in the save folder the current INI file; a longer name is a
// fatal error.
void set_ini_filename(std::string_view name);
// Makes an already resolved path the current INI file (the race's J8.INI in the game data).
void set_ini_path(const std::filesystem::path& path);
// The current INI file; empty when none was set.
std::filesystem::path ini_path();

// The integer value of section/key in the current file; 0 when the file, section or key is
// missing or the value is not a number. Fatal when no file was set.
int64_t read_ini_setting(std::string_view section, std::string_view key);

// Sets section/key in the current file, creating file, section or key as needed. A failed
// write leaves the file as it was and logs one line. Fatal when no file was set.
void write_ini_setting(std::string_view section, std::string_view key, int32_t value);

// INFIO.INI into `info`; a missing file is created with the defaults (which `info` then holds).
void load_race_info(RaceInfo& info);
// `info` into INFIO.INI; false (and a log line) when it could not be written.
bool save_race_info(const RaceInfo& info);

}  // namespace z8
