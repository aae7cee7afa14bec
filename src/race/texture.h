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
    bool alias = false;  // another name of an earlier texture's file, sharing its GL texture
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
// The most pixels a set's textures may hold together: 256 MB as RGBA. The demo disc's race needs
// 18 MB (73 pictures of up to 256 x 256), and 80 textures of 512 x 512 would need 80 MB; a disc
// whose pictures claim more is refused rather than loaded.
inline constexpr uint64_t kTextureBudgetBytes = uint64_t{256} << 20;
inline constexpr uint64_t kTextureBudgetPixels = kTextureBudgetBytes / 4;

class TextureSet {
  public:
    int32_t limit = kTextureLimit;
    uint64_t budget_pixels = kTextureBudgetPixels;
    bool linear = false;  // linear filtering when true, nearest when false

    // The number of the texture `name` (ASCII case ignored), loading it from the archive the
    // first time; a name whose archive entry is the very file of a loaded texture shares that
    // texture (decoded and uploaded once, counted once against the budget). Fatal "no more free
    // textures ({name})" past the limit, "cannot load texture {name}" when the file is missing
    // or not a PCX picture, "textures exceed 256 MB ({name})" past the budget. Needs the GL
    // table.
    int32_t load(const RcsArchive& archive, std::string_view name);
    // The number of a loaded texture, -1 when none has that name. No GL.
    int32_t find(std::string_view name) const;
    // Sets `linear` and applies it to every texture loaded so far.
    void set_filter(bool linear_filter);
    // Deletes every GL texture and empties the set.
    void release_all();
    // The pixels of the set's textures, each file once.
    uint64_t pixels() const { return pixels_; }

    int32_t size() const { return static_cast<int32_t>(textures_.size()); }
    const Texture& at(int32_t i) const { return textures_[static_cast<size_t>(i)]; }

  private:
    std::vector<Texture> textures_;
    std::vector<Bytes> files_;  // the archive range each texture was loaded from
    uint64_t pixels_ = 0;
};

}  // namespace z8
