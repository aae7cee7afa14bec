// Plays one full-screen Smacker movie of the data folder with its sound, at the movie's rate,
// until it ends or the user skips it; the screen is black afterwards.
#pragma once

#include <filesystem>
#include <string_view>

namespace z8 {

inline constexpr int kMovieEnded = 0;
inline constexpr int kMovieSkipped = 1;   // Enter, Escape, Space, a mouse click or a quit
inline constexpr int kMovieUnusable = 2;  // missing, or not a Smacker file

// `name` is matched against the folder's files without regard to ASCII case.
int play_movie(const std::filesystem::path& folder, std::string_view name);

}  // namespace z8
