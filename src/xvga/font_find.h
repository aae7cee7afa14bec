// Finding an installed stand-in through fontconfig when the wanted font file is not on the machine.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace z8 {

struct FontFile {
    std::filesystem::path file;
    long face_index = 0;
};

// What fontconfig gave for each name, so that it is asked once per process, and whether the
// stand-in has been announced yet.
struct FontSubstitutes {
    FontSubstitutes() = default;
    FontSubstitutes(const FontSubstitutes&) = delete;
    FontSubstitutes& operator=(const FontSubstitutes&) = delete;
    // Hands fontconfig's memory back when it was started here.
    ~FontSubstitutes();

    std::map<std::string, std::optional<FontFile>, std::less<>> found;
    bool announced = false;
    bool fontconfig_started = false;
};

// The installed font closest to the named one: the family itself, else for "Arial Black" the
// first upright sans-serif of black weight (or extra-bold when none is black), else any
// upright sans-serif.
std::optional<FontFile> find_substitute(FontSubstitutes& cache, std::string_view name);

}  // namespace z8
