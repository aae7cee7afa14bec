// Font slots on FreeType: each glyph is rasterised once per slot into a hard-edged bit mask
// and reused; layout keeps a floating-point pen so spacing does not drift with rounding.
#include "xvga/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>

#include "gfx/screen.h"
#include "platform/log.h"
#include "platform/single.h"
#include "res/readfile.h"
#include "xvga/font_find.h"

namespace z8 {
namespace {

// Coverage at or above this sets a text pixel; below it the pixel stays clear (no smoothing).
constexpr uint8_t kCoverageThreshold = 128;

// Holds the one FreeType handle. A failed start leaves lib null, which open_font checks, so each
// load then ends in kFontFailed. Copying is forbidden because two owners would both call
// FT_Done_FreeType on the same handle.
struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    ~FreeTypeLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// A ready glyph may still have no bits: a space, or a character that failed to render. Its width
// and height stay 0, so render draws nothing for it, while the advance still moves the pen.
struct Glyph {
    bool ready = false;
    FT_UInt index = 0;
    double advance = 0;  // pixels at the slot's size, unrounded
    int xmin = 0;        // left column relative to the pen
    int top = 0;         // rows from the baseline up to the bitmap's top row
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;  // width x height, 1 where coverage reaches the threshold
};

// Member order matters: members are destroyed in reverse, so the face is closed before the bytes
// it reads from are freed.
struct FontSlot {
    std::vector<uint8_t> bytes;  // FreeType reads the face from this memory
    FacePtr face;
    std::filesystem::path file;
    float px = 0;
    double scale = 0;  // pixels per font unit
    int ascent_px = 0;
    int line_height = 0;
    std::array<Glyph, 256> glyphs;
    std::vector<float> kerning;  // 256 x 256 pairs of bytes, NaN until asked; empty without kerning
};

struct Fonts {
    FreeTypeLibrary freetype;  // declared first so that it outlives the slots' faces
    std::array<std::unique_ptr<FontSlot>, kFontSlots> slots;
    std::optional<std::filesystem::path> font_dir;
    FontSubstitutes substitutes;
};

// Built on first use, so FreeType starts with the first call that locks the slots.
Single<Fonts>& fonts() {
    static Single<Fonts> slot;
    return slot;
}

std::optional<std::vector<uint8_t>> read_whole_file(const std::filesystem::path& file) {
    auto read = read_regular_file(file);
    if (!std::holds_alternative<std::vector<uint8_t>>(read)) return std::nullopt;
    return std::move(std::get<std::vector<uint8_t>>(read));
}

// A slot's font: the file's bytes and a scalable face parsed from them.
std::unique_ptr<FontSlot> open_font(FT_Library lib, const std::filesystem::path& file,
                                    long face_index) {
    // Each early return hands back null, and load_font then goes on to its next candidate.
    if (!lib) return nullptr;
    auto bytes = read_whole_file(file);
    if (!bytes || bytes->empty()) return nullptr;
    auto slot = std::make_unique<FontSlot>();
    slot->bytes = std::move(*bytes);
    FT_Face face = nullptr;
    // FreeType does not copy this buffer. The bytes are moved into the slot first, so the address
    // given here stays valid for as long as the face is open.
    if (FT_New_Memory_Face(lib, slot->bytes.data(), static_cast<FT_Long>(slot->bytes.size()),
                           face_index, &face) != 0)
        return nullptr;
    slot->face.reset(face);
    // The units_per_EM test protects the divisions in line_height_at and load_font. Returning here
    // also closes the face, since the slot already owns it.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return nullptr;
    slot->file = file;
    return slot;
}

// With both values zero the computed line height would be 0 and any size would seem to fit, so
// callers use the pixel size itself instead.
bool has_line_metrics(const FT_Face face) {
    return face->ascender != 0 || face->descender != 0;
}

int line_height_at(const FT_Face face, double px) {
    const double per_unit = px / face->units_per_EM;
    return static_cast<int>(std::ceil(face->ascender * per_unit) -
                            std::floor(face->descender * per_unit));
}

// The largest whole size from n down to 2 whose line fits in n rows, or none.
std::optional<int> choose_size(const FT_Face face, int n) {
    // Zero and negative heights passed to load_font end here too.
    if (n < 2) return std::nullopt;
    if (!has_line_metrics(face)) return n;
    // With ascender 900 and descender -200 of 1000 units and n = 20, size 19 needs 18 + 4 = 22
    // rows, 18 needs 17 + 4 = 21 and 17 needs 16 + 4 = 20, so 17 is chosen.
    for (int p = n; p >= 2; --p)
        if (line_height_at(face, p) <= n) return p;
    return std::nullopt;
}

// Fills the cache entry on first request. The reference points into the slot's fixed array, so it
// stays valid until the slot is unloaded, even while other glyphs are being added.
const Glyph& glyph_of(FontSlot& slot, uint8_t c) {
    Glyph& g = slot.glyphs[c];
    if (g.ready) return g;
    // Set before the work, so a glyph that fails below is remembered as blank and not tried again
    // for each text.
    g.ready = true;
    FT_Face face = slot.face.get();
    g.index = FT_Get_Char_Index(face, c);
    FT_Fixed units = 0;
    // The advance is read in font units and scaled here, which keeps its fraction: 1139 units of
    // 2048 at 32 px give 17.796875. It is stored before rendering, so a glyph without a bitmap
    // still takes up its space.
    if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &units) == 0)
        g.advance = static_cast<double>(units) * slot.scale;
    // Embedded bitmaps are skipped so that the outline is always what gets rasterised.
    if (FT_Load_Glyph(face, g.index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return g;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    // This bitmap belongs to the face and is overwritten by the next FT_Load_Glyph, hence the copy
    // into g.bits.
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
    g.xmin = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bits.resize(static_cast<size_t>(g.width) * g.height);
    for (int r = 0; r < g.height; ++r) {
        // Rows are pitch bytes apart, which can differ from the width. Below, c counts columns and
        // hides the character parameter.
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int c = 0; c < g.width; ++c)
            g.bits[static_cast<size_t>(r) * g.width + c] = row[c] >= kCoverageThreshold ? 1 : 0;
    }
    return g;
}

// Kerning in pixels for a pair of bytes, looked up once and then kept. The order of the pair
// matters: 'A' then 'V' is entry 65 * 256 + 86 = 16726, 'V' then 'A' is another.
double kerning_of(FontSlot& slot, uint8_t left, uint8_t right) {
    if (slot.kerning.empty()) return 0;
    float& k = slot.kerning[left * 256u + right];
    if (std::isnan(k)) {
        // Starts at zero, so a failed lookup is stored as no kerning and the NaN mark goes away
        // either way.
        FT_Vector v{0, 0};
        FT_Get_Kerning(slot.face.get(), glyph_of(slot, left).index, glyph_of(slot, right).index,
                       FT_KERNING_UNSCALED, &v);
        k = static_cast<float>(static_cast<double>(v.x) * slot.scale);
    }
    return k;
}

// Borrows the glyph from the slot's cache, so it must not outlive the slot.
struct Placed {
    const Glyph* glyph;
    double pen;
};

// Pen positions of the text's glyphs; returns the final pen.
double lay_out(FontSlot& slot, std::string_view text, std::vector<Placed>* placed) {
    double pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        // Kerning moves the pen before the glyph is placed. With two advances of 17.8 and a
        // kerning of -1.5, the pens are 0 and 16.3 and the final pen is 34.1.
        if (i > 0) pen += kerning_of(slot, static_cast<uint8_t>(text[i - 1]), c);
        const Glyph& g = glyph_of(slot, c);
        // Measuring passes null and drawing passes a list, but both run the same pen, so
        // text_width agrees with the width of the rendered image.
        if (placed) placed->push_back({&g, pen});
        pen += g.advance;
    }
    return pen;
}

// The limit is half the int range, so the result fits an int and leaves room for the small offsets
// added to it afterwards.
int rounded(double v) {
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

// Null stands for both an empty slot and a number out of range, so callers need one check only.
FontSlot* loaded_slot(Fonts& f, int slot) {
    return slot >= 0 && slot < kFontSlots ? f.slots[slot].get() : nullptr;
}

TextImage render(FontSlot& slot, const TextStyle& style, std::string_view text) {
    TextImage image;
    image.foreground = style.foreground;
    image.background = style.background;
    image.mode = style.mode;
    std::vector<Placed> placed;
    placed.reserve(text.size());
    const int w = rounded(lay_out(slot, text, &placed));
    const int h = slot.line_height;
    // Empty text, or a final pen that rounds below 1, gives an image of size 0 with no mask;
    // draw_text skips such an image.
    if (w < 1 || h < 1) return image;
    image.width = w;
    image.height = h;
    image.mask.assign(static_cast<size_t>(w) * h, 0);
    for (const Placed& p : placed) {
        const Glyph& g = *p.glyph;
        const int left = rounded(p.pen) + g.xmin;
        // Converts a height above the baseline to a row counted from the top: with ascent_px 16
        // and a glyph top of 12, the glyph starts in row 4.
        const int top = slot.ascent_px - g.top;
        // A glyph may reach outside its advance. If the first one has xmin -1, then left is -1 and
        // c0 is 1, so its first column is cut instead of being written before the row.
        const int c0 = std::max(0, -left), c1 = std::min(g.width, w - left);
        const int r0 = std::max(0, -top), r1 = std::min(g.height, h - top);
        for (int r = r0; r < r1; ++r) {
            const uint8_t* src = g.bits.data() + static_cast<size_t>(r) * g.width + c0;
            uint8_t* dst = image.mask.data() + static_cast<size_t>(top + r) * w + (left + c0);
            // Combined with OR, because kerned glyph boxes can overlap and a clear pixel of one
            // must not erase a set pixel of the other.
            for (int c = 0; c < c1 - c0; ++c) dst[c] |= src[c];
        }
    }
    return image;
}

}  // namespace

std::vector<std::filesystem::path> font_candidates(
    const std::optional<std::filesystem::path>& font_dir, const char* windir,
    std::string_view name) {
    std::vector<std::filesystem::path> folders;
    if (font_dir) folders.push_back(*font_dir);
    if (windir) folders.push_back(std::filesystem::path(windir) / "Fonts");
    for (const char* f : {"/mnt/c/Windows/Fonts", "/usr/share/fonts/truetype/msttcorefonts",
                          "/System/Library/Fonts/Supplemental", "/Library/Fonts"})
        folders.emplace_back(f);

    // Several spellings of one file, since names are case-sensitive on many file systems.
    static constexpr std::array<const char*, 4> kArialBlack = {
        "ariblk.ttf", "ARIBLK.TTF", "Arial_Black.ttf", "Arial Black.ttf"};
    static constexpr std::array<const char*, 3> kArial = {"arial.ttf", "ARIAL.TTF", "Arial.ttf"};
    // Every name other than exactly "Arial Black" is looked up as plain Arial.
    const std::span<const char* const> names = name == "Arial Black"
                                                   ? std::span<const char* const>(kArialBlack)
                                                   : std::span<const char* const>(kArial);

    std::vector<std::filesystem::path> files;
    // The folder is the outer loop: all spellings are tried in one folder before the next, so the
    // --fonts folder wins with any of them.
    for (const auto& folder : folders)
        for (const char* n : names) files.push_back(folder / n);
    return files;
}

// Affects later loads only; slots already filled keep their face.
void set_font_dir(std::optional<std::filesystem::path> dir) {
    fonts().lock()->font_dir = std::move(dir);
}

// The slot is built on the side and stored only in the last step, so every failure leaves the
// numbered slot empty. An occupied slot is refused, not replaced; unload_fonts has to run first.
int load_font(int slot_number, std::string_view name, int pixel_height) {
    auto f = fonts().lock();
    if (slot_number < 0 || slot_number >= kFontSlots || f->slots[slot_number]) return kFontFailed;

    std::unique_ptr<FontSlot> slot;
    for (const auto& file : font_candidates(f->font_dir, std::getenv("WINDIR"), name)) {
        slot = open_font(f->freetype.lib, file, 0);
        if (slot) break;
    }
    if (!slot) {
        // Most machines lack the wanted font; the closest installed face keeps the menus readable.
        if (auto sub = find_substitute(f->substitutes, name)) {
            slot = open_font(f->freetype.lib, sub->file, sub->face_index);
            // Once per process: start-up loads the same stand-in into five slots.
            if (slot && !f->substitutes.announced) {
                f->substitutes.announced = true;
                log_line("font: using " + sub->file.string() + " in place of \"" +
                         std::string(name) + "\"");
            }
        }
    }
    if (!slot) {
        log_line("font: cannot find \"" + std::string(name) +
                 "\" (pass --fonts <dir> with ariblk.ttf)");
        return kFontFailed;
    }

    FT_Face face = slot->face.get();
    const auto size = choose_size(face, pixel_height);
    if (!size) return kFontFailed;
    // FreeType takes sizes in 1/64 point, and at 72 dpi a point is one pixel, so size 17 is passed
    // as 1088. The zero width means the same as the height.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(*size) * 64, 72, 72) != 0)
        return kFontFailed;
    slot->px = static_cast<float>(*size);
    slot->scale = slot->px / static_cast<double>(face->units_per_EM);
    if (has_line_metrics(face)) {
        // Rounded up just as in line_height_at, so the baseline lies where the line height assumes
        // it.
        slot->ascent_px = static_cast<int>(std::ceil(face->ascender * slot->scale));
        slot->line_height = line_height_at(face, slot->px);
    } else {
        slot->ascent_px = 0;
        slot->line_height = static_cast<int>(slot->px);
    }
    // The table takes 65536 floats, so it is only allocated for a face with kerning; kerning_of
    // reads an empty one as zero.
    if (FT_HAS_KERNING(face))
        slot->kerning.assign(256 * 256, std::numeric_limits<float>::quiet_NaN());
    f->slots[slot_number] = std::move(slot);
    return kFontLoaded;
}

// Drops the faces with their cached glyphs and kerning. The font folder and the substitutes found
// so far are kept for later loads.
void unload_fonts() {
    auto f = fonts().lock();
    for (auto& s : f->slots) s.reset();
}

std::optional<int> text_width(const TextStyle& style, std::string_view text) {
    auto f = fonts().lock();
    FontSlot* s = loaded_slot(*f, style.font);
    if (!s) return std::nullopt;
    return rounded(lay_out(*s, text, nullptr));
}

std::optional<int> font_height(const TextStyle& style) {
    auto f = fonts().lock();
    FontSlot* s = loaded_slot(*f, style.font);
    if (!s) return std::nullopt;
    return s->line_height;
}

// The image owns its mask, so it remains usable after the slot is unloaded.
std::optional<TextImage> render_text(const TextStyle& style, std::string_view text) {
    auto f = fonts().lock();
    FontSlot* s = loaded_slot(*f, style.font);
    if (!s) return std::nullopt;
    return render(*s, style, text);
}

std::optional<std::filesystem::path> font_file(int slot) {
    auto f = fonts().lock();
    if (FontSlot* s = loaded_slot(*f, slot)) return s->file;
    return std::nullopt;
}

void put_text_image(std::span<uint8_t> page, int x, int y, const TextImage& image,
                    uint8_t foreground, uint8_t background) {
    const bool opaque = image.mode == kFontOpaque;
    // Clips in image coordinates. For a 10-pixel-wide image, x = -3 draws columns 3 to 9 and x =
    // 636 draws columns 0 to 3. An image wholly outside gives an empty range.
    const int c0 = std::max(0, -x), c1 = std::min(image.width, kScreenW - x);
    const int r0 = std::max(0, -y), r1 = std::min(image.height, kScreenH - y);
    // A page or mask smaller than its dimensions promise is refused outright, because the loops
    // below do no bounds checks.
    if (page.size() < static_cast<size_t>(kScreenW) * kScreenH) return;
    if (image.width < 1 || image.mask.size() < static_cast<size_t>(image.width) * image.height)
        return;
    for (int r = r0; r < r1; ++r) {
        const uint8_t* src = image.mask.data() + static_cast<size_t>(r) * image.width + c0;
        uint8_t* dst = page.data() + static_cast<size_t>(y + r) * kScreenW + (x + c0);
        for (int c = 0; c < c1 - c0; ++c) {
            if (src[c])
                dst[c] = foreground;
            else if (opaque)
                dst[c] = background;
        }
    }
}

namespace {

// Colours become palette indices only here, at drawing time; the image itself keeps the full
// colours.
void put_in_palette(Page& page, const Palette& palette, const TextImage& image, int x, int y) {
    put_text_image(page, x, y, image, nearest_colour(palette, image.foreground),
                   nearest_colour(palette, image.background));
}

}  // namespace

void draw_text(Page& page, const Palette& palette, const TextStyle& style, int x, int y,
               std::string_view text) {
    if (text.empty()) return;
    auto image = render_text(style, text);
    if (!image || image->width < 1) return;
    put_in_palette(page, palette, *image, x, y);
}

}  // namespace z8
