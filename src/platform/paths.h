// Folders the system tells us about: the per-user data folder and the program's own folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace z8 {

// SDL's preference folder for "Brenmor" / "Z8 Avire" (created by SDL), or nothing.
std::optional<std::filesystem::path> user_data_dir();

// The folder holding the running executable, or nothing when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

// A folder of the XDG base directories: the variable's value when it is an absolute path, else
// `fallback` under an absolute home; nothing when neither is absolute.
std::optional<std::filesystem::path> xdg_folder(const char* value, const char* home,
                                                std::string_view fallback);

}  // namespace z8
