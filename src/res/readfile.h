// Whole files: reading one into memory (game data from the CD and the few small files the game
// keeps), and replacing one atomically.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/log.h"

namespace z8 {

// More than any file of a CD can be (a CD holds at most about 870 MB).
inline constexpr uint64_t kMaxDataFileBytes = uint64_t{900} << 20;

// The whole content of the regular file at `path` (links followed), or why it was not read: the
// system's error text, "not a regular file" (a FIFO or a device is refused at once, without
// waiting for a writer), or "larger than {max_bytes} bytes".
std::variant<std::vector<uint8_t>, std::string> read_regular_file(
    const std::filesystem::path& path, uint64_t max_bytes = kMaxDataFileBytes);

// write_all, the one write loop, lives with the log (platform/log.h), which stands below the
// readers and writes through it too.

// "{prefix}{process id}-{n}{suffix}", n counting up across the process: a temporary's name that
// no other writer, in this process or another, shares.
std::string temporary_name(std::string_view prefix, std::string_view suffix);

// Replaces the file at `path` with exactly `bytes`: written into a new temporary beside it
// ("{name}.{process id}-{n}.part"), flushed to disk, renamed over the file, and the folder
// synced, so that a crash or a full disk leaves either the old file or the new one. On failure
// the temporary is removed and the system's error text returned. `before_rename` (a test seam)
// runs with the flushed temporary; returning false abandons the replacement there, as a crash
// would.
using BeforeRename = bool (*)(const std::filesystem::path& temporary);
std::optional<std::string> write_replacing(const std::filesystem::path& path,
                                           std::span<const uint8_t> bytes,
                                           BeforeRename before_rename = nullptr);

}  // namespace z8
