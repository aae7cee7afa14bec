// The controls, options and start screens run in this process in an offscreen window with a test
// script: what the real game cannot show under Xvfb (a joystick) and what a screenshot cannot show
// (the music, how steadily the window is shown). The script's "shot" lines call a probe that
// records the screen and the sound state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "gfx/screen.h"
#include "menu/game_run.h"
#include "menu/m_bedien.h"
#include "menu/m_optie.h"
#include "menu/m_start.h"
#include "menu/slot.h"
#include "platform/clock.h"
#include "platform/sys.h"
#include "res/pcx.h"
#include "xvga/fileio.h"
#include "xvga/sound.h"

namespace z8 {
namespace {

struct Probe {
    test::Shot shot;
    bool music_playing = false;
    std::string music_name;
    int32_t music_volume = 0;
    std::vector<uint8_t> controls_tmp, options_tmp;  // the screens' undo copies on disk
};

class Screens : public test::DemoPictures {
  protected:
    void SetUp() override {
        DemoPictures::SetUp();
        if (IsSkipped()) return;
        // The script's waits, the voices and the screens pass in game time, as fast as it draws.
        set_clock(&clock_);
        set_save_dir(save_);
        menu_ = Menu::create();
        menu_->archive = menu_files_;
        menu_->sprites = sprites_;
        menu_->options = kDefaultOptions;
        menu_->controls = kDefaultControls;
        create_player(*menu_, 0, "Eva");
        make_current(*menu_, 0);
    }
    void TearDown() override {
        menu_.reset();
        set_clock(nullptr);
        DemoPictures::TearDown();
    }

    // Runs `screen` with the script; "shot NAME" lines record probes under NAME.
    void run(const std::vector<std::string>& lines, void (*screen)(Menu&)) {
        std::string script;
        for (const auto& l : lines) script += l + "\n";
        test::write_file(dir_ / "script.txt", script);
        if (auto error = platform_init("screens test", 1, (dir_ / "script.txt").string(), false))
            GTEST_SKIP() << *error;
        ASSERT_FALSE(init_sound(40, menu_files_).has_value());
        auto record = [this](const std::string& name) {
            Probe p;
            auto snap = snapshot();
            p.shot.pixels.assign(snap->pixels.begin(), snap->pixels.end());
            p.shot.palette = snap->palette;
            p.music_playing = is_sound_playing(menu_->music_channel);
            if (auto v = sound_voice(menu_->music_channel)) {
                p.music_name = v->name;
                p.music_volume = v->volume;
            }
            p.controls_tmp = test::read_bytes(save_ / "BEDIEN.TMP");
            p.options_tmp = test::read_bytes(save_ / "Opties.TMP");
            probes_[name] = std::move(p);
        };
        set_screenshot_handler(record);
        start_stage_music(*menu_);
        screen(*menu_);
        record("after");  // the state the screen leaves behind
        set_screenshot_handler(nullptr);
        shutdown_sound();
        platform_shutdown();
    }

    const Probe& probe(const std::string& name) {
        static const Probe none;
        auto it = probes_.find(name);
        if (it == probes_.end()) {
            ADD_FAILURE() << "no probe " << name;
            return none;
        }
        return it->second;
    }

    SteppedClock clock_{1};
    std::unique_ptr<Menu> menu_;
    std::map<std::string, Probe> probes_;
};

// ---- Controls with a joystick --------------------------------------------------------------

TEST_F(Screens, WithAJoystickTheDeviceAreasSwitchPictureAndFormAndCancelRestoresTheDevice) {
    menu_->joystick_available = 1;
    run({"wait 1200", "shot keyboard", "click 465 143", "wait 800", "shot joypad", "key alt+i",
         "wait 800", "shot no_keys", "click 530 143", "wait 800", "shot wheel", "key escape",
         "wait 1500"},
        run_controls_screen);
    struct Case {
        const char* probe;
        int sprite;
        bool boxes;
    };
    for (const Case& c : {Case{"keyboard", 193, true}, Case{"joypad", 191, false},
                          Case{"no_keys", 191, false}, Case{"wheel", 192, false}}) {
        const Probe& p = probe(c.probe);
        expect_background(p.shot, "bedien.pcx");
        expect_sprite(c.sprite, 306, 125);
        if (c.boxes)
            for (int i = 0; i < 4; ++i) {
                const auto& b = kCarActionBoxes[i];
                expect_sprite(230, b.x1 - 8, b.y1 - 8);
                expect_text(3, 0xFAF0FF, b.x1, b.y1, key_name(std::array{37, 39, 38, 40}[i]));
            }
        // The key panel stays closed: Alt+I assigns nothing while a joypad is chosen.
        expect_sprite(222, 23, 121);
        EXPECT_EQ(differences(p.shot, 306, 125, 598, 373), 0) << c.probe;
        EXPECT_EQ(differences(p.shot, 23, 121, 271, 227), 0) << c.probe;
    }
    EXPECT_EQ(probe("wheel").controls_tmp, to_bytes(kDefaultControls));
    EXPECT_EQ(menu_->controls, kDefaultControls);
    EXPECT_EQ(slot_at(*menu_, 0).controls, kDefaultControls);
    EXPECT_FALSE(file_exists("BEDIEN.TMP"));
}

TEST_F(Screens, WithAJoystickOkKeepsTheChosenDeviceInTheFileAndTheSlot) {
    menu_->joystick_available = 1;
    run({"wait 1200", "click 530 143", "wait 800", "key alt+o", "wait 1500"}, run_controls_screen);
    EXPECT_EQ(menu_->controls.control_device, 2);
    EXPECT_EQ(slot_at(*menu_, 0).controls.control_device, 2);
    load_controls(*menu_);
    EXPECT_EQ(menu_->controls.control_device, 2);
    EXPECT_FALSE(file_exists("BEDIEN.TMP"));
}

// ---- Options and the music ------------------------------------------------------------------

TEST_F(Screens, MusicFollowsTheSoundModeAndCancelRestoresTheModeAndRestartsTheMusic) {
    run({"wait 1200", "shot entry", "click 29 166", "wait 500", "shot quieter", "click 385 320",
         "wait 500", "shot silent", "click 385 257", "wait 500", "shot effects", "key escape",
         "wait 1500"},
        run_options_screen);
    EXPECT_TRUE(probe("entry").music_playing);
    EXPECT_EQ(probe("entry").music_name, "speed.wav");
    EXPECT_EQ(probe("entry").music_volume, menu_volume(3));
    EXPECT_EQ(probe("quieter").music_volume, menu_volume(2));
    EXPECT_EQ(probe("quieter").options_tmp, to_bytes(kDefaultOptions));
    EXPECT_FALSE(probe("silent").music_playing);
    EXPECT_FALSE(probe("effects").music_playing);
    // Cancel: the saved options again, the music playing at their level.
    EXPECT_EQ(menu_->options, kDefaultOptions);
    EXPECT_EQ(slot_at(*menu_, 0).options, kDefaultOptions);
    EXPECT_TRUE(probe("after").music_playing);
    EXPECT_EQ(probe("after").music_name, "speed.wav");
    EXPECT_EQ(probe("after").music_volume, menu_volume(3));
    EXPECT_FALSE(file_exists("Opties.TMP"));
}

TEST_F(Screens, CancelStopsMusicThatTheRestoredModeDoesNotHaveAndOkKeepsTheNewMode) {
    menu_->options.sound = 1;  // effects only: no music at the start
    OptionsRecord effects_only = menu_->options;
    run({"wait 1200", "shot entry", "click 385 299", "wait 500", "shot all", "key escape",
         "wait 1500"},
        run_options_screen);
    EXPECT_FALSE(probe("entry").music_playing);
    EXPECT_TRUE(probe("all").music_playing);
    EXPECT_EQ(probe("all").music_name, "speed.wav");
    EXPECT_EQ(menu_->options, effects_only);
    EXPECT_FALSE(probe("after").music_playing);

    run({"wait 1200", "click 385 278", "wait 500", "key alt+o", "wait 1500"}, run_options_screen);
    EXPECT_EQ(menu_->options.sound, 3);
    EXPECT_EQ(slot_at(*menu_, 0).options.sound, 3);
    EXPECT_TRUE(probe("after").music_playing);
}

// ---- The players list -------------------------------------------------------------------------

// Every row's text stays inside the list: what lands beyond its border is never wiped by a
// redraw of the rows and stays behind (a stray "s" after a deletion). The player's time is
// still drawn whole: its last digit shows.
TEST_F(Screens, PlayerRowsStayInsideTheListsBorder) {
    struct Case {
        const char* picture;
        int row_anim, stage_fit;
    };
    constexpr int kListLeft = 66, kListRight = 571, kListTop = 141, kListBottom = 141 + 240;
    SlotRecord& eva = slot_at(*menu_, 0);
    eva.stage_level = 1;
    for (const Case& c : {Case{"NSPEL_1.PCX", 5, 250}, Case{"NSPEL_2.PCX", 0, 128}}) {
        ASSERT_EQ(load_pcx_file(*menu_, 2, c.picture, kPictureAndPalette), kLoadOk);
        for (int selected : {0, 1}) {
            SCOPED_TRACE(std::string(c.picture) + " selected " + std::to_string(selected));
            std::vector<uint8_t> rows[2];  // Eva's total time 00u00m00s, then 00u00m01s
            for (int seconds : {0, 1}) {
                eva.time[0] = seconds;
                auto lock = screen().lock();
                copy_rect(lock->pages[2], lock->pages[1], 0, 640, 0, 480);
                draw_player_rows(*menu_, lock->pages[1], lock->palette, selected, c.row_anim,
                                 c.stage_fit);
                const Page& drawn = screen_page(*lock, 1);
                const Page& background = screen_page(*lock, 2);
                int outside = 0, rightmost = 0;
                for (int y = kListTop; y < kListBottom; ++y)
                    for (int x = 0; x < 640; ++x)
                        if (drawn[y * 640 + x] != background[y * 640 + x]) {
                            rightmost = std::max(rightmost, x);
                            outside += x < kListLeft || x >= kListRight;
                        }
                EXPECT_EQ(outside, 0) << "drawn up to x " << rightmost;
                rows[seconds].assign(drawn.begin() + kListTop * 640,
                                     drawn.begin() + (kListTop + 24) * 640);
            }
            EXPECT_NE(rows[0], rows[1]) << "the time's seconds are not shown";
        }
    }
}

// The title in the top bar of each background stays clear of the buttons in the bar's corners.
TEST_F(Screens, BackgroundTitlesLeaveTheTopButtonsFree) {
    constexpr uint8_t kTitleColour = 159, kTitleShadow = 0;  // the demo menu palette's
    constexpr int kBarBottom = 84;
    struct Case {
        const char* picture;
        std::span<const Control> form;
    };
    for (const Case& c :
         {Case{"NSPEL_1.PCX", kFormMst}, Case{"NSPEL_2.PCX", kFormMns}, Case{"hoofd.pcx", kFormMm},
          Case{"bedien.pcx", kFormMc}, Case{"Opties.pcx", kFormMoA}}) {
        auto file = menu_files_->get(c.picture);
        ASSERT_TRUE(file) << c.picture;
        auto image = decode_pcx(*file);
        ASSERT_TRUE(image) << c.picture;
        open_form(*menu_, c.form);
        for (const Control& b : c.form) {
            if (b.type != kPushButton || b.y >= kBarBottom) continue;
            const Size size = control_size(*menu_, b.id);
            int covered = 0;
            for (int y = b.y; y < std::min(b.y + size.height, kBarBottom); ++y)
                for (int x = b.x; x < std::min(b.x + size.width, 640); ++x) {
                    const uint8_t v = image->pixels[static_cast<size_t>(y) * image->width + x];
                    covered += v == kTitleColour || v == kTitleShadow;
                }
            EXPECT_EQ(covered, 0) << c.picture << ": title under the button at " << b.x;
        }
        drop_form(*menu_);
    }
}

// ---- The window stays live while the menus wait -----------------------------------------------

// Page 0 and the palette as one value, to tell whether the window shows what the screen holds.
size_t screen_hash() {
    auto s = screen().lock();
    const std::string_view page(reinterpret_cast<const char*>(s->pages[0].data()), kPageBytes);
    const std::string_view colours(reinterpret_cast<const char*>(s->palette.rgb.data()),
                                   s->palette.rgb.size());
    return std::hash<std::string_view>{}(page) ^ (std::hash<std::string_view>{}(colours) << 1);
}

// A stepped clock that looks at the screen whenever the menus sleep: how long its content has
// differed from the last picture that reached the window.
class WatchingClock : public SteppedClock {
  public:
    WatchingClock() : SteppedClock(1) {}
    void sleep_ms(uint32_t ms) override {
        if (screen_hash() != shown_) {
            if (!stale_since_) stale_since_ = peek_ms();
            if (peek_ms() - *stale_since_ > longest_)
                longest_ = peek_ms() - *stale_since_, at_ = *stale_since_;
        }
        SteppedClock::sleep_ms(ms);
    }
    void shown() {
        shown_ = screen_hash();
        stale_since_.reset();
        ++frames_;
    }
    uint32_t longest_ = 0, at_ = 0;
    size_t frames_ = 0;

  private:
    size_t shown_ = 0;
    std::optional<uint32_t> stale_since_;
};

// Voices, clicks and key releases are waited for on the menus' clock; every change of the screen
// must reach the window within a few steps all along, or it looks frozen. The window is not
// drawn again while nothing changes. Measured on a stepped clock, so a busy machine cannot blur
// it.
TEST_F(Screens, WaitsForVoicesAndKeysKeepPresentingTheScreen) {
    struct Case {
        const char* name;
        bool no_players;
        std::vector<std::string> script;
        void (*screen)(Menu&);
    };
    const Case cases[] = {
        // Four keys assigned, then the "keys are set" voice plays out.
        {"key assignment",
         false,
         {"wait 1200", "key alt+i", "wait 1500", "key a", "wait 1000", "key b", "wait 1000",
          "key c", "wait 1000", "key d", "wait 4000", "key alt+o", "wait 1500"},
         run_controls_screen},
        // The logo, then the start screen's welcome voice before the name is asked.
        {"logo to start screen",
         true,
         {"wait 1500", "key space", "wait 4000", "text Anna", "key enter", "wait 2000"},
         [](Menu& m) { run_start_screen(m, true); }},
    };
    for (const Case& c : cases) {
        if (c.no_players) {
            menu_->slots = {};
            menu_->active_slot = 0;
        }
        WatchingClock clock;
        ScopedClock in_use(clock);
        set_frame_observer([&] { clock.shown(); });
        run(c.script, c.screen);
        set_frame_observer(nullptr);
        ASSERT_GT(clock.frames_, 10u) << c.name;
        EXPECT_LT(clock.longest_, 100u) << c.name << ": a change not shown for " << clock.longest_
                                        << " ms from " << clock.at_ << " ms on";
        // Idle steps come every 5 to 10 ms; a frame for each would be several hundred.
        EXPECT_LT(clock.frames_ * 20, clock.peek_ms())
            << c.name << ": " << clock.frames_ << " frames in " << clock.peek_ms() << " ms";
    }
    EXPECT_EQ(slot_name(*menu_, 0), "Anna");
}

}  // namespace
}  // namespace z8
