// 256-colour PCX pictures (8 bits per pixel, one plane, palette at the end of the file).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "res/bytes.h"

namespace z8 {

// Larger pictures are refused, so a damaged header never makes us allocate gigabytes; the game's
// own pictures are at most 640 x 480.
inline constexpr uint64_t kPcxMaxPixels = 4096ull * 4096ull;

struct PcxImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;         // width x height palette indices, rows from the top
    std::array<uint8_t, 768> palette{};  // 256 x R, G, B; all zeros without a palette marker
};

// Decodes a PCX file; nothing when it is not the supported kind, larger than kPcxMaxPixels, or
// larger than its pixel data could fill (63 pixels per run-length byte pair, one per plain byte).
// Pixel data that ends early within that bound reads as 0.
std::optional<PcxImage> decode_pcx(Bytes file);

}  // namespace z8
