// Resource archives, name matching and file lookup.
#include "res/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace z8 {
namespace {

using test::TempDir;
using test::write_bytes;

std::vector<uint8_t> bytes_of(std::string_view s) {
    return {s.begin(), s.end()};
}

struct IndexEntry {
    std::string name;  // up to 15 bytes; exactly 15 leaves no zero byte
    uint32_t offset;
};

std::vector<uint8_t> rcs_index(const std::vector<IndexEntry>& entries) {
    std::vector<uint8_t> index(2 + 24 * entries.size(), 0);
    put_u16(index.data(), static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = index.data() + 2 + 24 * i;
        std::copy(entries[i].name.begin(), entries[i].name.end(), e);
        // Bytes 15 to 19 are not part of the name: fill them so a reader that runs on shows it.
        std::fill(e + entries[i].name.size(), e + 20, entries[i].name.size() == 15 ? 'X' : 0);
        put_u32(e + 20, entries[i].offset);
    }
    return index;
}

std::string text(std::optional<std::span<const uint8_t>> view) {
    return view ? std::string(view->begin(), view->end()) : std::string("<none>");
}

TEST(NamesEqual, FoldsAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"SURSCRN.PCX", "surscrn.pcx", true},
        {"J8mRcS.Ind", "j8MRCS.IND", true},
        {"A.B", "A.BC", false},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", false},  // ÉTÉ / été: only ASCII folds
        {"[", "{", false},                                  // 0x5B vs 0x7B are not letters
        {"@", "`", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(names_equal(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(DecodeUtf8Lossy, ReplacesInvalidBytes) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC3", "\xEF\xBF\xBD"},  // cut sequence at the end
        {"\xE2\x82"
         "x",
         "\xEF\xBF\xBD"
         "x"},                                     // cut sequence before an ASCII byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong form
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
    };
    for (const Case& c : cases) {
        auto in = bytes_of(c.in);
        EXPECT_EQ(decode_utf8_lossy(in), c.out) << c.in;
    }
}

TEST(RcsArchive, SizesRunToTheNextGreaterOffsetOrTheEnd) {
    // Data "AAABBBBCC"; two entries share offset 3, the last runs to the end of the data.
    auto index = rcs_index({{"first.pcx", 0},
                            {"twin1.wav", 3},
                            {"twin2.wav", 3},
                            {"last.d3d", 7},
                            {"beyond.pcx", 50},
                            {"atend.pcx", 9}});
    auto archive = parse_rcs_archive(index, bytes_of("AAABBBBCC"));
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries.size(), 6u);
    const uint64_t sizes[] = {3, 4, 4, 2, 0, 0};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(archive->entries[i].size, sizes[i]) << i;

    EXPECT_EQ(text(archive->get("FIRST.PCX")), "AAA");
    EXPECT_EQ(text(archive->get("twin2.WAV")), "BBBB");
    EXPECT_EQ(text(archive->get("last.d3d")), "CC");
    EXPECT_EQ(text(archive->get("beyond.pcx")), "<none>");  // outside the data
    EXPECT_EQ(text(archive->get("atend.pcx")), "");         // empty, at the very end
    EXPECT_EQ(text(archive->get("first.pc")), "<none>");
}

TEST(RcsArchive, NameOfFifteenBytesEndsAtTheFieldAndFirstMatchWins) {
    auto index = rcs_index({{"ABCDEFGHIJK.PCX", 0}, {"dup", 1}, {"DUP", 2}});
    std::vector<uint8_t> extra = {0xAA, 0xBB};  // bytes after the last entry are ignored
    index.insert(index.end(), extra.begin(), extra.end());
    auto archive = parse_rcs_archive(index, bytes_of("xyz"));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entries[0].name, "ABCDEFGHIJK.PCX");
    EXPECT_EQ(text(archive->get("abcdefghijk.pcx")), "x");
    EXPECT_EQ(text(archive->get("Dup")), "y");
}

TEST(RcsArchive, NonUtf8NameBytesAreReplaced) {
    auto index = rcs_index({{"a\xFF.pcx", 0}});
    auto archive = parse_rcs_archive(index, bytes_of("q"));
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entries[0].name, "a\xEF\xBF\xBD.pcx");
}

TEST(RcsArchive, ShortIndexFailsAndEmptyIndexHasNoEntries) {
    EXPECT_FALSE(parse_rcs_archive(std::vector<uint8_t>{}, {}));
    EXPECT_FALSE(parse_rcs_archive(std::vector<uint8_t>{1}, {}));
    auto index = rcs_index({{"a", 0}, {"b", 1}});
    index.pop_back();
    EXPECT_FALSE(parse_rcs_archive(index, bytes_of("ab")));

    auto empty = parse_rcs_archive(std::vector<uint8_t>{0, 0}, bytes_of("data"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries.empty());
    EXPECT_FALSE(empty->get("a"));
}

std::vector<uint8_t> sprite_record(uint16_t w, uint16_t h, uint16_t x, uint16_t y, uint8_t fill) {
    std::vector<uint8_t> r(8 + size_t{w} * h, fill);
    put_u16(r.data(), w);
    put_u16(r.data() + 2, h);
    put_u16(r.data() + 4, x);
    put_u16(r.data() + 6, y);
    return r;
}

std::vector<uint8_t> sprite_index(const std::vector<uint32_t>& positions) {
    std::vector<uint8_t> index(2 + 4 * positions.size());
    put_u16(index.data(), static_cast<uint16_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) put_u32(index.data() + 2 + 4 * i, positions[i]);
    return index;
}

TEST(SpriteArchive, DamagedSpritesStayEmptyAndKeepTheNumbering) {
    auto a = sprite_record(3, 2, 1, 5, 7);    // at 0, 14 bytes
    auto b = sprite_record(2, 2, 0, 0, 9);    // at 14, 12 bytes
    auto c = sprite_record(100, 1, 2, 3, 1);  // pixels run past the end
    std::vector<uint8_t> data = a;
    data.insert(data.end(), b.begin(), b.end());
    data.insert(data.end(), c.begin(), c.begin() + 20);
    auto index = sprite_index({0, 26, 14, 9999, static_cast<uint32_t>(data.size() - 7), 0});
    auto archive = parse_sprite_archive(index, data);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->size(), 6u);

    struct Expect {
        uint32_t w, h, x, y;
        size_t pixels;
    } expect[] = {{3, 2, 1, 5, 6}, {0, 0, 0, 0, 0}, {2, 2, 0, 0, 4},
                  {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {3, 2, 1, 5, 6}};
    for (size_t i = 0; i < 6; ++i) {
        const Sprite* s = archive->at(i);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->width, expect[i].w) << i;
        EXPECT_EQ(s->height, expect[i].h) << i;
        EXPECT_EQ(s->x, expect[i].x) << i;
        EXPECT_EQ(s->y, expect[i].y) << i;
        EXPECT_EQ(s->pixels.size(), expect[i].pixels) << i;
    }
    EXPECT_EQ(archive->at(2)->pixels, std::vector<uint8_t>(4, 9));
    EXPECT_EQ(archive->at(6), nullptr);
}

// Index entries may point at one sprite, or into another sprite's pixels; each must not get its
// own copy, or a small file could take gigabytes. All pixels stay inside one copy of the data.
TEST(SpriteArchive, EntriesPointingAtOneSpriteShareItsPixels) {
    // A 256 x 256 sprite whose pixels alternate 16, 0: read from an even offset inside them they
    // are the header of a 16 x 16 sprite, from an odd one a 4096 x 4096 sprite that does not fit.
    std::vector<uint8_t> data = sprite_record(256, 256, 0, 0, 0);
    for (size_t i = 8; i < data.size(); i += 2) data[i] = 16;
    std::vector<uint32_t> positions;
    for (uint32_t i = 0; i < 4096; ++i) positions.push_back(i % 2 ? 0 : 8 + i);
    auto archive = parse_sprite_archive(sprite_index(positions), data);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->size(), positions.size());

    const uint8_t* base = archive->at(1)->pixels.data() - 8;
    size_t whole = 0, small = 0;
    for (size_t i = 0; i < archive->size(); ++i) {
        const Sprite& s = *archive->at(i);
        ASSERT_EQ(s.pixels.size(), size_t{s.width} * s.height) << i;
        if (s.pixels.empty()) continue;
        EXPECT_GE(s.pixels.data(), base) << i;
        EXPECT_LE(s.pixels.data() + s.pixels.size(), base + data.size()) << i;
        whole += s.width == 256;
        small += s.width == 16;
    }
    EXPECT_EQ(whole, 2048u);
    EXPECT_GT(small, 2000u);  // those near the end of the pixels run past it and stay empty
    std::vector<uint8_t> small_pixels(256, 0);
    for (size_t i = 0; i < small_pixels.size(); i += 2) small_pixels[i] = 16;
    EXPECT_EQ(archive->at(2)->pixels, small_pixels);
    // A sprite taken out of the archive keeps its pixels alive on its own.
    Sprite kept = *archive->at(1);
    archive.reset();
    EXPECT_EQ(kept.pixels[0], 16);
    EXPECT_EQ(kept.pixels[65535], 0);
}

TEST(SpriteArchive, ShortIndexFails) {
    EXPECT_FALSE(parse_sprite_archive(std::vector<uint8_t>{5}, {}));
    auto index = sprite_index({0, 0});
    index.pop_back();
    EXPECT_FALSE(parse_sprite_archive(index, sprite_record(1, 1, 0, 0, 1)));
    auto empty = parse_sprite_archive(std::vector<uint8_t>{0, 0}, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
}

TEST(FindFile, ExactPathThenAnyLetterCase) {
    TempDir dir;
    write_bytes(dir / "J8MRCS.IND", bytes_of("upper"));
    write_bytes(dir / "movie.smk", bytes_of("lower"));
    std::filesystem::create_directories(dir / "sub");
    write_bytes(dir / "sub" / "INNER.DAT", bytes_of("inner"));

    EXPECT_EQ(find_file(dir.path(), "J8MRCS.IND"), dir / "J8MRCS.IND");
    EXPECT_EQ(find_file(dir.path(), "j8mrcs.ind"), dir / "J8MRCS.IND");
    EXPECT_EQ(find_file(dir.path(), "MOVIE.SMK"), dir / "movie.smk");
    EXPECT_FALSE(find_file(dir.path(), "J8MRCS.IN"));
    EXPECT_FALSE(find_file(dir / "missing", "J8MRCS.IND"));
    EXPECT_EQ(read_file(dir.path(), "J8mrcs.Ind"), bytes_of("upper"));
    EXPECT_FALSE(read_file(dir.path(), "nothing"));
    EXPECT_FALSE(read_file(dir.path(), "sub"));  // a folder is not a readable file

    // Only plain names: nothing that climbs out of or into another folder.
    for (const char* name : {"sub/INNER.DAT", "sub\\INNER.DAT", "../J8MRCS.IND", ".", "..", ""}) {
        EXPECT_FALSE(find_file(dir.path(), name)) << name;
    }
    EXPECT_FALSE(find_file(dir / "sub", std::string("..") + "/J8MRCS.IND"));
    EXPECT_FALSE(find_file(dir.path(), std::string_view("J8MRCS.IND\0x", 12)));
}

TEST(OpenArchive, ReadsBothFilesWithAnyLetterCase) {
    TempDir dir;
    write_bytes(dir / "j8mrcs.ind", rcs_index({{"SURSCRN.PCX", 0}, {"b.wav", 4}}));
    write_bytes(dir / "J8mrcs.img", bytes_of("PCX!WAVE"));
    auto files = open_rcs_archive(dir.path(), "J8MRCS");
    ASSERT_TRUE(files);
    EXPECT_EQ(text(files->get("surscrn.pcx")), "PCX!");
    EXPECT_EQ(text(files->get("B.WAV")), "WAVE");

    auto sprites_index = sprite_index({0});
    write_bytes(dir / "GAMESPR.IND", sprites_index);
    write_bytes(dir / "gamespr.img", sprite_record(2, 1, 1, 0, 3));
    auto sprites = open_sprite_archive(dir.path(), "GAMESPR");
    ASSERT_TRUE(sprites);
    ASSERT_EQ(sprites->size(), 1u);
    EXPECT_EQ(sprites->at(0)->pixels, (std::vector<uint8_t>{3, 3}));

    // Each half missing, and a damaged index, fail the whole archive.
    write_bytes(dir / "ONLYIND.IND", rcs_index({}));
    write_bytes(dir / "ONLYIMG.IMG", bytes_of("x"));
    write_bytes(dir / "SHORT.IND", bytes_of("\x05"));
    write_bytes(dir / "SHORT.IMG", bytes_of("x"));
    for (const char* base : {"ONLYIND", "ONLYIMG", "SHORT", "NONE"}) {
        EXPECT_FALSE(open_rcs_archive(dir.path(), base)) << base;
        EXPECT_FALSE(open_sprite_archive(dir.path(), base)) << base;
    }
}

}  // namespace
}  // namespace z8
