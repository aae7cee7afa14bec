// The PNG writer: stored-block layout, and an independent decoder (Python's zlib) reading the
// exact pixels and palette back.
#include "gfx/png.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "gfx/icon.h"
#include "gfx/png_decode.h"
#include "gfx/screen.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

uint32_t be32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG into its chunks, checking signature and CRCs on the way.
std::vector<Chunk> chunks(const std::vector<uint8_t>& png) {
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    std::vector<Chunk> out;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = be32(png, at);
        Chunk c{std::string(png.begin() + at + 4, png.begin() + at + 8),
                std::vector<uint8_t>(png.begin() + at + 8, png.begin() + at + 8 + len)};
        EXPECT_EQ(be32(png, at + 8 + len), crc32(std::span(png).subspan(at + 4, len + 4)))
            << c.type;
        out.push_back(std::move(c));
        at += 12 + len;
    }
    return out;
}

TEST(Png, ScreenshotHasFiveStoredBlocksAndDecodesExactly) {
    test::TempDir dir;
    Palette pal;
    for (int i = 0; i < 768; ++i) pal.rgb[i] = static_cast<uint8_t>(i * 7 + 3);
    set_palette(pal);
    {
        auto s = screen().lock();
        for (int i = 0; i < kPageBytes; ++i)
            s->pages[0][i] = static_cast<uint8_t>((i / 3) ^ (i >> 11));
    }
    std::string path = (dir / "shot.png").string();
    save_screen_png(path);
    std::string file = test::read_text(path);
    std::vector<uint8_t> png(file.begin(), file.end());

    auto cs = chunks(png);
    ASSERT_EQ(cs.size(), 4u);
    EXPECT_EQ(cs[0].type, "IHDR");
    EXPECT_EQ(cs[0].data, (std::vector<uint8_t>{0, 0, 2, 128, 0, 0, 1, 224, 8, 3, 0, 0, 0}));
    EXPECT_EQ(cs[1].type, "PLTE");
    EXPECT_EQ(cs[1].data.size(), 768u);
    EXPECT_EQ(cs[2].type, "IDAT");
    EXPECT_EQ(cs[3].type, "IEND");
    EXPECT_TRUE(cs[3].data.empty());

    // Walk the stored blocks of the zlib stream.
    const std::vector<uint8_t>& z = cs[2].data;
    ASSERT_GE(z.size(), 2u);
    EXPECT_EQ(z[0], 0x78);
    EXPECT_EQ(z[1], 0x01);
    std::vector<size_t> sizes;
    std::vector<uint8_t> data;
    size_t at = 2;
    for (bool last = false; !last;) {
        ASSERT_LE(at + 5, z.size());
        last = z[at] == 1;
        EXPECT_TRUE(z[at] == 0 || z[at] == 1);
        size_t len = z[at + 1] | z[at + 2] << 8;
        EXPECT_EQ(len ^ 0xffff, static_cast<size_t>(z[at + 3] | z[at + 4] << 8));
        sizes.push_back(len);
        data.insert(data.end(), z.begin() + at + 5, z.begin() + at + 5 + len);
        at += 5 + len;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{65535, 65535, 65535, 65535, 45540}));
    ASSERT_EQ(at + 4, z.size());
    EXPECT_EQ(be32(z, at), adler32(data));

    std::string header;
    auto decoded = decode_with_python(path, dir / "raw.bin", header);
    EXPECT_EQ(header, "640 480 3 768\n");
    ASSERT_EQ(decoded.size(), 768u + kPageBytes);
    EXPECT_TRUE(std::equal(pal.rgb.begin(), pal.rgb.end(), decoded.begin()));
    auto s = screen().lock();
    EXPECT_TRUE(std::equal(s->pages[0].begin(), s->pages[0].end(), decoded.begin() + 768));
}

TEST(Png, RgbPictureHasNoPalette) {
    test::TempDir dir;
    const int w = 800, h = 600;
    std::vector<uint8_t> rgb(w * h * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 / 7);
    std::string path = (dir / "rgb.png").string();
    save_rgb_png(path, rgb, w, h);
    std::string file = test::read_text(path);
    auto cs = chunks(std::vector<uint8_t>(file.begin(), file.end()));
    for (const Chunk& c : cs) EXPECT_NE(c.type, "PLTE");
    ASSERT_FALSE(cs.empty());
    EXPECT_EQ(cs[0].data[9], 2);  // colour type RGB

    std::string header;
    auto decoded = decode_with_python(path, dir / "raw.bin", header);
    EXPECT_EQ(header, "800 600 2 0\n");
    EXPECT_EQ(decoded, rgb);
}

// The program's icon, written with an alpha channel: decodes exactly, clear in the corners
// (rounded), opaque in the middle, at every size the icon theme gets.
TEST(Png, IconWithAlphaDecodesExactly) {
    test::TempDir dir;
    for (int size : kIconSizes) {
        const std::vector<uint8_t> rgba = draw_icon(size);
        ASSERT_EQ(rgba.size(), static_cast<size_t>(size) * size * 4);
        auto alpha = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
        EXPECT_LT(alpha(0, 0), 32) << size;  // at 16 pixels the curve just touches it
        EXPECT_LT(alpha(size - 1, size - 1), 32) << size;
        EXPECT_EQ(alpha(size / 2, size / 2), 255) << size;
        EXPECT_EQ(alpha(size / 2, 0), 255) << size;  // the edges between the corners are solid
        const std::string path = (dir / "icon.png").string();
        ASSERT_FALSE(write_png(path, rgba, size, size, 4, {}));
        std::string header;
        auto decoded = decode_with_python(path, dir / "raw.bin", header);
        EXPECT_EQ(header, std::to_string(size) + " " + std::to_string(size) + " 6 0\n");
        EXPECT_EQ(decoded, rgba) << size;
    }
    EXPECT_TRUE(draw_icon(0).empty());
}

// Screenshots are deflated with a filter chosen for each row: every kind of picture decodes
// exactly, and a smooth one (as a race's sky and road are) packs small.
TEST(Png, DeflatedPicturesDecodeExactlyAndPackSmall) {
    test::TempDir dir;
    const int w = 320, h = 200;
    struct Case {
        int bytes_per_pixel, colour_type;
    };
    for (Case c : {Case{1, 3}, Case{3, 2}, Case{4, 6}}) {
        SCOPED_TRACE(c.bytes_per_pixel);
        // Gradients (Sub, Up, Average, Paeth all win somewhere) and a band of noise.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * c.bytes_per_pixel);
        uint32_t noise = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < c.bytes_per_pixel; ++k) {
                    noise = noise * 1103515245u + 12345u;
                    pixels[(static_cast<size_t>(y) * w + x) * c.bytes_per_pixel + k] =
                        static_cast<uint8_t>(y > 150 ? noise >> 24 : x * (k + 1) + y * (2 - k % 3));
                }
        std::vector<uint8_t> palette(768);
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
        const std::string path = (dir / "deflated.png").string();
        ASSERT_FALSE(write_png(path, pixels, w, h, c.bytes_per_pixel, palette,
                               PngPacking::deflated));
        std::string header;
        auto decoded = decode_with_python(path, dir / "raw.bin", header);
        EXPECT_EQ(header, "320 200 " + std::to_string(c.colour_type) + " " +
                              (c.bytes_per_pixel == 1 ? "768" : "0") + "\n");
        if (c.bytes_per_pixel == 1) decoded.erase(decoded.begin(), decoded.begin() + 768);
        EXPECT_EQ(decoded, pixels);
        EXPECT_LT(test::read_text(path).size(), pixels.size() / 2);
    }
}

TEST(Png, ScreenshotNamesAndTheWriter) {
    std::tm when{};
    when.tm_year = 126, when.tm_mon = 11, when.tm_mday = 14;
    when.tm_hour = 9, when.tm_min = 5, when.tm_sec = 7;
    EXPECT_EQ(screenshot_name(when, 1), "z8avire-20261214-090507.png");
    EXPECT_EQ(screenshot_name(when, 3), "z8avire-20261214-090507-3.png");

    // Two pictures at once: both kept, in a folder made for them.
    test::TempDir dir;
    std::vector<uint8_t> rgb(64 * 48 * 3, 200);
    {
        ScreenshotWriter writer(dir / "shots" / "new");
        writer.write(rgb, 64, 48);
        writer.write(rgb, 64, 48);
    }
    std::vector<std::filesystem::path> written;
    for (const auto& e : std::filesystem::directory_iterator(dir / "shots" / "new"))
        written.push_back(e.path());
    ASSERT_EQ(written.size(), 2u);
    for (const auto& path : written) {
        std::string header;
        EXPECT_EQ(decode_with_python(path, dir / "raw.bin", header), rgb);
        EXPECT_EQ(header, "64 48 2 0\n");
    }
}

TEST(Png, ChecksumsAndFailures) {
    const std::string check = "123456789";
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(check.data()), check.size());
    EXPECT_EQ(crc32(bytes), 0xcbf43926u);
    EXPECT_EQ(adler32(bytes), 0x091e01deu);
    std::vector<uint8_t> big(100000, 0xff);  // past the point where the sums must be reduced
    EXPECT_EQ(adler32(big), 0x149a302cu);

    std::vector<uint8_t> pixels(4);
    auto error = write_png("/nonexistent-folder/x.png", pixels, 2, 2, 3, {});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->empty());
    // A file that cannot take the picture's place (here a folder) is left alone, and so is the
    // folder it is in: no temporary stays behind.
    test::TempDir dir;
    std::filesystem::create_directories(dir / "x.png");
    error = write_png((dir / "x.png").string(), pixels, 2, 2, 3, {});
    ASSERT_TRUE(error);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x.png"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(write_png((dir / "y.png").string(), pixels, 2, 2, 3, {}));
    EXPECT_EQ(encode_png(pixels, 2, 2, 3, {}).size(), std::filesystem::file_size(dir / "y.png"));
    EXPECT_EXIT(encode_png(pixels, 0, 2, 1, {}), testing::ExitedWithCode(101), "");
}

}  // namespace
}  // namespace z8
