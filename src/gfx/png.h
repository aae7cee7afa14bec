// A small PNG encoder, and the screenshots built on it: stored (uncompressed) deflate blocks for
// the tests' pictures, zlib's deflate with filtered rows for the player's screenshots.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace z8 {

// Stored: fast and simple, a file the size of the pixels. Deflated: each row filtered by the
// PNG filter that suits it best, then compressed; a tenth of the size for a race's picture.
enum class PngPacking { stored, deflated };

// The whole PNG file in memory. bytes_per_pixel 1: palette image (palette holds 768 bytes);
// 3: RGB, no palette; 4: RGBA. Rows from the top. A width of 0 is fatal.
std::vector<uint8_t> encode_png(std::span<const uint8_t> pixels, int width, int height,
                                int bytes_per_pixel, std::span<const uint8_t> palette,
                                PngPacking packing = PngPacking::stored);

// Writes encode_png's file through a temporary beside it that is flushed and renamed over it, so
// a full disk leaves no cut file; returns the system's error text on failure.
std::optional<std::string> write_png(const std::string& path, std::span<const uint8_t> pixels,
                                     int width, int height, int bytes_per_pixel,
                                     std::span<const uint8_t> palette,
                                     PngPacking packing = PngPacking::stored);

// Page 0 with the screen's palette; the system's error text on failure.
std::optional<std::string> write_screen_png(const std::string& path);

// As write_screen_png, a failure only logged. The handler of the script's "shot".
void save_screen_png(const std::string& path);

// An RGB picture; errors are dropped. The writer of the script's "glshot".
void save_rgb_png(const std::string& path, std::span<const uint8_t> rgb, int width, int height);

// Registers save_screen_png and save_rgb_png with the platform's script player.
void install_png_writers();

// "z8avire-YYYYMMDD-HHMMSS.png" for a local time; the n-th picture of the same second (n > 1)
// gets "-n" before the extension.
std::string screenshot_name(const std::tm& when, int n);

// Writes the player's screenshots into a folder (made when needed) as deflated PNGs, on a
// thread of its own so that the game does not wait for the compression; a second picture
// waits for the first. Each written path, or why it failed, goes to stderr.
class ScreenshotWriter {
  public:
    explicit ScreenshotWriter(std::filesystem::path folder);
    ~ScreenshotWriter();  // waits for the picture being written
    ScreenshotWriter(const ScreenshotWriter&) = delete;
    ScreenshotWriter& operator=(const ScreenshotWriter&) = delete;

    // An RGB picture, rows from the top, taken now.
    void write(std::vector<uint8_t> rgb, int width, int height);

  private:
    std::filesystem::path folder_;
    std::thread worker_;
};

uint32_t crc32(std::span<const uint8_t> data, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> data);

}  // namespace z8
