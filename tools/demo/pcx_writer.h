// PCX writer: 8 bits per pixel, one plane, run-length encoded, 256-colour palette at the end.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace z8::demo {

struct Picture {
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> pixels;         // row by row from the top
    std::array<uint8_t, 768> palette{};  // R, G, B per entry, 0..255
};

std::vector<uint8_t> write_pcx(const Picture& picture);

}  // namespace z8::demo
