// Shared set-up of the font tests: a temporary fonts folder holding copies of Lato (from
// fonts-lato) under the file names the game looks for, and a screen with a known palette.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "gfx/screen.h"
#include "xvga/font.h"

namespace z8::test {

inline const std::filesystem::path kLatoBlack = "/usr/share/fonts/truetype/lato/Lato-Black.ttf";
inline const std::filesystem::path kLatoRegular = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

// The five slots that start-up loads, with their pixel heights.
inline constexpr int kStartUpHeights[5] = {13, 20, 23, 18, 18};

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Copies `source` into the folder (or a subfolder) as `name`.
    std::filesystem::path put(const std::filesystem::path& source, const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// Palette indices of the test palette.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kWhite = 1;
inline constexpr uint8_t kYellow = 2;    // 0x1EFAFF
inline constexpr uint8_t kRed = 3;       // 0x0A0FFA
inline constexpr uint8_t kBackdrop = 7;  // a grey nothing draws in

// Every test starts with empty slots, no fonts folder, no WINDIR, and a screen whose pages hold
// kBackdrop under a small palette.
class FontTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads "Arial Black" into slots 0 to 4 from a fonts folder holding Lato-Black as
    // ariblk.ttf.
    void load_start_up_fonts();

    static Page page_copy(int page);
    static void clear_screen_page(int page, uint8_t colour);
    // Draws on page 0, 1 or 2 of the screen with the screen's palette.
    static void draw_on(int page, const TextStyle& style, int x, int y, std::string_view text);

    TempDir fonts_;
};

uint64_t fnv1a(const uint8_t* data, size_t size);

}  // namespace z8::test
