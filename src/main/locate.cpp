// The search order matters: the cache beats everything, a named path is taken as it is,
// and in each place a folder with the data beats a CD image.
#include "main/locate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/fatal.h"
#include "platform/paths.h"
#include "res/archive.h"
#include "res/discimage.h"

namespace z8 {
namespace fs = std::filesystem;

const char* const kDataNotFoundText =
    "Can't find the Z8 Avire game files.\n"
    "\n"
    "Put z8avire next to the Z8 Avire CD image (.bin or .iso) or a copy of the CD's files, "
    "insert the CD, or drag the CD image onto z8avire.\n"
    "\n"
    "From a command line: z8avire --data <CD image or folder>";

namespace {

constexpr const char* kMarker = "J8MRCS.IND";

bool holds_game(const fs::path& folder) {
    return find_file(folder, kMarker).has_value();
}

bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Entries of a place, sorted by path; nothing when the folder cannot be listed.
std::optional<std::vector<fs::path>> list_sorted(const fs::path& place) {
    std::error_code ec;
    fs::directory_iterator it(place, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    // Component by component, bytewise: fs::path's ordering compares that way.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::optional<fs::path> search_place(const fs::path& place) {
    if (holds_game(place)) return place;
    auto entries = list_sorted(place);
    if (!entries) return std::nullopt;
    for (const auto& e : *entries) {
        std::error_code ec;
        if (fs::is_directory(e, ec) && holds_game(e)) return e;
    }
    for (const auto& e : *entries) {
        std::error_code ec;
        if (fs::is_regular_file(e, ec) && has_image_extension(e)) return e;
    }
    return std::nullopt;
}

}  // namespace

bool has_image_extension(const fs::path& p) {
    std::string name = p.filename().string();
    auto dot = name.rfind('.');
    // A name whose only dot is its first character has no extension.
    if (dot == std::string::npos || dot == 0) return false;
    std::string_view ext(name.c_str() + dot + 1);
    return iequals_ascii(ext, "iso") || iequals_ascii(ext, "img") || iequals_ascii(ext, "bin");
}

fs::path disc_cache_dir() {
    if (auto dir = user_data_dir()) return *dir / "disc";
    return fs::path("disc");
}

std::vector<fs::path> cd_mount_points() {
    std::vector<fs::path> roots;
#ifdef _WIN32
    for (char drive = 'D'; drive <= 'Z'; ++drive) roots.push_back(std::string{drive, ':', '\\'});
    return roots;
#endif
    auto add_children = [&](const fs::path& parent) {
        if (auto entries = list_sorted(parent)) {
            for (const auto& e : *entries) {
                std::error_code ec;
                if (fs::is_directory(e, ec)) roots.push_back(e);
            }
        }
    };
    const char* user = std::getenv("USER");
    if (user && *user && std::string_view(user).find('/') == std::string_view::npos) {
        add_children(fs::path("/media") / user);
        add_children(fs::path("/run/media") / user);
    }
    add_children("/media");
    add_children("/mnt");
    roots.push_back("/cdrom");
    return roots;
}

SearchPlaces default_search_places() {
    SearchPlaces where;
    where.cache_dir = disc_cache_dir();
    if (auto exe = executable_dir()) where.places.push_back(*exe);
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    if (!ec) where.places.push_back(cwd);
    where.drive_roots = cd_mount_points();
    return where;
}

Located find_game_data(const std::optional<fs::path>& data_path, const SearchPlaces& where) {
    std::optional<fs::path> candidate = data_path;
    if (!candidate && holds_game(where.cache_dir)) candidate = where.cache_dir;
    for (size_t i = 0; !candidate && i < where.places.size(); ++i) {
        candidate = search_place(where.places[i]);
    }
    for (size_t i = 0; !candidate && i < where.drive_roots.size(); ++i) {
        if (holds_game(where.drive_roots[i])) candidate = where.drive_roots[i];
    }
    if (!candidate) return {std::nullopt, kDataNotFoundText, {}};
    std::error_code ec;
    if (has_image_extension(*candidate) && !fs::is_directory(*candidate, ec)) {
        // An image the user named replaces a cache unpacked from another one; an image found
        // by searching takes the cache as it is.
        const CacheRule rule = data_path ? CacheRule::keep_same_image : CacheRule::keep_any;
        if (auto error = unpack_disc_image(*candidate, where.cache_dir, rule))
            return {std::nullopt, *error, {}};
        candidate = where.cache_dir;
    }
    Located found{*candidate, {}, {}};
    if (*candidate == where.cache_dir) {
        // Waits only for an unpacking under way; other games share it.
        LockResult r = FolderLock::take(where.cache_dir, LockMode::shared, true);
        if (r.lock) {
            found.cache_lock = std::move(r.lock);
        } else {
            std::fprintf(stderr, "locate: cannot lock %s: %s\n", where.cache_dir.c_str(),
                         r.error.c_str());
        }
    }
    return found;
}

std::optional<fs::path> locate_game_data(const std::optional<fs::path>& data_path) {
    static Located found;  // its cache lock is held for the run
    found = find_game_data(data_path, default_search_places());
    if (!found.data_dir) show_error(found.error);
    return found.data_dir;
}

}  // namespace z8
