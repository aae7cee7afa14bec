// Reading a whole file into memory: game data from the CD and the few small files the game keeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace z8 {

// More than any file of a CD can be (a CD holds at most about 870 MB).
inline constexpr uint64_t kMaxDataFileBytes = uint64_t{900} << 20;

// The whole content of the regular file at `path` (links followed), or why it was not read: the
// system's error text, "not a regular file" (a FIFO or a device is refused at once, without
// waiting for a writer), or "larger than {max_bytes} bytes".
std::variant<std::vector<uint8_t>, std::string> read_regular_file(
    const std::filesystem::path& path, uint64_t max_bytes = kMaxDataFileBytes);

}  // namespace z8
