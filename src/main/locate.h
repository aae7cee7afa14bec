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
    // program folder, current folder, user data folder, the system's data folders
    std::vector<std::filesystem::path> places;
    std::vector<std::filesystem::path> drive_roots;  // where a CD may be mounted
};

SearchPlaces default_search_places();

// What the places are built from; a field the system cannot tell stays empty.
struct SearchEnvironment {
    std::optional<std::filesystem::path> exe_dir;
    std::optional<std::filesystem::path> cwd;
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> user_data_dir;
    std::optional<std::string> xdg_data_dirs;  // unset: the XDG default
};

// The places in search order. The current folder is left out when it is the home folder or the
// root: a stray image there is not the game's. Each system data folder gives "z8avire" and
// "games/z8avire"; relative entries of XDG_DATA_DIRS are ignored, as XDG asks.
std::vector<std::filesystem::path> search_places_for(const SearchEnvironment& env);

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
    // One line for each image found by searching and passed over, to show on stderr.
    std::vector<std::string> skipped;
};
Located find_game_data(const std::optional<std::filesystem::path>& data_path,
                       const SearchPlaces& where);

// An image found by searching is unpacked only when its root directory holds the game's
// archive; others are skipped. A named image without it is refused.
// As above with the system's places; on failure the message has been shown with show_error.
std::optional<std::filesystem::path> locate_game_data(
    const std::optional<std::filesystem::path>& data_path);

extern const char* const kDataNotFoundText;

}  // namespace z8
