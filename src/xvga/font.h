// TrueType fonts in six slots and one-colour text drawn into the indexed screen.
// Text is a Latin-1 byte string: byte c draws the character U+00cc.
//
// Text is drawn in a style: a TextStyle value names the slot and carries the colours and the
// mode, and draw_text takes it with the page and palette it draws on. The slots hold only the
// loaded faces, so drawing one text changes nothing another text is drawn with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gfx/screen.h"

namespace z8 {

inline constexpr int kFontSlots = 6;
inline constexpr int kFontLoaded = 0;
inline constexpr int kFontFailed = 10000;
// A style's mode: opaque paints the background colour behind the text; any other value
// leaves the pixels between the letters alone.
inline constexpr int kFontTransparent = 1;
inline constexpr int kFontOpaque = 2;

// One rendered line: mask[r * width + c] is 1 where a text pixel is set.
struct TextImage {
    std::vector<uint8_t> mask;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t foreground = 0;  // colours are 0x00BBGGRR
    uint32_t background = 0;
    int32_t mode = 0;
};

// How a text is drawn. Colours are 0x00BBGGRR, matched to the nearest palette entry.
struct TextStyle {
    int font = -1;  // slot; a number outside 0..5 or an empty slot measures and draws nothing
    uint32_t background = 0x000000;
    uint32_t foreground = 0xFFFFFF;
    int mode = kFontOpaque;
};

// The folder given with --fonts; it is searched before every system folder.
void set_font_dir(std::optional<std::filesystem::path> dir);

// Loads the named font into an empty slot at the largest size whose line fits in
// pixel_height rows. kFontLoaded, or kFontFailed (the slot stays empty).
int load_font(int slot, std::string_view name, int pixel_height);
void unload_fonts();

// Measures and draws in a style; none when its slot is empty.
std::optional<int> text_width(const TextStyle& style, std::string_view text);
std::optional<int> font_height(const TextStyle& style);
std::optional<TextImage> render_text(const TextStyle& style, std::string_view text);
// Draws with the top-left corner at (x, y), clipped to the page.
void draw_text(Page& page, const Palette& palette, const TextStyle& style, int x, int y,
               std::string_view text);

// The file a slot was loaded from, none for an empty slot.
std::optional<std::filesystem::path> font_file(int slot);

// The candidate files for a font name, in the order they are tried.
std::vector<std::filesystem::path> font_candidates(
    const std::optional<std::filesystem::path>& font_dir, const char* windir,
    std::string_view name);

// Puts an image into a 640 x 480 page with the given palette indices, clipped to the page.
void put_text_image(std::span<uint8_t> page, int x, int y, const TextImage& image,
                    uint8_t foreground, uint8_t background);

}  // namespace z8
