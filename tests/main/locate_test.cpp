// Where the game data is looked for, and in which order.
#include <gtest/gtest.h>

#include "demo/iso_writer.h"
#include "main/locate.h"
#include "support/temp_dir.h"

namespace z8 {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

struct Fixture {
    TempDir tmp;
    SearchPlaces where;
    Fixture() {
        where.cache_dir = tmp / "cache/disc";
        where.places = {tmp / "exe", tmp / "cwd"};
        where.drive_roots = {tmp / "d", tmp / "e"};
        for (const auto& p : where.places) fs::create_directories(p);
    }
    fs::path found(std::optional<fs::path> data_path = std::nullopt) const {
        Located l = find_game_data(data_path, where);
        return l.data_dir.value_or("<none: " + l.error + ">");
    }
};

// An ISO image of a tiny game folder, built by the demo disc's writer.
std::vector<uint8_t> tiny_image() {
    std::vector<demo::NamedFile> files = {{"J8MRCS.IND", {1, 2, 3}}, {"J8MENU.DAT", {'x'}}};
    return demo::build_iso_image(files, "TEST");
}

TEST(GameDataSearch, NothingFoundGivesTheMessage) {
    Fixture f;
    Located l = find_game_data(std::nullopt, f.where);
    EXPECT_FALSE(l.data_dir);
    EXPECT_EQ(l.error, kDataNotFoundText);
    EXPECT_EQ(l.error.rfind("Can't find the Z8 Avire game files.\n\nPut z8avire next to", 0), 0u);
}

TEST(GameDataSearch, PrecedenceRules) {
    {   // a subfolder with the data, name in lower case, on a case-sensitive file system
        Fixture f;
        write_file(f.tmp / "exe/Game/j8mrcs.ind", "");
        EXPECT_EQ(f.found(), f.tmp / "exe/Game");
    }
    {   // a subfolder beats an image in the same place
        Fixture f;
        write_file(f.tmp / "cwd/game.ISO", "");
        write_file(f.tmp / "cwd/zz/J8MRCS.IND", "");
        EXPECT_EQ(f.found(), f.tmp / "cwd/zz");
    }
    {   // the place itself beats its subfolders
        Fixture f;
        write_file(f.tmp / "exe/J8MRCS.IND", "");
        write_file(f.tmp / "exe/a/J8MRCS.IND", "");
        EXPECT_EQ(f.found(), f.tmp / "exe");
    }
    {   // the program's folder beats the current folder, even an image beats a later folder
        Fixture f;
        write_file(f.tmp / "cwd/J8MRCS.IND", "");
        test::write_bytes(f.tmp / "exe/x.img", tiny_image());
        EXPECT_EQ(f.found(), f.where.cache_dir);
    }
    {   // a file that only looks like an image is passed over with a line, and the search goes on
        Fixture f;
        write_file(f.tmp / "cwd/J8MRCS.IND", "");
        write_file(f.tmp / "exe/x.img", "");
        Located l = find_game_data(std::nullopt, f.where);
        EXPECT_EQ(l.data_dir, f.tmp / "cwd");
        ASSERT_EQ(l.skipped.size(), 1u);
        EXPECT_EQ(l.skipped[0],
                  (f.tmp / "exe/x.img").string() + ": not an ISO 9660 CD image, skipped");
    }
    {   // the drives come last, in order, and only their root counts
        Fixture f;
        write_file(f.tmp / "d/sub/J8MRCS.IND", "");
        write_file(f.tmp / "e/J8MRCS.IND", "");
        EXPECT_EQ(f.found(), f.tmp / "e");
    }
    {   // a given path is taken untested
        Fixture f;
        write_file(f.tmp / "exe/J8MRCS.IND", "");
        EXPECT_EQ(f.found(f.tmp / "nowhere"), f.tmp / "nowhere");
    }
}

TEST(GameDataSearch, ImagesByExtension) {
    struct Case {
        const char* name;
        bool image;
    };
    const Case cases[] = {{"a.bin", true}, {"b.ISO", true}, {"c.Img", true}, {".iso", false},
                          {"iso", false},  {"d.iso.txt", false}, {"e.cue", false}, {"..bin", true}};
    for (const auto& c : cases) EXPECT_EQ(has_image_extension(c.name), c.image) << c.name;
}

TEST(GameDataSearch, ImagesInPathOrderAndUnpackedIntoTheCache) {
    Fixture f;
    test::write_bytes(f.tmp / "exe/a.bin", tiny_image());
    write_file(f.tmp / "exe/b.iso", "not an image");
    write_file(f.tmp / "exe/.iso", "");
    EXPECT_EQ(f.found(), f.where.cache_dir);  // a.bin comes first in path order
    EXPECT_TRUE(fs::exists(f.where.cache_dir / "J8MRCS.IND"));
    // The second start finds the cache and never looks at the images again.
    fs::remove(f.tmp / "exe/a.bin");
    EXPECT_EQ(f.found(), f.where.cache_dir);
}

TEST(GameDataSearch, CacheBeatsEverythingButAGivenPath) {
    Fixture f;
    write_file(f.where.cache_dir / "J8MRCS.IND", "");
    write_file(f.tmp / "exe/J8MRCS.IND", "");
    EXPECT_EQ(f.found(), f.where.cache_dir);
    EXPECT_EQ(f.found(f.tmp / "exe"), f.tmp / "exe");
}

TEST(GameDataSearch, GivenImageWithUpperCaseExtensionIsUnpacked) {
    Fixture f;
    test::write_bytes(f.tmp / "disc.IMG", tiny_image());
    EXPECT_EQ(f.found(f.tmp / "disc.IMG"), f.where.cache_dir);
    EXPECT_EQ(test::read_text(f.where.cache_dir / "J8MENU.DAT"), "x");
}

TEST(GameDataSearch, ANamedImageReplacesTheCacheOfAnotherImage) {
    Fixture f;
    test::write_bytes(f.tmp / "a.iso",
                      demo::build_iso_image(
                          {{"J8MRCS.IND", {1}}, {"J8MENU.DAT", {'a'}}, {"A.TXT", {}}}, "A"));
    test::write_bytes(f.tmp / "b.iso",
                      demo::build_iso_image({{"J8MRCS.IND", {2}}, {"J8MENU.DAT", {'b'}}}, "B"));
    EXPECT_EQ(f.found(f.tmp / "a.iso"), f.where.cache_dir);
    EXPECT_EQ(f.found(f.tmp / "b.iso"), f.where.cache_dir);
    EXPECT_EQ(test::read_text(f.where.cache_dir / "J8MENU.DAT"), "b");
    EXPECT_FALSE(fs::exists(f.where.cache_dir / "A.TXT"));
    // Found by searching, an image does not replace the cache.
    fs::rename(f.tmp / "a.iso", f.tmp / "exe/a.iso");
    EXPECT_EQ(f.found(), f.where.cache_dir);
    EXPECT_EQ(test::read_text(f.where.cache_dir / "J8MENU.DAT"), "b");
}

// A game playing from the cache holds it: another start with another image neither replaces
// it under the game nor waits for it, it says why; one with the same image shares the cache.
TEST(GameDataSearch, TheCacheOfARunningGameIsNotReplaced) {
    Fixture f;
    test::write_bytes(f.tmp / "a.iso",
                      demo::build_iso_image({{"J8MRCS.IND", {1}}, {"J8MENU.DAT", {'a'}}}, "A"));
    test::write_bytes(f.tmp / "b.iso",
                      demo::build_iso_image({{"J8MRCS.IND", {2}}, {"J8MENU.DAT", {'b'}}}, "B"));
    {
        Located running = find_game_data(f.tmp / "a.iso", f.where);
        ASSERT_EQ(running.data_dir, f.where.cache_dir);
        ASSERT_TRUE(running.cache_lock);
        Located same = find_game_data(f.tmp / "a.iso", f.where);
        EXPECT_EQ(same.data_dir, f.where.cache_dir);
        Located other = find_game_data(f.tmp / "b.iso", f.where);
        EXPECT_FALSE(other.data_dir);
        EXPECT_NE(other.error.find("Another Z8 Avire is playing from"), std::string::npos)
            << other.error;
        EXPECT_EQ(test::read_text(f.where.cache_dir / "J8MENU.DAT"), "a");
    }
    // Both games closed: the named image replaces the cache as before.
    EXPECT_EQ(f.found(f.tmp / "b.iso"), f.where.cache_dir);
    EXPECT_EQ(test::read_text(f.where.cache_dir / "J8MENU.DAT"), "b");
}

// Another disc's image: a sound ISO 9660 image whose root lacks the game's archive.
std::vector<uint8_t> foreign_image() {
    return demo::build_iso_image({{"README.TXT", {'h', 'i'}}, {"J8MENU.DAT", {'x'}}}, "OTHER");
}

TEST(GameDataSearch, AStrangersImageIsNeverUnpacked) {
    {  // found by searching: skipped with one line, and a later place's game is found
        Fixture f;
        test::write_bytes(f.tmp / "exe/other.iso", foreign_image());
        test::write_bytes(f.tmp / "cwd/game.iso", tiny_image());
        Located l = find_game_data(std::nullopt, f.where);
        EXPECT_EQ(l.data_dir, f.where.cache_dir);
        EXPECT_EQ(l.skipped, std::vector<std::string>{(f.tmp / "exe/other.iso").string() +
                                                      ": not the game's CD, skipped"});
        EXPECT_TRUE(fs::exists(f.where.cache_dir / "J8MRCS.IND"));
    }
    {  // found alone: nothing is found, nothing is written, and the next start says the same
        Fixture f;
        test::write_bytes(f.tmp / "cwd/other.iso", foreign_image());
        for (int start = 0; start < 2; ++start) {
            Located l = find_game_data(std::nullopt, f.where);
            EXPECT_FALSE(l.data_dir);
            EXPECT_EQ(l.error, kDataNotFoundText);
            EXPECT_EQ(l.skipped.size(), 1u);
            EXPECT_FALSE(fs::exists(f.where.cache_dir));
        }
    }
    {  // named: refused, in any letter case of the archive's name the game's image is taken
        Fixture f;
        test::write_bytes(f.tmp / "other.iso", foreign_image());
        Located l = find_game_data(f.tmp / "other.iso", f.where);
        EXPECT_FALSE(l.data_dir);
        EXPECT_EQ(l.error, (f.tmp / "other.iso").string() + ": not the game's CD");
        EXPECT_FALSE(fs::exists(f.where.cache_dir));
        test::write_bytes(f.tmp / "lower.iso",
                          demo::build_iso_image({{"j8mrcs.ind", {1}}, {"J8MENU.DAT", {'x'}}}, "L"));
        EXPECT_EQ(f.found(f.tmp / "lower.iso"), f.where.cache_dir);
    }
    {  // a named image that is missing says why
        Fixture f;
        Located l = find_game_data(f.tmp / "gone.iso", f.where);
        EXPECT_FALSE(l.data_dir);
        EXPECT_EQ(l.error.rfind((f.tmp / "gone.iso").string() + ": ", 0), 0u) << l.error;
    }
}

TEST(GameDataSearch, PlacesOfAnInstalledGame) {
    TempDir tmp;
    for (const char* d : {"home", "exe", "work"}) fs::create_directories(tmp / d);
    const fs::path data = tmp / "home/.local/share/Brenmor/Z8 Avire";
    struct Case {
        const char* what;
        std::optional<fs::path> cwd;
        std::optional<std::string> xdg;
        std::vector<fs::path> places;
    };
    const Case cases[] = {
        {"current folder kept",
         tmp / "work",
         "/opt/share",
         {tmp / "exe", tmp / "work", data, "/opt/share/z8avire", "/opt/share/games/z8avire"}},
        {"home skipped",
         tmp / "home",
         "/opt/share",
         {tmp / "exe", data, "/opt/share/z8avire", "/opt/share/games/z8avire"}},
        {"home skipped, named another way",
         tmp / "work/../home",
         "/a",
         {tmp / "exe", data, "/a/z8avire", "/a/games/z8avire"}},
        {"root skipped",
         fs::path("/"),
         "/a",
         {tmp / "exe", data, "/a/z8avire", "/a/games/z8avire"}},
        {"XDG default",
         std::nullopt,
         std::nullopt,
         {tmp / "exe", data, "/usr/local/share/z8avire", "/usr/local/share/games/z8avire",
          "/usr/share/z8avire", "/usr/share/games/z8avire"}},
        {"empty and relative entries ignored",
         std::nullopt,
         "rel::/b",
         {tmp / "exe", data, "/b/z8avire", "/b/games/z8avire"}},
    };
    for (const auto& c : cases) {
        SearchEnvironment env;
        env.exe_dir = tmp / "exe";
        env.cwd = c.cwd;
        env.home = tmp / "home";
        env.user_data_dir = data;
        env.xdg_data_dirs = c.xdg;
        EXPECT_EQ(search_places_for(env), c.places) << c.what;
    }
}

TEST(GameDataSearch, FoundInTheUserDataFolderAndTheSystemDataFolders) {
    TempDir tmp;
    const fs::path data = tmp / "home/.local/share/Brenmor/Z8 Avire";
    test::write_bytes(data / "My Game.iso", tiny_image());
    write_file(tmp / "share/games/z8avire/J8MRCS.IND", "");
    SearchEnvironment env;
    env.cwd = fs::path("/");
    env.home = tmp / "home";
    env.xdg_data_dirs = (tmp / "share").string();
    SearchPlaces where;
    where.cache_dir = data / "disc";
    {  // started from the root folder: the image in the user data folder
        env.user_data_dir = data;
        where.places = search_places_for(env);
        EXPECT_EQ(find_game_data(std::nullopt, where).data_dir, where.cache_dir);
    }
    {  // a distribution's copy in the system's data folders
        fs::remove_all(where.cache_dir);
        env.user_data_dir = std::nullopt;
        where.places = search_places_for(env);
        EXPECT_EQ(find_game_data(std::nullopt, where).data_dir, tmp / "share/games/z8avire");
    }
}

TEST(GameDataSearch, AFolderNamedLikeAnImageIsAFolder) {
    Fixture f;
    write_file(f.tmp / "cwd/copy.iso/J8MRCS.IND", "");
    EXPECT_EQ(f.found(), f.tmp / "cwd/copy.iso");
}

}  // namespace
}  // namespace z8
