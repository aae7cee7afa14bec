// The log file: everything the program writes to stderr also goes to a file the player can find
// after a start from the desktop's menu, where no console shows it.
#pragma once

#include <filesystem>
#include <optional>

namespace z8 {

// How many runs' logs are kept: this run's and the two before it.
inline constexpr int kLogsKept = 3;

// Moves the last runs' logs along (z8avire.log to z8avire.log.1 to z8avire.log.2, the oldest
// dropped), opens a new z8avire.log in the folder (made when needed) and copies every later
// line on stderr into it. Nothing changes when the file cannot be opened: one line on stderr
// says so. The log's path, or nothing.
std::optional<std::filesystem::path> start_log(const std::filesystem::path& folder);

// The path start_log opened, or nothing.
std::optional<std::filesystem::path> log_path();

}  // namespace z8
