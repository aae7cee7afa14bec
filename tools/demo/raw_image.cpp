// Cooked-to-raw CD image conversion.
#include "demo/raw_image.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace z8::demo {
namespace {

// Builds raw sectors around 2048-byte pieces of user data. make_raw_sector lays out one sector;
// make_raw_image calls it over a buffer, and convert_to_raw_image over a file with one sector in
// memory at a time. Both count sectors from 0, and that number becomes the address in the header.
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint32_t kPregapFrames = 150;  // the address of sector 0 is 00:02:00
constexpr uint8_t kSubmodeData = 0x08;

// Packs two decimal digits into one byte, so v has to be below 100: 42 becomes 0x42.
uint8_t bcd(uint32_t v) {
    return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

}  // namespace

void make_raw_sector(uint32_t lba, std::span<const uint8_t> user_data, RawMode mode, uint8_t* out) {
    // Clearing first supplies the zero padding and the unused fields; `out` needs room for all
    // 2352 bytes.
    std::memset(out, 0, kRawSectorBytesOut);
    std::memcpy(out, kSync, sizeof kSync);
    // Sector 16 gives frame 166, which is 00:02:16 at 75 frames a second.
    uint32_t frames = lba + kPregapFrames;
    out[12] = bcd(frames / (60 * 75));
    out[13] = bcd((frames / 75) % 60);
    out[14] = bcd(frames % 75);
    size_t at = 16;
    if (mode == RawMode::mode1) {
        out[15] = 1;
    } else {
        out[15] = 2;
        // The subheader is stored twice: file, channel, submode, coding.
        out[18] = out[22] = kSubmodeData;
        // Two 4-byte subheader copies follow the 16 header bytes.
        at = 24;
    }
    std::memcpy(out + at, user_data.data(), std::min(user_data.size(), kCookedSectorBytes));
}

std::vector<uint8_t> make_raw_image(std::span<const uint8_t> cooked, RawMode mode) {
    // Rounds up: 2049 bytes need two sectors, and empty input gives none.
    size_t sectors = (cooked.size() + kCookedSectorBytes - 1) / kCookedSectorBytes;
    std::vector<uint8_t> raw(sectors * kRawSectorBytesOut);
    for (size_t i = 0; i < sectors; ++i) {
        auto data =
            cooked.subspan(i * kCookedSectorBytes,
                           std::min(kCookedSectorBytes, cooked.size() - i * kCookedSectorBytes));
        make_raw_sector(static_cast<uint32_t>(i), data, mode, raw.data() + i * kRawSectorBytesOut);
    }
    return raw;
}

std::optional<std::string> convert_to_raw_image(const std::filesystem::path& iso,
                                                const std::filesystem::path& bin, RawMode mode) {
    std::ifstream in(iso, std::ios::binary);
    if (!in) return iso.string() + ": cannot open";
    std::ofstream out(bin, std::ios::binary | std::ios::trunc);
    if (!out) return bin.string() + ": cannot create";
    uint8_t cooked[kCookedSectorBytes];
    uint8_t raw[kRawSectorBytesOut];
    for (uint32_t lba = 0;; ++lba) {
        in.read(reinterpret_cast<char*>(cooked), sizeof cooked);
        auto got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        // Clears what the previous sector left behind a short read.
        std::memset(cooked + got, 0, sizeof cooked - got);
        make_raw_sector(lba, cooked, mode, raw);
        out.write(reinterpret_cast<const char*>(raw), sizeof raw);
        if (got < sizeof cooked) break;
    }
    // Reaching the end also sets failbit, so only badbit counts as an error.
    if (in.bad()) return iso.string() + ": read error";
    // Closing flushes the buffer, so late write failures show in the check below.
    out.close();
    if (!out) return bin.string() + ": write error";
    return std::nullopt;
}

}  // namespace z8::demo
