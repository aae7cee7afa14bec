// A small PNG encoder with stored (uncompressed) deflate blocks, and the screenshots built on it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace z8 {

// The whole PNG file in memory. bytes_per_pixel 1: palette image (palette holds 768 bytes);
// 3: RGB, no palette; 4: RGBA. Rows from the top. A width of 0 is fatal.
std::vector<uint8_t> encode_png(std::span<const uint8_t> pixels, int width, int height,
                                int bytes_per_pixel, std::span<const uint8_t> palette);

// Writes encode_png's file through a temporary beside it that is flushed and renamed over it, so
// a full disk leaves no cut file; returns the system's error text on failure.
std::optional<std::string> write_png(const std::string& path, std::span<const uint8_t> pixels,
                                     int width, int height, int bytes_per_pixel,
                                     std::span<const uint8_t> palette);

// Page 0 with the screen's palette; the system's error text on failure.
std::optional<std::string> write_screen_png(const std::string& path);

// As write_screen_png, a failure only logged. The handler of the script's "shot".
void save_screen_png(const std::string& path);

// An RGB picture; errors are dropped. The writer of the script's "glshot".
void save_rgb_png(const std::string& path, std::span<const uint8_t> rgb, int width, int height);

// Registers save_screen_png and save_rgb_png with the platform's script player.
void install_png_writers();

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> data);

}  // namespace z8
