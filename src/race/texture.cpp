// Textures from PCX pictures through their own palettes; colour 255 is a hole (alpha 0).
#include "race/texture.h"

#include <algorithm>
#include <string>

#include "platform/fatal.h"
#include "platform/gl.h"
#include "race/render.h"

namespace z8 {

// Expands palette pictures into RGBA and keeps the GL textures made from them, handed out by
// number. load tries find for a known name first, then looks for the same archive range in files_,
// and decodes and uploads a picture when both searches fail. textures_ and files_ run in parallel,
// one index describing the same texture in both, so they must grow and be cleared together.
// Entries are appended and not removed singly, so a number stays valid until release_all.
RgbaPicture pcx_to_rgba(const PcxImage& image) {
    RgbaPicture out;
    out.width = image.width;
    out.height = image.height;
    out.rgba.resize(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t c = image.pixels[i];
        // The palette has three bytes a colour: index 10 reads bytes 30, 31 and 32.
        out.rgba[i * 4 + 0] = image.palette[c * 3u + 0];
        out.rgba[i * 4 + 1] = image.palette[c * 3u + 1];
        out.rgba[i * 4 + 2] = image.palette[c * 3u + 2];
        out.rgba[i * 4 + 3] = c == 255 ? 0 : 255;
        if (c == 255) out.has_transparent = true;
    }
    return out;
}

namespace {

void apply_filter(const GlTable& g, bool linear) {
    const GLint f = linear ? GL_LINEAR : GL_NEAREST;
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

}  // namespace

int32_t TextureSet::find(std::string_view name) const {
    for (size_t i = 0; i < textures_.size(); ++i) {
        if (names_equal(textures_[i].name, name)) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t TextureSet::load(const RcsArchive& archive, std::string_view name) {
    // Looked up before the limit check, so a known name still resolves in a full set.
    if (int32_t known = find(name); known >= 0) return known;
    if (size() >= limit) fatal("no more free textures (" + std::string(name) + ")");
    const std::optional<Bytes> file = archive.get(name);
    // Index entries may all point at one file: it is decoded and uploaded once.
    if (file) {
        for (size_t i = 0; i < files_.size(); ++i) {
            // Address and length are compared, not contents; equal pictures stored at two places
            // become two textures.
            if (files_[i].data() != file->data() || files_[i].size() != file->size()) continue;
            Texture t = textures_[i];
            t.name = std::string(name);
            // The copy carries the same gl_name, so the mark is what keeps release_all from
            // deleting it twice.
            t.alias = true;
            textures_.push_back(std::move(t));
            files_.push_back(*file);
            return size() - 1;
        }
    }
    std::optional<PcxImage> image;
    if (file) image = decode_pcx(*file);
    if (!image || image->width == 0 || image->height == 0) {
        fatal("cannot load texture " + std::string(name));
    }
    const uint64_t pixels = uint64_t{image->width} * image->height;
    // The min stops the unsigned subtraction from wrapping when budget_pixels has been lowered
    // below what is already loaded: with 120 held and a budget of 100, nothing is left.
    if (pixels > budget_pixels - std::min(pixels_, budget_pixels)) {
        // The product is taken before the shift: 67108864 pixels x 4 >> 20 gives 256.
        fatal("textures exceed " + std::to_string(budget_pixels * 4 >> 20) + " MB (" +
              std::string(name) + ")");
    }
    pixels_ += pixels;
    const RgbaPicture picture = pcx_to_rgba(*image);

    const GlTable& g = gl();
    Texture t;
    t.name = std::string(name);
    t.width = picture.width;
    t.height = picture.height;
    t.has_transparent = picture.has_transparent;
    GLuint id = 0;
    g.glGenTextures(1, &id);
    t.gl_name = id;
    g.glBindTexture(GL_TEXTURE_2D, id);
    // GL's default minifying filter expects mipmaps; with level 0 alone uploaded, the texture
    // would be incomplete without this call.
    apply_filter(g, linear);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    g.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    g.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(picture.width),
                   static_cast<GLsizei>(picture.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   picture.rgba.data());
    textures_.push_back(std::move(t));
    files_.push_back(*file);
    return size() - 1;
}

void TextureSet::set_filter(bool linear_filter) {
    linear = linear_filter;
    // An empty set returns before gl() is needed; later loads pick the filter up from `linear`.
    if (textures_.empty()) return;
    const GlTable& g = gl();
    for (const Texture& t : textures_) {
        g.glBindTexture(GL_TEXTURE_2D, t.gl_name);
        apply_filter(g, linear);
    }
}

void TextureSet::release_all() {
    if (!textures_.empty()) {
        const GlTable& g = gl();
        for (const Texture& t : textures_) {
            if (t.alias) continue;
            const GLuint id = t.gl_name;
            g.glDeleteTextures(1, &id);
        }
    }
    textures_.clear();
    files_.clear();
    pixels_ = 0;
    // The meshes' buffers end with the race, as its textures do.
    release_mesh_buffers();
}

}  // namespace z8
