// The search order matters: the cache beats everything, a named path is taken as it is,
// and in each place a folder with the data beats a CD image.
#include "main/locate.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/fatal.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/single.h"
#include "res/archive.h"
#include "res/discimage.h"

namespace z8 {
namespace fs = std::filesystem;

// The error when a search without a named path finds nothing; a named image that fails gets a
// message with its own reason.
const char* const kDataNotFoundText =
    "Can't find the Z8 Avire game files.\n"
    "\n"
    "Put z8avire next to the Z8 Avire CD image (.bin or .iso) or a copy of the CD's files, "
    "insert the CD, or drag the CD image onto z8avire.\n"
    "\n"
    "From a command line: z8avire --data <CD image or folder>\n"
    "\n"
    "To try the game without its CD: z8avire --demo";

namespace {

// The file whose presence marks a folder, or the root directory of an image, as the game's data.
constexpr const char* kMarker = "J8MRCS.IND";
constexpr const char* kNotTheGameText = "not the game's CD";

bool holds_game(const fs::path& folder) { return find_file(folder, kMarker).has_value(); }

// Folds just A to Z, independent of the locale. The casts to unsigned char keep bytes above 127
// from turning negative.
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
    // Errors go into ec instead of being thrown: a folder that cannot be opened gives nothing,
    // while an error part-way keeps the entries read so far.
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

// A found image: unpacked when it is the game's, else passed over with a line.
struct Search {
    // A reference, so the places must outlive the search.
    const SearchPlaces& where;
    Located result;

    // True when the search ends here, found or failed.
    bool try_image(const fs::path& image) {
        // An image that cannot be read or is not the game's is noted in skipped and the search
        // goes on. Once the right image is found the search ends, even when unpacking fails: the
        // error is then set, data_dir stays empty and no later image is tried.
        ImageCheck check = check_image_root(image, kMarker);
        if (check.verdict != ImageVerdict::holds) {
            const std::string why =
                check.verdict == ImageVerdict::lacks ? std::string(kNotTheGameText) : check.error;
            // Gives a line such as "/cds/a.iso: not the game's CD, skipped".
            result.skipped.push_back(image.string() + ": " + why + ", skipped");
            return false;
        }
        if (auto error = unpack_disc_image(image, where.cache_dir, CacheRule::keep_any)) {
            result.error = *error;
        } else {
            result.data_dir = where.cache_dir;
        }
        return true;
    }

    // Tries the place itself, then its direct subfolders, then the images directly in it. False
    // means go on to the next place, also when this one cannot be listed.
    bool search_place(const fs::path& place) {
        if (holds_game(place)) {
            result.data_dir = place;
            return true;
        }
        auto entries = list_sorted(place);
        if (!entries) return false;
        // A loop of its own before the images, so that a folder sorted last still beats an image
        // sorted first. It goes one level down and no deeper.
        for (const auto& e : *entries) {
            std::error_code ec;
            if (fs::is_directory(e, ec) && holds_game(e)) {
                result.data_dir = e;
                return true;
            }
        }
        for (const auto& e : *entries) {
            std::error_code ec;
            // The cheap tests come first, so just regular files with an image extension are opened
            // and checked.
            if (fs::is_regular_file(e, ec) && has_image_extension(e) && try_image(e)) return true;
        }
        return false;
    }
};

// Compares the folders on disk, so a symbolic link counts as its target; a folder that cannot be
// examined counts as different.
bool same_folder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

// Judges by the name alone, from the last dot on: "disc.BIN" passes, "disc.iso.zip" and ".iso" do
// not.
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
    // Relative, so it depends on the current folder.
    return fs::path("disc");
}

std::vector<fs::path> cd_mount_points() {
    std::vector<fs::path> roots;
#ifdef _WIN32
    // The letters are listed without asking whether such a drive exists; the search tests each one
    // for the marker.
    for (char drive = 'D'; drive <= 'Z'; ++drive) roots.push_back(std::string{drive, ':', '\\'});
    return roots;
#endif
    // Adds the direct subfolders in sorted order; a parent that is missing or cannot be listed
    // adds nothing.
    auto add_children = [&](const fs::path& parent) {
        if (auto entries = list_sorted(parent)) {
            for (const auto& e : *entries) {
                std::error_code ec;
                if (fs::is_directory(e, ec)) roots.push_back(e);
            }
        }
    };
    const char* user = std::getenv("USER");
    // The name must be a single path component: appending one that starts with a slash would
    // replace "/media" altogether.
    if (user && *user && std::string_view(user).find('/') == std::string_view::npos) {
        add_children(fs::path("/media") / user);
        add_children(fs::path("/run/media") / user);
    }
    // After the user's own mounts, so that those are tried first.
    add_children("/media");
    add_children("/mnt");
    roots.push_back("/cdrom");
    return roots;
}

std::vector<fs::path> search_places_for(const SearchEnvironment& env) {
    std::vector<fs::path> places;
    if (env.exe_dir) places.push_back(*env.exe_dir);
    if (env.cwd) {
        const fs::path& cwd = *env.cwd;
        // The plain comparison settles the usual case; same_folder also catches a link or another
        // spelling of the same folder.
        const bool root = cwd == cwd.root_path() || same_folder(cwd, cwd.root_path());
        const bool home = env.home && (cwd == *env.home || same_folder(cwd, *env.home));
        if (!root && !home) places.push_back(cwd);
    }
    if (env.user_data_dir) places.push_back(*env.user_data_dir);
    // The XDG default when unset or empty.
    std::string_view dirs = env.xdg_data_dirs && !env.xdg_data_dirs->empty()
                                ? std::string_view(*env.xdg_data_dirs)
                                : std::string_view("/usr/local/share:/usr/share");
    // Takes one entry per turn up to the next colon. ":/opt/share:rel" gives an empty entry, which
    // is not absolute and is dropped, then "/opt/share" with its two places, then "rel", which is
    // dropped too.
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const fs::path dir(std::string(dirs.substr(0, colon)));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (!dir.is_absolute()) continue;
        places.push_back(dir / "z8avire");
        places.push_back(dir / "games" / "z8avire");
    }
    return places;
}

SearchPlaces default_search_places() {
    SearchPlaces where;
    where.cache_dir = disc_cache_dir();
    SearchEnvironment env;
    env.exe_dir = executable_dir();
    std::error_code ec;
    auto cwd = fs::current_path(ec);
    if (!ec) env.cwd = cwd;
    // An empty HOME is treated as unset, so it is not compared with the current folder.
    if (const char* home = std::getenv("HOME"); home && *home) env.home = fs::path(home);
    env.user_data_dir = user_data_dir();
    // An empty value is passed on as it is; search_places_for replaces it with the default.
    if (const char* dirs = std::getenv("XDG_DATA_DIRS")) env.xdg_data_dirs = dirs;
    where.places = search_places_for(env);
    where.drive_roots = cd_mount_points();
    return where;
}

namespace {

Located found_at(const fs::path& dir) {
    Located l;
    l.data_dir = dir;
    return l;
}

Located failed(std::string error) {
    Located l;
    l.error = std::move(error);
    return l;
}

// A named path settles the matter without a search. Otherwise the cache, the places and the drive
// roots are tried in that order, and the first hit wins.
Located search_game_data(const std::optional<fs::path>& data_path, const SearchPlaces& where) {
    if (data_path) {
        std::error_code ec;
        // A folder is taken as a folder even if its name ends in ".iso". The path is not checked
        // for the marker here; a wrong or missing one shows when run opens the archives.
        if (!has_image_extension(*data_path) || fs::is_directory(*data_path, ec)) {
            return found_at(*data_path);
        }
        // Refused before anything is written: a named image must be the game's CD.
        ImageCheck check = check_image_root(*data_path, kMarker);
        const std::string name = data_path->string();
        if (check.verdict == ImageVerdict::lacks)
            return failed(name + ": " + kNotTheGameText);
        if (check.verdict == ImageVerdict::unreadable)
            return failed(name + ": " + check.error);
        // An image the user named replaces a cache unpacked from another one.
        if (auto error = unpack_disc_image(*data_path, where.cache_dir, CacheRule::keep_same_image))
            return failed(*error);
        return found_at(where.cache_dir);
    }
    if (holds_game(where.cache_dir)) return found_at(where.cache_dir);
    Search search{where, Located{}};
    for (const auto& place : where.places) {
        // True also stands for a failed unpacking, so the result may carry an error instead of a
        // folder.
        if (search.search_place(place)) return std::move(search.result);
    }
    for (const auto& root : where.drive_roots) {
        // A drive root counts just when the marker is in the root itself; its subfolders and
        // images are not searched.
        if (holds_game(root)) {
            search.result.data_dir = root;
            return std::move(search.result);
        }
    }
    // The result keeps its skipped lines, so the user sees the message together with the images
    // passed over.
    search.result.error = kDataNotFoundText;
    return std::move(search.result);
}

}  // namespace

Located find_game_data(const std::optional<fs::path>& data_path, const SearchPlaces& where) {
    Located found = search_game_data(data_path, where);
    // Compares the paths, so the lock is also taken when the user named the cache folder as the
    // data path. Data from other folders needs no lock.
    if (found.data_dir && *found.data_dir == where.cache_dir) {
        // Waits only for an unpacking under way; other games share it.
        LockResult r = FolderLock::take(where.cache_dir, LockMode::shared, true);
        if (r.lock) {
            found.cache_lock = std::move(r.lock);
        } else {
            // The data is still used without the lock; the failure is just logged.
            log_line("locate: cannot lock " + where.cache_dir.string() + ": " + r.error);
        }
    }
    return found;
}

namespace {

// What the last search found; its cache lock is held for the run (main thread).
Single<Located>& located() {
    static Single<Located> slot;
    return slot;
}

}  // namespace

// Keeps the whole result in located() and returns just the folder, since dropping the result would
// release the cache lock while the game still reads its data.
std::optional<fs::path> locate_game_data(const std::optional<fs::path>& data_path) {
    auto found = located().lock();
    *found = find_game_data(data_path, default_search_places());
    // Logged on success too, so the user learns why another image was passed over.
    for (const auto& line : found->skipped) log_line(line);
    if (!found->data_dir) show_error(found->error);
    return found->data_dir;
}

}  // namespace z8
