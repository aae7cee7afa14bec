// fontconfig answers with the closest font it has, never with none, so every answer is checked
// for the family or weight that was asked before it is taken.
#include "xvga/font_find.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

namespace z8 {
namespace {

struct PatternCloser {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternCloser>;

// The patterns listed in a set belong to it, so nothing may point into them once it is destroyed.
struct FontSetCloser {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetCloser>;

const FcChar8* fc_text(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

// Builds an upright, scalable request. Both substitution calls must come before FcFontMatch or
// FcFontSort: the first applies the configured rules, such as family aliases, and the second fills
// in what is still unset.
PatternPtr query(const std::string& family, int weight) {
    PatternPtr p(FcPatternCreate());
    if (!p) return nullptr;
    FcPatternAddString(p.get(), FC_FAMILY, fc_text(family));
    FcPatternAddInteger(p.get(), FC_WEIGHT, weight);
    FcPatternAddInteger(p.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(p.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

// The text fontconfig returns belongs to the pattern; FontFile copies it into a path, so the
// result outlives the pattern. A font is refused only if it says it is not scalable.
std::optional<FontFile> file_of(const FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return std::nullopt;
    // Stays 0, the first face, when the pattern gives no index.
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    return FontFile{reinterpret_cast<const char*>(file), index};
}

// A weight may be stored as an integer or a double. Without either the result is 0, which
// heavy_sans rejects as too light.
int weight_of(const FcPattern* font) {
    int w = 0;
    if (FcPatternGetInteger(font, FC_WEIGHT, 0, &w) == FcResultMatch) return w;
    double d = 0;
    if (FcPatternGetDouble(font, FC_WEIGHT, 0, &d) == FcResultMatch) return static_cast<int>(d);
    return 0;
}

// A font that states no slant counts as upright.
bool upright(const FcPattern* font) {
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    return slant == FC_SLANT_ROMAN;
}

std::optional<FontFile> family_itself(const std::string& name) {
    PatternPtr p = query(name, FC_WEIGHT_REGULAR);
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, p.get(), &result));
    if (!match) return std::nullopt;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(family, fc_text(name)) == 0) return file_of(match.get());
    return std::nullopt;
}

// The first upright font in fontconfig's order of preference for the pattern that is at
// least as heavy as asked.
std::optional<FontFile> heavy_sans() {
    PatternPtr p = query("sans-serif", FC_WEIGHT_BLACK);
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the full list. Trimming would drop fonts that add no new characters, possibly
    // the heavy one wanted here.
    FontSetPtr set(FcFontSort(nullptr, p.get(), FcFalse, nullptr, &result));
    if (!set) return std::nullopt;
    // Two passes make weight count before position: a black font late in the list beats an
    // extra-bold one near its start.
    for (int least : {FC_WEIGHT_BLACK, FC_WEIGHT_EXTRABOLD}) {
        for (int i = 0; i < set->nfont; ++i) {
            const FcPattern* font = set->fonts[i];
            if (weight_of(font) < least || !upright(font)) continue;
            if (auto f = file_of(font)) return f;
        }
    }
    return std::nullopt;
}

std::optional<FontFile> plain_sans() {
    PatternPtr p = query("sans-serif", FC_WEIGHT_REGULAR);
    if (!p) return std::nullopt;
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, p.get(), &result));
    return match ? file_of(match.get()) : std::nullopt;
}

// The exact family wins; the fallback depends on weight, so a heavy title face is not replaced by
// a thin one.
std::optional<FontFile> ask_fontconfig(const std::string& name) {
    if (auto f = family_itself(name)) return f;
    return name == "Arial Black" ? heavy_sans() : plain_sans();
}

}  // namespace

// FcFini runs only if FcInit succeeded through this object.
FontSubstitutes::~FontSubstitutes() {
    if (fontconfig_started) FcFini();
}

std::optional<FontFile> find_substitute(FontSubstitutes& cache, std::string_view name) {
    if (auto it = cache.found.find(name); it != cache.found.end()) return it->second;
    const std::string key(name);
    if (!cache.fontconfig_started) {
        if (!FcInit()) return std::nullopt;
        cache.fontconfig_started = true;
    }
    auto found = ask_fontconfig(key);
    cache.found.emplace(key, found);
    return found;
}

}  // namespace z8
