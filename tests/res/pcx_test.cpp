// PCX decoding: header checks, run-length and plain data, line padding, palette; and a picture
// written by ImageMagick.
#include "res/pcx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/peer_tool.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

struct Header {
    uint16_t xmin = 0, ymin = 0, xmax = 3, ymax = 1;
    uint16_t bytes_per_line = 4;
    uint8_t encoding = 1;
    uint8_t manufacturer = 10, bits = 8, planes = 1;
};

// Header, pixel data, then the marker and a palette whose entry i is (i, 255 - i, 7).
std::vector<uint8_t> pcx(const Header& h, const std::vector<uint8_t>& data, uint8_t marker = 12) {
    std::vector<uint8_t> f(128 + data.size() + 769, 0);
    f[0] = h.manufacturer;
    f[1] = 5;
    f[2] = h.encoding;
    f[3] = h.bits;
    put_u16(&f[4], h.xmin);
    put_u16(&f[6], h.ymin);
    put_u16(&f[8], h.xmax);
    put_u16(&f[10], h.ymax);
    f[65] = h.planes;
    put_u16(&f[66], h.bytes_per_line);
    std::copy(data.begin(), data.end(), f.begin() + 128);
    uint8_t* trailer = &f[128 + data.size()];
    trailer[0] = marker;
    for (int i = 0; i < 256; ++i) {
        trailer[1 + 3 * i] = static_cast<uint8_t>(i);
        trailer[2 + 3 * i] = static_cast<uint8_t>(255 - i);
        trailer[3 + 3 * i] = 7;
    }
    return f;
}

TEST(DecodePcx, RejectsUnsupportedHeaders) {
    struct Case {
        const char* what;
        Header header;
        size_t data_bytes;
    } cases[] = {
        {"manufacturer", {.manufacturer = 11}, 1},
        {"bits per pixel", {.bits = 4}, 1},
        {"planes", {.planes = 3}, 1},
        {"bytes per line not above xmax - xmin", {.xmax = 3, .bytes_per_line = 3}, 1},
        {"xmax below xmin", {.xmin = 5, .xmax = 4}, 1},
        {"ymax below ymin", {.ymin = 2, .ymax = 1}, 1},
        {"more than 4096 x 4096 pixels", {.xmax = 4096, .ymax = 4095, .bytes_per_line = 4098}, 1},
        {"65536 x 65536 pixels", {.xmax = 65535, .ymax = 65535, .bytes_per_line = 65535}, 1},
    };
    for (const Case& c : cases) {
        auto file = pcx(c.header, std::vector<uint8_t>(c.data_bytes, 0));
        EXPECT_FALSE(decode_pcx(file)) << c.what;
    }
    auto too_short = pcx({}, {});
    too_short.pop_back();
    ASSERT_EQ(too_short.size(), 896u);
    EXPECT_FALSE(decode_pcx(too_short));
    // The largest picture allowed decodes, from the least data that can fill it: 266306 runs
    // of 63, the last run byte alone (its value past the end is 0).
    std::vector<uint8_t> runs(2 * 266306 - 1, 0xFF);
    auto largest = decode_pcx(pcx({.xmax = 4095, .ymax = 4095, .bytes_per_line = 4096}, runs));
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->pixels.size(), 4096u * 4096u);
}

TEST(DecodePcx, SmallestFileDecodesToZeros) {
    // 898 bytes: one run byte whose value lies past the end.
    auto file = pcx({.xmin = 2, .ymin = 1, .xmax = 5, .ymax = 3}, {0xC5});
    auto image = decode_pcx(file);
    ASSERT_TRUE(image) << file.size();
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 3u);
    EXPECT_EQ(image->pixels, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(image->palette[3 * 200 + 1], 55);
}

// A header that claims more pixels than its data could fill is refused before anything is
// allocated for it: a run byte and its value fill at most 63 pixels, a plain byte one.
TEST(DecodePcx, ClaimedSizeMustBeFillableByItsData) {
    struct Case {
        const char* what;
        Header header;
        std::vector<uint8_t> data;
        bool decodes;
    } cases[] = {
        {"897 bytes claiming 4096 x 4096", {.xmax = 4095, .ymax = 4095, .bytes_per_line = 4096},
         {}, false},
        {"4096 x 4096, one run short", {.xmax = 4095, .ymax = 4095, .bytes_per_line = 4096},
         std::vector<uint8_t>(2 * 266305, 0xFF), false},
        {"897 bytes claiming 1 x 1", {.xmax = 0, .ymax = 0, .bytes_per_line = 2}, {}, false},
        {"one run of 63 for 63 x 1", {.xmax = 62, .ymax = 0, .bytes_per_line = 64}, {0xFF, 3},
         true},
        {"one run of 63 for 64 x 1", {.xmax = 63, .ymax = 0, .bytes_per_line = 64}, {0xFF, 3},
         false},
        {"a lone run byte for 21 x 3", {.xmax = 20, .ymax = 2, .bytes_per_line = 22}, {0xFF},
         true},
        {"three bytes for 126 pixels", {.xmax = 62, .ymax = 1, .bytes_per_line = 64},
         {0xFF, 1, 0xFF}, true},
        {"three bytes for 128 pixels", {.xmax = 63, .ymax = 1, .bytes_per_line = 64},
         {0xFF, 1, 0xFF}, false},
        {"plain, 6 bytes for 3 x 2", {.xmax = 2, .ymax = 1, .bytes_per_line = 3, .encoding = 0},
         {1, 2, 3, 4, 5, 6}, true},
        {"plain, 6 bytes for 4 x 2", {.xmax = 3, .ymax = 1, .bytes_per_line = 4, .encoding = 0},
         {1, 2, 3, 4, 5, 6}, false},
    };
    for (const Case& c : cases) {
        auto image = decode_pcx(pcx(c.header, c.data));
        EXPECT_EQ(image.has_value(), c.decodes) << c.what;
        if (image) {
            EXPECT_EQ(image->pixels.size(), size_t{image->width} * image->height) << c.what;
        }
    }
}

TEST(DecodePcx, RunsStopAtTheLineEnd) {
    Header h{.xmax = 11, .ymax = 1, .bytes_per_line = 12};
    // Line 0: two single pixels, then a run of 63 x 5 that only fills the remaining 10 bytes.
    // Line 1: starts with the byte after the run; a count of 0 writes nothing; 0xC1 0xC8 is one
    // pixel of value 200 (>= 192 needs the run form).
    std::vector<uint8_t> data = {1, 2, 0xFF, 5, 0xC0, 9, 3, 0xC1, 0xC8, 0xC2, 4};
    auto image = decode_pcx(pcx(h, data));
    ASSERT_TRUE(image);
    std::vector<uint8_t> want = {1, 2,   5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  //
                                 3, 200, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(image->pixels, want);
}

TEST(DecodePcx, PaddingDroppedAndPlainDataCopied) {
    struct Case {
        const char* what;
        uint8_t encoding;
        std::vector<uint8_t> data;
        std::vector<uint8_t> want;
    } cases[] = {
        {"encoded, 2 padding bytes", 1, {0xC3, 1, 8, 9, 0xC3, 2, 8, 9}, {1, 1, 1, 2, 2, 2}},
        {"plain, 2 padding bytes", 0, {1, 0xC3, 1, 8, 9, 2, 2, 2}, {1, 0xC3, 1, 2, 2, 2}},
        {"plain, short data", 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 6, 0, 0}},
    };
    for (const Case& c : cases) {
        Header h{.xmax = 2, .ymax = 1, .bytes_per_line = 5, .encoding = c.encoding};
        auto image = decode_pcx(pcx(h, c.data));
        ASSERT_TRUE(image) << c.what;
        EXPECT_EQ(image->pixels, c.want) << c.what;
    }
}

TEST(DecodePcx, FullScreenPictureDropsLinePadding) {
    Header h{.xmax = 639, .ymax = 479, .bytes_per_line = 642};
    std::vector<uint8_t> data;
    for (int y = 0; y < 480; ++y) {
        uint8_t v = static_cast<uint8_t>(y % 192);
        for (int i = 0; i < 10; ++i) data.insert(data.end(), {0xFF, v});  // 630 pixels
        data.insert(data.end(), {0xCA, v, 0xC2, 99});  // 10 more, then 2 bytes of padding
    }
    auto image = decode_pcx(pcx(h, data));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 640u);
    ASSERT_EQ(image->height, 480u);
    for (size_t y = 0; y < 480; ++y) {
        auto row = std::span(image->pixels).subspan(y * 640, 640);
        ASSERT_EQ(std::count(row.begin(), row.end(), y % 192), 640) << "row " << y;
    }
}

TEST(DecodePcx, MissingMarkerGivesBlackPaletteAndTrailerIsNeverPixels) {
    // Two single-pixel bytes: the data ends after the first line.
    Header h{.xmax = 1, .ymax = 1, .bytes_per_line = 2};
    for (uint8_t marker : {uint8_t{12}, uint8_t{0}}) {
        auto image = decode_pcx(pcx(h, {4, 5}, marker));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixels, (std::vector<uint8_t>{4, 5, 0, 0}));
        if (marker == 12) {
            EXPECT_EQ(image->palette[3], 1);
            EXPECT_EQ(image->palette[4], 254);
        } else {
            EXPECT_EQ(image->palette, (std::array<uint8_t, 768>{}));
        }
    }
}

// Runs a shell command; true when it exits with 0.
bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

TEST(DecodePcx, MatchesImageMagick) {
    Z8_NEED_PROGRAM("convert");  // ImageMagick
    test::TempDir dir;
    // A picture with more colours than a palette holds, an odd width (odd bytes per line) and
    // long runs, so ImageMagick quantises, pads and encodes runs.
    const int w = 53, h = 31;
    std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool flat = x < 20;
            ppm.push_back(static_cast<char>(flat ? 200 : x * 4));
            ppm.push_back(static_cast<char>(flat ? 30 : y * 8));
            ppm.push_back(static_cast<char>(flat ? 90 : (x * y) % 256));
        }
    }
    test::write_bytes(dir / "in.ppm", std::vector<uint8_t>(ppm.begin(), ppm.end()));
    std::string in = (dir / "in.ppm").string(), out = (dir / "out.pcx").string();
    std::string rgb = (dir / "out.rgb").string();
    ASSERT_TRUE(run("convert '" + in + "' -colors 256 -type palette 'pcx:" + out + "'"));
    ASSERT_TRUE(run("convert '" + out + "' -depth 8 'rgb:" + rgb + "'"));

    auto image = decode_pcx(test::read_bytes(dir / "out.pcx"));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, static_cast<uint32_t>(w));
    ASSERT_EQ(image->height, static_cast<uint32_t>(h));
    auto expected = test::read_bytes(dir / "out.rgb");
    ASSERT_EQ(expected.size(), size_t{3} * w * h);
    size_t wrong = 0;
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        const uint8_t* colour = &image->palette[3 * image->pixels[i]];
        if (!std::equal(colour, colour + 3, &expected[3 * i])) ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace z8
