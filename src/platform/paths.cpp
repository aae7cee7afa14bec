// SDL answers both questions portably; everything else asks here.
#include "platform/paths.h"

#include <SDL.h>

namespace z8 {

// SDL hands over a UTF-8 string that the caller must free; the path takes its own copy first.
std::optional<std::filesystem::path> user_data_dir() {
    char* p = SDL_GetPrefPath("Brenmor", "Z8 Avire");
    if (!p) return std::nullopt;
    std::filesystem::path result = std::filesystem::u8path(p);
    SDL_free(p);
    return result;
}

std::optional<std::filesystem::path> executable_dir() {
    char* p = SDL_GetBasePath();
    if (!p) return std::nullopt;
    std::filesystem::path result = std::filesystem::u8path(p);
    SDL_free(p);
    return result;
}

std::optional<std::filesystem::path> xdg_folder(const char* value, const char* home,
                                                std::string_view fallback) {
    namespace fs = std::filesystem;
    // An empty or relative value counts as unset. With home "/home/user" and fallback
    // ".local/share" the result is then "/home/user/.local/share"; the fallback must be relative,
    // or it would replace home.
    if (value && fs::path(value).is_absolute()) return fs::path(value);
    if (home && fs::path(home).is_absolute()) return fs::path(home) / fallback;
    return std::nullopt;
}

}  // namespace z8
