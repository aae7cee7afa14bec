// Finding the game data: a named folder or image, the unpack cache, next to the program, or a CD.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "res/folder_lock.h"

namespace z8 {

// "disc" in the per-user data folder, or in the current folder when there is none.
std::filesystem::path disc_cache_dir();

// Where to look, in order. The defaults come from the system; tests build their own.
struct SearchPlaces {
    std::filesystem::path cache_dir;
    std::vector<std::filesystem::path> places;       // program folder, then current folder
    std::vector<std::filesystem::path> drive_roots;  // where a CD may be mounted
};

SearchPlaces default_search_places();

// Where a CD may be: the drive roots D: to Z:, or, on systems without drive letters, the usual
// optical-media mount points in a fixed order.
std::vector<std::filesystem::path> cd_mount_points();

bool has_image_extension(const std::filesystem::path& p);

// The data folder, or the user-facing message when it cannot be found or unpacked. Data played
// from the unpack cache comes with a shared lock on it: while it is held, no other start replaces
// the cache (it is refused with a message), so keep it for as long as the data is read.
struct Located {
    std::optional<std::filesystem::path> data_dir;
    std::string error;
    std::optional<FolderLock> cache_lock;
};
Located find_game_data(const std::optional<std::filesystem::path>& data_path,
                       const SearchPlaces& where);

// As above with the system's places; on failure the message has been shown with show_error.
std::optional<std::filesystem::path> locate_game_data(
    const std::optional<std::filesystem::path>& data_path);

extern const char* const kDataNotFoundText;

}  // namespace z8
