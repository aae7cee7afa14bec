// The save folder and the few file operations that the INI layer and the save files use.
// Every write replaces its file atomically, so a failed or interrupted save leaves the old file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "res/readfile.h"

namespace z8 {

// Sets the save folder once at start-up: the `--save` folder unchanged, else the per-user data
// folder, else ".". The folder is created with its parents; a failure to create it is left to
// the writes that follow. Temporaries that a crashed save left in it are removed (see
// is_stale_temporary).
void set_save_dir(const std::optional<std::filesystem::path>& option);

// Locks the save folder for the rest of the run. A second game on the same folder would later
// write its stale copies over the saves of the first; it is refused instead. Nothing when the
// folder is held (or cannot be locked at all: the saves then go on unguarded, with a log line),
// else the message for the player.
std::optional<std::string> hold_save_dir();

// True for a file name made by an interrupted replacement: "<name>.<pid>-<n>.part" whose process
// no longer runs. Any other name, and the temporaries of a running process, are left alone.
bool is_stale_temporary(std::string_view file_name);

// The save folder (empty before set_save_dir, so names then resolve in the current folder).
std::filesystem::path save_dir();

// The save folder joined with `name`, used exactly as given.
std::filesystem::path save_path(std::string_view name);

bool file_exists(std::string_view name);

// How reading the leading bytes of a save file went.
enum class ReadResult {
    ok,          // the file holds at least the bytes asked for; they were copied
    missing,     // there is no such file
    too_short,   // a regular file with fewer bytes
    unreadable,  // it exists but is no regular file, or opening or reading it failed
};
ReadResult read_leading(std::string_view name, std::span<uint8_t> buffer);

// True when the file holds at least buffer.size() bytes; they are then copied into `buffer`
// (extra bytes are ignored). False when it is missing, unreadable or shorter.
bool read_exact(std::string_view name, std::span<uint8_t> buffer);

// Creates or replaces the file with exactly these bytes; true on success. On failure the
// previous file, if any, is left as it was.
bool write_file(std::string_view name, std::span<const uint8_t> bytes);

// Removes the file; a missing file or an error is ignored.
void delete_file(std::string_view name);

// The same operations on a full path (the INI layer holds resolved paths).
inline constexpr size_t kMaxWholeFileBytes = 16u << 20;
// The whole file, or nothing when it is missing, unreadable, not a regular file (a FIFO is refused
// without waiting) or larger than kMaxWholeFileBytes.
std::optional<std::vector<uint8_t>> read_whole_file_at(const std::filesystem::path& path);
bool write_file_at(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Test seam: runs after the temporary file has been written and flushed, just before it
// replaces the target. Returning false abandons the save at that point (as a crash would).
using BeforeReplaceHook = BeforeRename;
void set_before_replace_hook(BeforeReplaceHook hook);

}  // namespace z8
