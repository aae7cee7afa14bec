// The menus' palette, backgrounds and sprites for the demo disc.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "demo/bitmap_font.h"
#include "demo/demo.h"
#include "demo/pcx_writer.h"

namespace z8::demo {

// Palette indices of the shared menu palette.
namespace colour {
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kWhite = 31;  // end of the grey ramp
inline constexpr uint8_t kGrey = 16;
inline constexpr uint8_t kBlue = 32;  // 32 ramp entries, dark to light
inline constexpr uint8_t kRed = 64;
inline constexpr uint8_t kGreen = 96;
inline constexpr uint8_t kYellow = 128;
inline constexpr uint8_t kPurple = 160;
inline constexpr uint8_t kCyan = 192;
inline constexpr uint8_t kSky = 224;
inline constexpr uint8_t kTransparent = 255;
}  // namespace colour

std::array<uint8_t, 768> menu_palette();

// The title centred in the bar at the top of a menu background, at the largest scale (5 at most)
// that keeps it clear of the buttons in the bar's corners.
void draw_title(Canvas& c, std::string_view title);
inline constexpr int kTitleRoomLeft = 120, kTitleRoomRight = 520;
Picture to_picture(const Canvas& c, const std::array<uint8_t, 768>& palette);

}  // namespace z8::demo
