// --demo: the made-up demo disc, written once into the user data folder.
#pragma once

#include <filesystem>
#include <optional>

namespace z8 {

// The demo disc's folder inside `user_data`, written first when it is not complete there
// (with a line on stderr before and after). On failure the message has been shown with
// show_error.
std::optional<std::filesystem::path> prepare_demo_disc(const std::filesystem::path& user_data);

}  // namespace z8
