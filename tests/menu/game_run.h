// Runs the real game under xvfb-run on the demo disc with a test script, and builds the pictures
// that its screenshots must show from the disc's own backgrounds and sprites and the same font.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "gfx/png_decode.h"
#include "gfx/screen.h"
#include "menu/j8types.h"
#include "res/archive.h"
#include "res/pcx.h"
#include "support/temp_dir.h"
#include "xvga/font.h"

namespace z8::test {

inline const std::filesystem::path kLatoBlack = "/usr/share/fonts/truetype/lato/Lato-Black.ttf";

// A screenshot: page 0's indices and the palette it was shown with.
struct Shot {
    std::vector<uint8_t> pixels;  // 640 x 480
    Palette palette;
};

// The demo disc in a temporary folder, its fonts, and expected pictures drawn in page 2.
class DemoPictures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kLatoBlack)) GTEST_SKIP() << "needs fonts-lato";
        std::filesystem::create_directories(disc_);
        demo::write_demo_folder(disc_);
        std::filesystem::create_directories(dir_ / "fonts");
        std::filesystem::copy_file(kLatoBlack, dir_ / "fonts" / "ariblk.ttf");
        std::filesystem::create_directories(save_);
        // The test process draws the expected pictures with the disc's sprites and the font.
        menu_files_ = open_rcs_archive(disc_, "J8MRCS");
        sprites_ = open_sprite_archive(disc_, "J8MRC");
        ASSERT_TRUE(menu_files_ && sprites_);
        set_font_dir(dir_ / "fonts");
        const int heights[] = {13, 20, 23, 18, 18};
        for (int slot = 0; slot < 5; ++slot)
            ASSERT_EQ(load_font(slot, "Arial Black", heights[slot]), kFontLoaded);
    }

    void TearDown() override {
        unload_fonts();
        set_font_dir(std::nullopt);
    }

    // Starts an expected picture in page 2: the named background under the shot's palette.
    void expect_background(const Shot& s, const std::string& picture) {
        set_palette(s.palette);
        auto file = menu_files_->get(picture);
        ASSERT_TRUE(file) << picture;
        auto image = decode_pcx(*file);
        ASSERT_TRUE(image);
        auto lock = screen().lock();
        clear_page(lock->pages[2], 0);
        blit(lock->pages[2], image->pixels, image->width, image->height, 0, 0);
    }
    // Draws into the expected picture: draw(page, palette).
    template <class Draw>
    static void expect_drawn(Draw draw) {
        auto lock = screen().lock();
        draw(lock->pages[2], lock->palette);
    }
    // Sprite n with its top-left corner at (x, y), and a text line, into the expected picture.
    void expect_sprite(int n, int x, int y) const {
        expect_drawn([&](Page& page, const Palette&) {
            draw_sprite(page, *sprites_, n, x, y, kSpriteTopLeft);
        });
    }
    static void expect_text(int font, uint32_t colour, int x, int y, std::string_view text) {
        expect_drawn([&](Page& page, const Palette& palette) {
            draw_text(page, palette, {font, 0x000000, colour, kFontTransparent}, x, y, text);
        });
    }
    // The number of pixels of the rectangle in which the shot differs from the expected picture.
    static int differences(const Shot& s, int x0, int y0, int x1, int y1) {
        auto lock = screen().lock();
        const Page& expected = screen_page(*lock, 2);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += s.pixels[y * 640 + x] != expected[y * 640 + x];
        return n;
    }

    std::vector<uint8_t> save_file(const char* name) const { return read_bytes(save_ / name); }
    void put_save_file(const char* name, const std::vector<uint8_t>& bytes) const {
        write_bytes(save_ / name, bytes);
    }

    // A player in slot 0 whose options and controls are also the current ones on disk.
    SlotRecord seed_player(const std::string& name, const OptionsRecord& options,
                           const ControlsRecord& controls, int stage_level = 0) {
        SlotTable slots{};
        for (auto& s : slots) s.options = options, s.controls = controls;
        SlotRecord& p = slots[0];
        p.in_use = 1;
        p.stamp = 1;
        p.name = make_name({reinterpret_cast<const uint8_t*>(name.data()), name.size()});
        p.stage_level = static_cast<int16_t>(stage_level);
        p.money = 1000;
        for (int k = 0; k < kStageCount; ++k) p.position[k] = 6;
        for (int d = 0; d < kDriverCount; ++d)
            for (int k = 0; k < kStageCount; ++k)
                p.racer_position[d][k] = static_cast<int16_t>(d + 1);
        put_save_file("SLOT.J8R", to_bytes(slots));
        put_save_file("OPTIE.J8R", to_bytes(options));
        put_save_file("BEDIEN.J8R", to_bytes(controls));
        return p;
    }

    // Script lines that skip the intro and take the player on the start screen to the main menu.
    static std::vector<std::string> to_main_menu() {
        return {"wait 1500", "key escape", "wait 2500", "key enter", "wait 3000"};
    }
    static void append(std::vector<std::string>& script, std::initializer_list<std::string> lines) {
        script.insert(script.end(), lines.begin(), lines.end());
    }
    // Lines that end the game from the main menu.
    static std::vector<std::string> end_game() { return {"wait 500", "quit"}; }

    TempDir dir_;
    std::filesystem::path disc_ = dir_ / "disc";
    std::filesystem::path save_ = dir_ / "save";
    std::shared_ptr<const RcsArchive> menu_files_;
    std::shared_ptr<const SpriteArchive> sprites_;
};

#ifdef Z8_GAME_BINARY
// The real game under xvfb-run with a test script, on the demo disc and a save folder.
class GameRun : public DemoPictures {
  protected:
    static bool have(const std::string& command) {
        return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
    }

    void SetUp() override {
        if (!have("xvfb-run --help")) GTEST_SKIP() << "needs xvfb-run";
        DemoPictures::SetUp();
    }

    // One run of the game with the script's lines on the stepped clock (its waits, voices and
    // screens pass in game time, as fast as it can draw); the log of its output on failure.
    void run_game(const std::vector<std::string>& lines, const std::string& arguments = "") {
        std::string script;
        for (const auto& l : lines) script += l + "\n";
        write_file(dir_ / "script.txt", script);
        const std::string command =
            "cd " + dir_.path().string() +
            " && SDL_AUDIODRIVER=dummy J8_CLOCK=stepped ASAN_OPTIONS=detect_leaks=0 timeout 240 "
            "xvfb-run -a " Z8_GAME_BINARY
            " --data disc --save save --fonts fonts --script script.txt " +
            arguments + " >> log.txt 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << read_text(dir_ / "log.txt");
    }

    std::string shot_path(const std::string& name) const {
        return (dir_ / (name + ".png")).string();
    }

    Shot shot(const std::string& name) {
        std::string header;
        auto bytes = decode_with_python(dir_ / (name + ".png"), dir_ / (name + ".raw"), header);
        Shot s;
        if (bytes.size() != 768 + size_t(kPageBytes)) {
            ADD_FAILURE() << name << ": not a 640x480 palette picture (" << header << ")";
            s.pixels.assign(kPageBytes, 0);
            return s;
        }
        std::copy_n(bytes.begin(), 768, s.palette.rgb.begin());
        s.pixels.assign(bytes.begin() + 768, bytes.end());
        return s;
    }
};
#endif

}  // namespace z8::test
