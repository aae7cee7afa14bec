// The demo disc's writers against our readers, and the ISO writer against xorriso.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "demo/archive_writer.h"
#include "demo/iso_writer.h"
#include "demo/pcx_writer.h"
#include "demo/pictures.h"
#include "res/archive.h"
#include "res/discimage.h"
#include "res/pcx.h"
#include "support/peer_tool.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

using namespace demo;

// Passes data through the demo disc's writers and reads the results back, expecting the same
// names, sizes and bytes. Archives, sprites and pictures go through the project's own parsers in
// memory, while ISO images are written to a temporary directory and unpacked there, once by
// unpack_disc_image and once by xorriso. The contents come mainly from a generator with fixed
// seeds, so a failing run can be repeated exactly. Both ISO tests build their image from the same
// sample_files list.
std::vector<uint8_t> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

TEST(DemoWriters, FileArchiveRoundTrip) {
    // Sizes come from the next offset, so an empty file can only be the last one.
    std::vector<NamedFile> files = {{"hoofd.pcx", random_bytes(1000, 1)},
                                    {"FIFTEEN_CHARS.X", random_bytes(17, 2)},
                                    {"middle.bin", random_bytes(3, 3)},
                                    {"EMPTY.WAV", {}}};
    ArchivePair pair = write_file_archive(files);
    auto archive = parse_rcs_archive(pair.index, pair.data);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries.size(), files.size());
    for (const auto& f : files) {
        auto view = archive->get(f.name);
        ASSERT_TRUE(view) << f.name;
        EXPECT_EQ(std::vector<uint8_t>(view->begin(), view->end()), f.data) << f.name;
    }
    // The file was stored as hoofd.pcx, so this lookup succeeds only if names are matched without
    // regard to case.
    EXPECT_TRUE(archive->get("HOOFD.PCX"));
    // Fifteen characters, as in FIFTEEN_CHARS.X above, are the longest name accepted; the writer
    // must throw at sixteen rather than cut the name.
    EXPECT_THROW(write_file_archive({{"SIXTEEN_CHARS.XY", {1}}}), std::runtime_error);
    // An empty A in front of B would start at the same offset as B, which is the order the writer
    // has to refuse.
    EXPECT_THROW(write_file_archive({{"A", {}}, {"B", {1}}}), std::runtime_error);
}

TEST(DemoWriters, SpriteArchiveRoundTrip) {
    // The empty sprite in the middle must keep its own entry, or the one after it would move to
    // another index. The last sprite's reference point (7, 9) lies outside its single pixel and
    // must survive unchanged.
    std::vector<DemoSprite> sprites = {{3, 2, 1, 1, {1, 2, 3, 4, 5, 255}}, {0, 0, 0, 0, {}},
                                       {1, 1, 7, 9, {42}}};
    ArchivePair pair = write_sprite_archive(sprites);
    auto archive = parse_sprite_archive(pair.index, pair.data);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->size(), sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite* s = archive->at(i);
        EXPECT_EQ(s->width, sprites[i].width);
        EXPECT_EQ(s->height, sprites[i].height);
        EXPECT_EQ(s->x, sprites[i].x);
        EXPECT_EQ(s->y, sprites[i].y);
        EXPECT_EQ(s->pixels, sprites[i].pixels);
    }
}

TEST(DemoWriters, PcxRoundTrip) {
    struct Case {
        uint16_t w, h;
        unsigned seed;
        bool runs;
    };
    const Case cases[] = {{640, 480, 1, true}, {33, 7, 2, false}, {1, 300, 3, true}, {127, 64, 4, false}};
    for (const auto& c : cases) {
        Picture p;
        p.width = c.w, p.height = c.h;
        p.pixels = random_bytes(size_t{c.w} * c.h, c.seed);
        // Each value fills 100 pixels: 0 to 99 hold 192, 100 to 199 hold 193, and after 6400
        // pixels the values start again. At width 640, the run from 600 to 699 crosses the line
        // end. PCX reads bytes from 192 up as run counts, which hold at most 63, so 100 equal
        // pixels need more than one run.
        if (c.runs)  // long runs, also of values that need a run byte, cross the line ends
            for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<uint8_t>(192 + (i / 100) % 64);
        auto pal = random_bytes(768, c.seed + 100);
        std::copy(pal.begin(), pal.end(), p.palette.begin());
        auto image = decode_pcx(write_pcx(p));
        ASSERT_TRUE(image) << c.w << "x" << c.h;
        EXPECT_EQ(image->width, c.w);
        EXPECT_EQ(image->height, c.h);
        // Both sides must hold exactly w * h bytes, so no line padding may remain for the odd
        // widths 33, 1 and 127.
        EXPECT_EQ(image->pixels, p.pixels);
        EXPECT_TRUE(std::equal(p.palette.begin(), p.palette.end(), image->palette.begin()));
    }
}

// The sizes sit around the 2048-byte ISO sector: 2049 spills one byte into a second sector, 4096
// fills exactly two, and EMPTY has no data at all. Two names contain lower-case letters to
// exercise the handling of case.
std::vector<NamedFile> sample_files() {
    return {{"J8MENU.DAT", random_bytes(10, 5)},
            {"J8MRCS.IND", random_bytes(2049, 6)},
            {"j8intro.smk", random_bytes(70000, 7)},
            {"EMPTY", {}},
            {"Opties.pcx", random_bytes(4096, 8)}};
}

TEST(DemoWriters, IsoImageUnpacksToTheSameFiles) {
    test::TempDir tmp;
    auto files = sample_files();
    test::write_bytes(tmp / "demo.iso", build_iso_image(files, "DEMO"));
    // The result holds a message on failure and is empty on success.
    auto error = unpack_disc_image(tmp / "demo.iso", tmp / "cache");
    ASSERT_FALSE(error) << *error;
    for (const auto& f : files) {
        std::string upper;
        // The cast to unsigned char is needed because std::toupper is undefined for negative
        // values other than EOF.
        for (char c : f.name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto data = read_file(tmp / "cache", upper);
        ASSERT_TRUE(data) << f.name;
        EXPECT_EQ(*data, f.data) << f.name;
        EXPECT_TRUE(std::filesystem::exists(tmp / "cache" / upper)) << "names are stored in upper case";
    }
}

TEST(DemoWriters, XorrisoReadsOurIsoImage) {
    Z8_NEED_PROGRAM("xorriso");
    test::TempDir tmp;
    auto files = sample_files();
    test::write_bytes(tmp / "demo.iso", build_iso_image(files, "DEMO"));
    // The -osirrox on option permits extraction to disk, which xorriso otherwise refuses. Its
    // output is discarded, so the exit status is the only sign of trouble.
    std::string cmd = "xorriso -abort_on FAILURE -indev '" + (tmp / "demo.iso").string() +
                      "' -osirrox on -extract / '" + (tmp / "out").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const auto& f : files) {
        auto data = read_file(tmp / "out", f.name);
        ASSERT_TRUE(data) << f.name;
        EXPECT_EQ(*data, f.data) << f.name;
    }
}

TEST(DemoWriters, MenuPicturesAndSpritesDecode) {
    DemoDisc disc;
    add_menu_pictures(disc);
    ASSERT_FALSE(disc.menu_files.empty());
    for (const auto& f : disc.menu_files) {
        auto image = decode_pcx(f.data);
        ASSERT_TRUE(image) << f.name;
        EXPECT_EQ(image->width, 640u) << f.name;
        EXPECT_EQ(image->height, 480u) << f.name;
    }
    ArchivePair pair = write_sprite_archive(disc.menu_sprites);
    auto sprites = parse_sprite_archive(pair.index, pair.data);
    ASSERT_TRUE(sprites);
    // Every sprite number the menus' animations use (up to 332) has a picture.
    ASSERT_GE(sprites->size(), 332u);
    // Sprite numbers start at 1 and indices at 0, hence the i + 1 in the message and the 157 - 1
    // below.
    for (size_t i = 0; i < sprites->size(); ++i) EXPECT_FALSE(sprites->at(i)->pixels.empty()) << i + 1;
    // A button's reference point is its centre, as forms draw buttons centred on their area.
    const Sprite* start = sprites->at(157 - 1);
    EXPECT_EQ(start->x, start->width / 2);
    EXPECT_EQ(start->y, start->height / 2);
}

}  // namespace
}  // namespace z8
