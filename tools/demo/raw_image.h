// Turns a cooked 2048-byte-sector ISO image into a raw 2352-byte-sector image, as a CD ripper
// writes a .bin: sync pattern, header with the sector's address, user data. EDC and ECC are left
// zero, which readers of the user data do not look at.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace z8::demo {

enum class RawMode {
    mode1,       // mode byte 1, user data at offset 16
    mode2_form1  // mode byte 2, 8-byte subheader, user data at offset 24
};

inline constexpr size_t kCookedSectorBytes = 2048;
inline constexpr size_t kRawSectorBytesOut = 2352;

// One raw sector for logical sector `lba` holding `user_data` (at most 2048 bytes, zero-padded).
void make_raw_sector(uint32_t lba, std::span<const uint8_t> user_data, RawMode mode, uint8_t* out);

// The whole image in memory; a last partial sector is padded with zeros.
std::vector<uint8_t> make_raw_image(std::span<const uint8_t> cooked, RawMode mode);

// Converts the file `iso` into `bin` sector by sector; the error text on failure.
std::optional<std::string> convert_to_raw_image(const std::filesystem::path& iso,
                                                const std::filesystem::path& bin, RawMode mode);

}  // namespace z8::demo
