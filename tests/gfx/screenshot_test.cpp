// End to end: a script with shot, glshot and quit drives the presented screen; the PNGs hold the
// indexed page and the window's real contents.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "gfx/png.h"
#include "gfx/png_decode.h"
#include "gfx/screen.h"
#include "platform/sys.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

// Built once for each video driver; the suite names tell the two apart.
TEST(Z8_SCREENSHOT_SUITE, ScriptWritesShotAndGlshotThenQuits) {
    // Only the x11 driver without DISPLAY is skipped; any other driver, or none named, goes on.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "x11" && !std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::TempDir dir;
    std::string shot = (dir / "shot.png").string(), glshot = (dir / "glshot.png").string();
    // The waits leave frames before and after the two shots, and quit is what ends the loop below.
    test::write_file(dir / "script.txt",
                     "wait 100\nshot " + shot + "\nglshot " + glshot + "\nwait 100\nquit\n");
    auto error = platform_init("Z8 Avire", 1, (dir / "script.txt").string(), false);
    ASSERT_FALSE(error) << *error;
    install_png_writers();

    // Diagonal colour bands over a grey palette ramp with a few strong colours.
    Palette pal;
    for (int i = 0; i < 256; ++i)
        pal.rgb[3 * i] = pal.rgb[3 * i + 1] = pal.rgb[3 * i + 2] = static_cast<uint8_t>(i);
    // Entries 1 and 2 become magenta and orange. Their channels differ, so a swap of red and blue
    // shows in the window, which the grey entries would hide.
    pal.rgb[3 * 1] = 255, pal.rgb[3 * 1 + 1] = 0, pal.rgb[3 * 1 + 2] = 255;
    pal.rgb[3 * 2] = 255, pal.rgb[3 * 2 + 1] = 128, pal.rgb[3 * 2 + 2] = 0;
    set_palette(pal);
    {
        auto s = screen().lock();
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x)
                s->pages[0][y * kScreenW + x] = static_cast<uint8_t>(
                    ((x + y) / 40) % 3 == 0 ? 1 + (y / 160) % 2 : (x ^ y) & 0xff);
    }
    {
        auto s = screen().lock();  // orange, index 2
        // 0x0080ff has red in its low byte: red 255, green 128, blue 0, an exact match for entry
        // 2.
        fill_rect(s->pages[0], nearest_colour(s->palette, 0x0080ff), 200, 150, 240, 180);
    }

    auto t0 = std::chrono::steady_clock::now();
    int frames = 0;
    // No lock is held here. The time limit ends the test if the script's quit never arrives.
    for (;;) {
        InputSnapshot input;
        if (poll_input(input)) break;
        ASSERT_TRUE(present());
        ++frames;
        ASSERT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    }
    platform_shutdown();
    EXPECT_GT(frames, 1);

    std::string header;
    auto indexed = decode_with_python(shot, dir / "shot.raw", header);
    // Colour type 3 is an indexed PNG, with 256 * 3 palette bytes; type 2 below is plain RGB
    // without a palette.
    EXPECT_EQ(header, "640 480 3 768\n");
    auto window = decode_with_python(glshot, dir / "glshot.raw", header);
    EXPECT_EQ(header, "640 480 2 0\n");
    ASSERT_EQ(indexed.size(), 768u + kPageBytes);
    ASSERT_EQ(window.size(), 3u * kPageBytes);
    auto s = screen().lock();
    // Pixel (300, 300) lies inside the orange rectangle, which spans 200 to 439 by 150 to 329.
    EXPECT_EQ(s->pages[0][300 * 640 + 300], 2);
    for (int i = 0; i < kPageBytes; ++i) {
        uint8_t index = s->pages[0][i];
        // The decoded indices follow the 768 palette bytes.
        ASSERT_EQ(indexed[768 + i], index) << i;
        // The window must show each index through the palette: index 2 has to read 255, 128, 0.
        for (int c = 0; c < 3; ++c) ASSERT_EQ(window[3 * i + c], pal.rgb[3 * index + c]) << i;
    }
    // Copies the shots out while the temporary folder still exists. Overwriting matters because
    // the names are fixed and copy_file fails on an existing target by default.
    if (const char* keep = std::getenv("Z8_KEEP_SHOTS")) {
        std::filesystem::copy_file(shot, std::string(keep) + "/shot.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(glshot, std::string(keep) + "/glshot.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace z8
