// The options screen in the real game on the demo disc: display mode 1 clears horizon and
// dashboard, volumes stop at 0 and 4, volume buttons do nothing in the sound modes without their
// bar, OK keeps (also after a restart) and Cancel restores.
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "menu/game_run.h"

namespace z8 {
namespace {

int16_t i16_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Where the sections' sprites go: labels (three frames of one animation) and markers.
struct Section {
    int first_sprite;
    int label_x[3], label_y[3];
    int on_x, on_y, off_x, off_y;
};
constexpr Section kHorizon{307, {257, 349, 349}, {164, 164, 184}, 330, 165, 330, 185};
constexpr Section kDetail{310, {476, 552, 552}, {356, 356, 377}, 533, 357, 533, 378};
// The dashboard's title is its own; its two value labels are the detail section's.
constexpr Section kDashboard{313, {233, 349, 349}, {356, 356, 377}, 330, 357, 330, 378};
constexpr int kMarker = 300, kMarkerChosen = 301;

// Window positions of the screen's areas.
constexpr const char* kDisplay[3] = {"click 298 132", "click 421 132", "click 527 132"};
constexpr const char* kMusicDown = "click 29 166";
constexpr const char* kMusicUp = "click 184 166";
constexpr const char* kEffectsDown = "click 29 236";
constexpr const char* kEffectsUp = "click 184 236";
// Sound modes 0-3 by their areas.
constexpr const char* kSoundMode[4] = {"click 385 299", "click 385 257", "click 385 320",
                                       "click 385 278"};

class Options : public test::GameRun {
  protected:
    void expect_section(const Section& s, int value) {
        const int labels[3] = {s.first_sprite, s.first_sprite == 313 ? 311 : s.first_sprite + 1,
                               s.first_sprite == 313 ? 312 : s.first_sprite + 2};
        for (int k = 0; k < 3; ++k) expect_sprite(labels[k], s.label_x[k], s.label_y[k]);
        expect_sprite(value == 1 ? kMarkerChosen : kMarker, s.on_x, s.on_y);
        expect_sprite(value == 0 ? kMarkerChosen : kMarker, s.off_x, s.off_y);
    }

    void check_options(const std::string& name, const OptionsRecord& o) {
        const test::Shot s = shot(name);
        expect_background(s, "Opties.pcx");
        expect_sprite(297 + o.display_mode, 0, 112);
        // Volume panel and bars.
        expect_sprite(o.sound == 2 ? 318 : 319, 0, 120);
        if (o.sound != 2)
            for (int k = 0; k < 5; ++k) {
                const bool music = o.sound != 1 && o.music_volume >= k;
                const bool effects = o.sound != 3 && o.effects_volume >= k;
                expect_sprite(music ? (k < 4 ? 320 : 322) : (k < 4 ? 321 : 323), 46 + 26 * k, 159);
                expect_sprite(effects ? (k < 4 ? 320 : 322) : (k < 4 ? 321 : 323), 46 + 26 * k,
                              229);
            }
        // Sound section, then the sections of the display mode.
        const int label_x[5] = {268, 349, 349, 349, 349}, label_y[5] = {245, 245, 266, 287, 308};
        for (int k = 0; k < 5; ++k) expect_sprite(302 + k, label_x[k], label_y[k]);
        const int modes[4] = {1, 3, 0, 2}, marker_y[4] = {246, 267, 288, 309};
        for (int c = 0; c < 4; ++c)
            expect_sprite(o.sound == modes[c] ? kMarkerChosen : kMarker, 330, marker_y[c]);
        if (o.display_mode == 0)
            expect_section(kDashboard, o.dashboard), expect_section(kHorizon, o.horizon);
        if (o.display_mode == 1) expect_section(kDetail, o.detail);
        if (o.display_mode == 2)
            expect_section(kHorizon, o.horizon), expect_section(kDetail, o.detail),
                expect_section(kDashboard, o.dashboard);
        EXPECT_EQ(differences(s, 222, 112, 586, 152), 0) << name << ": display choice";
        EXPECT_EQ(differences(s, 0, 120, 205, 260), 0) << name << ": volume panel";
        EXPECT_EQ(differences(s, 222, 156, 640, 410), 0) << name << ": option panel";
    }

    // OPTIE.J8R and slot 0's options.
    void check_saved(const OptionsRecord& o) {
        const auto optie = save_file("OPTIE.J8R");
        const auto slots = save_file("SLOT.J8R");
        ASSERT_EQ(optie.size(), kOptionsBytes);
        ASSERT_EQ(slots.size(), kSlotTableBytes);
        const auto bytes = to_bytes(o);
        for (size_t i = 0; i < kOptionsBytes; i += 2) {
            EXPECT_EQ(i16_at(optie, i), i16_at(bytes, i)) << "OPTIE.J8R at " << i;
            EXPECT_EQ(i16_at(slots, 2 + i), i16_at(bytes, i)) << "slot at " << i;
        }
        EXPECT_FALSE(std::filesystem::exists(save_ / "Opties.TMP"));
    }

    static void add(std::vector<std::string>& script, const std::string& line, int times = 1) {
        for (int i = 0; i < times; ++i) script.push_back(line), script.push_back("wait 300");
    }
};

TEST_F(Options, ModeOneClearsHorizonAndDashboardVolumesStayInBoundsAndSoundModesDisableBars) {
    // view 5 and camera 7 are kept as they are; the screen never shows them.
    const OptionsRecord seed{5, 1, 0, 2, 1, 1, 1, 7, 3, 4};
    seed_player("Cees", seed, kDefaultControls);
    OptionsRecord o = seed;
    std::vector<std::pair<std::string, OptionsRecord>> expected;
    auto script = to_main_menu();
    auto snap = [&](const std::string& name) {
        script.push_back("wait 500");
        script.push_back("shot " + shot_path(name));
        expected.emplace_back(name, o);
    };
    add(script, "key alt+o");
    script.push_back("wait 2500");
    snap("entry");
    add(script, kDisplay[1]);
    o.display_mode = 1, o.horizon = 0, o.dashboard = 0;
    snap("mode1");
    add(script, kDisplay[0]);  // back to mode 0: horizon and dashboard stay off
    o.display_mode = 0;
    snap("mode0");
    add(script, kMusicUp, 3);
    o.music_volume = 4;
    snap("music4");
    add(script, kMusicDown, 6);
    o.music_volume = 0;
    snap("music0");
    add(script, kSoundMode[2]);  // no sound: neither bar reacts
    add(script, kMusicUp);
    add(script, kEffectsDown);
    o.sound = 2;
    snap("silent");
    add(script, kSoundMode[1]);  // effects only: the music bar does not react
    add(script, kMusicUp);
    add(script, kEffectsDown);
    o.sound = 1, o.effects_volume = 3;
    snap("effects");
    add(script, kSoundMode[3]);  // music only: the effects bar does not react
    add(script, kEffectsUp);
    add(script, kMusicUp);
    o.sound = 3, o.music_volume = 1;
    snap("music");
    add(script, "key alt+o");
    script.push_back("wait 2500");
    for (const auto& line : end_game()) script.push_back(line);
    run_game(script);

    for (const auto& [name, options] : expected) check_options(name, options);
    check_saved(o);

    // A restart shows the same; Cancel after changes leaves the saved options alone.
    run_game([&] {
        auto s = to_main_menu();
        add(s, "key alt+o");
        s.push_back("wait 2500");
        s.push_back("shot " + shot_path("restarted"));
        add(s, kSoundMode[2]);
        add(s, kDisplay[2]);
        add(s, "key escape");
        s.push_back("wait 2500");
        for (const auto& line : end_game()) s.push_back(line);
        return s;
    }());
    check_options("restarted", o);
    check_saved(o);
}

}  // namespace
}  // namespace z8
