// 256-colour PCX decoding: one pass over the data with a reused line buffer.
#include "res/pcx.h"

#include <algorithm>
#include <cstring>

namespace z8 {
namespace {

constexpr size_t kHeaderBytes = 128;
constexpr size_t kPaletteTrailerBytes = 769;  // marker byte + 768 palette bytes
constexpr size_t kMinFileBytes = kHeaderBytes + kPaletteTrailerBytes;  // 897: no pixel data
constexpr uint8_t kManufacturer = 10;
constexpr uint8_t kRunLengthEncoded = 1;
constexpr uint8_t kPaletteMarker = 12;
constexpr uint8_t kRunFlag = 0xC0;
constexpr uint64_t kLongestRun = 63;

}  // namespace

std::optional<PcxImage> decode_pcx(Bytes file) {
    if (file.size() < kMinFileBytes) return std::nullopt;
    if (file[0] != kManufacturer || file[3] != 8 || file[65] != 1) return std::nullopt;
    const int xmin = ByteCursor::get_u16(file, 4), ymin = ByteCursor::get_u16(file, 6);
    const int xmax = ByteCursor::get_u16(file, 8), ymax = ByteCursor::get_u16(file, 10);
    const size_t bytes_per_line = ByteCursor::get_u16(file, 66);
    if (xmax < xmin || ymax < ymin || static_cast<size_t>(xmax - xmin) >= bytes_per_line) {
        return std::nullopt;
    }
    const uint64_t width = static_cast<uint64_t>(xmax - xmin) + 1;
    const uint64_t height = static_cast<uint64_t>(ymax - ymin) + 1;
    if (width * height > kPcxMaxPixels) return std::nullopt;
    // A header may claim far more pixels than its data can hold (897 bytes claiming 4096 x 4096):
    // such a picture is refused before it is allocated. A run byte and its value give at most 63
    // pixels (a run byte alone at the data end gives as many zeros); plain data one pixel a byte.
    const bool encoded = file[2] == kRunLengthEncoded;
    const uint64_t data_bytes = file.size() - kMinFileBytes;
    const uint64_t fillable = encoded ? (data_bytes + 1) / 2 * kLongestRun : data_bytes;
    if (width * height > fillable) return std::nullopt;

    PcxImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.pixels.resize(static_cast<size_t>(width * height));

    const size_t data_end = file.size() - kPaletteTrailerBytes;
    size_t pos = kHeaderBytes;
    std::vector<uint8_t> line(bytes_per_line);
    for (size_t row = 0; row < height; ++row) {
        size_t filled = 0;
        if (encoded) {
            while (filled < bytes_per_line && pos < data_end) {
                uint8_t b = file[pos++];
                if (b < kRunFlag) {
                    line[filled++] = b;
                    continue;
                }
                size_t count = b & 0x3F;
                uint8_t value = pos < data_end ? file[pos++] : 0;
                // A run never spills into the next line; its excess is dropped.
                count = std::min(count, bytes_per_line - filled);
                std::memset(line.data() + filled, value, count);
                filled += count;
            }
        } else {
            size_t n = std::min(bytes_per_line, data_end - pos);
            std::memcpy(line.data(), file.data() + pos, n);
            pos += n;
            filled = n;
        }
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(filled), line.end(), uint8_t{0});
        std::memcpy(image.pixels.data() + row * width, line.data(), static_cast<size_t>(width));
    }

    if (file[data_end] == kPaletteMarker) {
        std::memcpy(image.palette.data(), file.data() + data_end + 1, image.palette.size());
    }
    return image;
}

}  // namespace z8
