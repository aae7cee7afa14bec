// The synthetic game disc: every file the program reads, built in memory, then written as a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace z8::demo {

struct NamedFile {
    std::string name;
    std::vector<uint8_t> data;
};

// A picture of the sprite archives: size, reference point and one palette index per pixel.
struct DemoSprite {
    uint16_t width = 0, height = 0, x = 0, y = 0;
    std::vector<uint8_t> pixels;
};

struct DemoDisc {
    std::vector<NamedFile> root;           // loose files of the CD's root (movies, J8MENU.DAT, ...)
    std::vector<NamedFile> menu_files;     // J8MRCS: the menus' pictures and sounds
    std::vector<DemoSprite> menu_sprites;  // J8MRC, numbered from 1 by the screen
    std::vector<NamedFile> race_files;     // RCS: the race's models, textures, pictures and sounds
    std::vector<DemoSprite> race_sprites;  // GAMESPR: the dashboard's sprites

    void add_root(std::string name, std::vector<uint8_t> data) {
        root.push_back({std::move(name), std::move(data)});
    }
    void add_menu_file(std::string name, std::vector<uint8_t> data) {
        menu_files.push_back({std::move(name), std::move(data)});
    }
    void add_race_file(std::string name, std::vector<uint8_t> data) {
        race_files.push_back({std::move(name), std::move(data)});
    }
};

// Each part of the disc is added by its own writer module.
void add_menu_pictures(DemoDisc& disc);  // backgrounds and sprites of the menus
// Replaces the controls, options and score screens' backgrounds and sprites (after the above).
void add_screen_pictures(DemoDisc& disc);
void add_sounds(DemoDisc& disc);         // WAV samples of menus and race
void add_movies(DemoDisc& disc);         // j8intro.smk, j8win.smk, j8exit.smk

// Builds the whole disc and writes it into `folder` (created when missing).
void write_demo_folder(const std::filesystem::path& folder);

}  // namespace z8::demo
