// The log: one helper for the program's recoverable-failure and notice lines, and the file that
// keeps everything written to stderr for a player who started from the desktop's menu, where no
// console shows it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/fatal.h"

namespace z8 {

// One line on stderr for a recoverable failure or a notice, from any thread. The rule for its
// place: stderr shows `text` exactly as given (lower case, beginning with its operation or
// subsystem, "sound: ...", or a text the system defines word for word); the log file shows the
// same line after the source place it was written from ("xvga/sound.cpp:191: sound: ..."), so
// every line in a player's log leads back to its code. `text` holds no line feed.
void log_line(std::string_view text, SourceLocation where = SourceLocation::current());

// How log_line names a place: the path below src/ (or the file's name) and the line.
std::string log_place(SourceLocation where);

// Writes every byte through `write_fn` (null: ::write; tests pass a fake), going on after short
// writes and interruptions. False on an error, and when a write makes no progress (which would
// otherwise repeat for ever). The log's copies and the file writers both use it.
using WriteFn = ssize_t (*)(int fd, const void* data, size_t size);
bool write_all(int fd, std::span<const uint8_t> bytes, WriteFn write_fn = nullptr);

// How many runs' logs are kept: this run's and the two before it.
inline constexpr int kLogsKept = 3;

// Moves the last runs' logs along (z8avire.log to z8avire.log.1 to z8avire.log.2, the oldest
// dropped), opens a new z8avire.log in the folder (made when needed) and copies every later
// line on stderr into it. Nothing changes when the file cannot be opened: one line on stderr
// says so. The log's path, or nothing. Main thread, once.
std::optional<std::filesystem::path> start_log(const std::filesystem::path& folder);

// The path start_log opened, or nothing. Any thread.
std::optional<std::filesystem::path> log_path();

}  // namespace z8
