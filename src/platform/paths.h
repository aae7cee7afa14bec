// Folders the system tells us about: the per-user data folder and the program's own folder.
#pragma once

#include <filesystem>
#include <optional>

namespace z8 {

// SDL's preference folder for "Brenmor" / "Z8 Avire" (created by SDL), or nothing.
std::optional<std::filesystem::path> user_data_dir();

// The folder holding the running executable, or nothing when the system cannot tell.
std::optional<std::filesystem::path> executable_dir();

}  // namespace z8
