// The named GL textures of a race or race view, loaded from PCX pictures of the race archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "res/archive.h"
#include "res/pcx.h"

namespace z8 {

struct Texture {
    std::string name;
    uint32_t gl_name = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool has_transparent = false;  // the picture uses colour index 255
};

// A PCX picture as RGBA bytes through its own palette; colour 255 gets alpha 0.
struct RgbaPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
    bool has_transparent = false;
};
RgbaPicture pcx_to_rgba(const PcxImage& image);

inline constexpr int32_t kTextureLimit = 80;

class TextureSet {
  public:
    int32_t limit = kTextureLimit;
    bool linear = false;  // linear filtering when true, nearest when false

    // The number of the texture `name` (ASCII case ignored), loading it from the archive the
    // first time. Fatal "no more free textures ({name})" past the limit, "cannot load texture
    // {name}" when the file is missing or not a PCX picture. Needs the GL table.
    int32_t load(const RcsArchive& archive, std::string_view name);
    // The number of a loaded texture, -1 when none has that name. No GL.
    int32_t find(std::string_view name) const;
    // Sets `linear` and applies it to every texture loaded so far.
    void set_filter(bool linear_filter);
    // Deletes every GL texture and empties the set.
    void release_all();

    int32_t size() const { return static_cast<int32_t>(textures_.size()); }
    const Texture& at(int32_t i) const { return textures_[static_cast<size_t>(i)]; }

  private:
    std::vector<Texture> textures_;
};

}  // namespace z8
