// The program's icon, drawn rather than stored: a red car from behind on a road running to the
// horizon, in a rounded square. The same drawing serves the window and the installed icons.
#pragma once

#include <cstdint>
#include <vector>

namespace z8 {

// The sizes the desktop's icon theme gets, in pixels.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// size x size pixels of RGBA (rows from the top), the corners transparent. Sizes below 1 give
// an empty picture.
std::vector<uint8_t> draw_icon(int size);

}  // namespace z8
