// The controls screen in the real game on the demo disc (no joystick under Xvfb): keys assigned,
// a duplicate key refused and asked again, Escape and Cancel restoring, the result on disk and
// in the slot, and still there after a restart.
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "menu/game_run.h"
#include "menu/m_bedien.h"
#include "menu/txttool.h"

namespace z8 {
namespace {

constexpr uint32_t kKeyColour = 0xFAF0FF;
constexpr int kDeviceSprites[] = {193, 191, 192, 237};  // animation 51
constexpr int kKeyBoxSprite = 230;                      // animation 52
constexpr int kPanelClosedSprite = 222;                 // animation 39, frame 0
constexpr int kRequesterSprite = 281;                   // animation 17

int32_t i32_at(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
                                (static_cast<uint32_t>(b.at(at + 3)) << 24));
}

class Controls : public test::GameRun {
  protected:
    // The device picture with the four key boxes showing `keys`, and the closed key panel.
    void expect_controls(const test::Shot& s, int picture, std::array<int32_t, 4> keys) {
        expect_background(s, "bedien.pcx");
        expect_sprite(kDeviceSprites[picture], 306, 125);
        expect_sprite(kPanelClosedSprite, 23, 121);
        for (int i = 0; i < 4; ++i) {
            const auto& b = kCarActionBoxes[i];
            expect_sprite(kKeyBoxSprite, b.x1 - 8, b.y1 - 8);
            expect_text(3, kKeyColour, b.x1, b.y1, key_name(keys[i]));
        }
    }
    void check_controls(const std::string& name, int picture, std::array<int32_t, 4> keys) {
        const test::Shot s = shot(name);
        expect_controls(s, picture, keys);
        EXPECT_EQ(differences(s, 306, 125, 598, 373), 0)
            << name << ": device picture and key boxes";
        EXPECT_EQ(differences(s, 23, 121, 271, 227), 0) << name << ": key panel";
    }

    // The controls record in BEDIEN.J8R and in slot 0 of SLOT.J8R.
    void check_saved(int32_t device, std::array<int32_t, 4> keys) {
        const auto bedien = save_file("BEDIEN.J8R");
        const auto slots = save_file("SLOT.J8R");
        ASSERT_EQ(bedien.size(), kControlsBytes);
        ASSERT_EQ(slots.size(), kSlotTableBytes);
        for (size_t base : {size_t{0}, size_t{22}}) {
            const auto& b = base ? slots : bedien;
            EXPECT_EQ(i32_at(b, base), device);
            EXPECT_EQ(i32_at(b, base + 4), 7) << "reserved value kept";
            EXPECT_EQ(i32_at(b, base + 8), 9) << "reserved value kept";
            for (int i = 0; i < 4; ++i) EXPECT_EQ(i32_at(b, base + 12 + 4 * i), keys[i]) << i;
            EXPECT_EQ(i32_at(b, base + 28), 32);
            EXPECT_EQ(i32_at(b, base + 32), 13);
        }
        EXPECT_FALSE(std::filesystem::exists(save_ / "BEDIEN.TMP"));
    }

    static constexpr ControlsRecord kSeed{0, 7, 9, 37, 39, 38, 40, 32, 13};
};

TEST_F(Controls, KeysAreAssignedADuplicateIsAskedAgainEscapeRestoresAndARestartKeepsThem) {
    seed_player("Anna", kDefaultOptions, kSeed);
    auto script = to_main_menu();
    append(script, {"key alt+b", "wait 2500", "shot " + shot_path("entry"),
                    // Assign A, then A again for RECHTS: refused with the requester.
                    "key alt+i", "wait 1500", "key a", "wait 1000", "key a", "wait 2500",
                    "shot " + shot_path("duplicate"),
                    // After OK RECHTS is asked again: B, then C and D.
                    "key enter", "wait 1500", "key b", "wait 1000", "key c", "wait 1000", "key d",
                    "wait 6000", "shot " + shot_path("assigned"),
                    // A new assignment ended by Escape after one key brings A, B, C, D back.
                    "key alt+i", "wait 1500", "key e", "wait 1000", "key escape", "wait 3000",
                    "shot " + shot_path("escaped"), "key alt+o", "wait 2500"});
    for (const auto& line : end_game()) script.push_back(line);
    run_game(script);

    // Without a joystick the picture is the keyboard's (frame 3).
    check_controls("entry", 3, {37, 39, 38, 40});
    {
        const test::Shot s = shot("duplicate");
        expect_background(s, "bedien.pcx");
        expect_sprite(kRequesterSprite, 151, 97);
        expect_drawn([](Page& page, const Palette& palette) {
            draw_wrapped_text(page, palette, {1, 0x000000, 0x1EFAFF, kFontTransparent}, 261, 122,
                              205,
                              "Deze toets, < A >, is eerder gedefinieerd. Kies een andere toets.");
        });
        EXPECT_EQ(differences(s, 151, 97, 489, 300), 0) << "the requester and its message";
    }
    check_controls("assigned", 3, {65, 66, 67, 68});
    check_controls("escaped", 3, {65, 66, 67, 68});
    check_saved(0, {65, 66, 67, 68});

    // After a restart the screen shows the keys; Escape leaves them as they are.
    run_game([&] {
        auto s = to_main_menu();
        append(s, {"key alt+b", "wait 2500", "shot " + shot_path("restarted"), "key escape",
                   "wait 2500"});
        for (const auto& line : end_game()) s.push_back(line);
        return s;
    }());
    check_controls("restarted", 3, {65, 66, 67, 68});
    check_saved(0, {65, 66, 67, 68});
}

TEST_F(Controls, CancelRestoresTheSavedDeviceWhichOkReplacesByTheKeyboardWithoutAJoystick) {
    ControlsRecord joypad = kSeed;
    joypad.control_device = 1;
    seed_player("Bram", kDefaultOptions, joypad);
    auto visit = [&](const char* leave, const char* name) {
        auto s = to_main_menu();
        append(s, {"key alt+b", "wait 2500", "shot " + shot_path(name), leave, "wait 2500"});
        for (const auto& line : end_game()) s.push_back(line);
        return s;
    };
    run_game(visit("key alt+a", "cancelled"));
    check_controls("cancelled", 3, {37, 39, 38, 40});
    check_saved(1, {37, 39, 38, 40});

    run_game(visit("key alt+o", "confirmed"));
    check_controls("confirmed", 3, {37, 39, 38, 40});
    check_saved(0, {37, 39, 38, 40});
}

// A pad pulled out and plugged in again while the menus run, also on the controls screen,
// crashes nothing; the joypad chosen while one was there at the start is kept.
TEST_F(Controls, APadComingAndGoingWhileTheMenusRun) {
    ControlsRecord joypad = kSeed;
    joypad.control_device = 1;
    seed_player("Cas", kDefaultOptions, joypad);
    auto script = to_main_menu();
    append(script,
           {"unplug", "wait 500", "stick 0 -32768", "wait 500", "key alt+b", "wait 2500", "unplug",
            "wait 500", "stick 32767 0", "wait 500", "unplug", "key alt+o", "wait 2500"});
    for (const auto& line : end_game()) script.push_back(line);
    struct VirtualPad {  // the game attaches a virtual pad at its start
        VirtualPad() { setenv("Z8_VIRTUAL_JOYSTICK", "1", 1); }
        ~VirtualPad() { unsetenv("Z8_VIRTUAL_JOYSTICK"); }
    } pad;
    run_game(script);
    check_saved(1, {37, 39, 38, 40});
}

// A game controller alone makes the joypad a choice; its picture names the pad and says that
// its buttons are fixed, and OK keeps the joypad.
TEST_F(Controls, AGameControllerIsAJoypadShownByName) {
    seed_player("Dirk", kDefaultOptions, kSeed);
    auto script = to_main_menu();
    append(script, {"key alt+b", "wait 2500", "key alt+j", "wait 1500",
                    "shot " + shot_path("joypad"), "key alt+o", "wait 2500"});
    for (const auto& line : end_game()) script.push_back(line);
    struct VirtualPad {
        VirtualPad() { setenv("Z8_VIRTUAL_JOYSTICK", "controller", 1); }
        ~VirtualPad() { unsetenv("Z8_VIRTUAL_JOYSTICK"); }
    } pad;
    run_game(script);
    const test::Shot s = shot("joypad");
    expect_background(s, "bedien.pcx");
    expect_sprite(kDeviceSprites[1], 306, 125);
    expect_text(3, kKeyColour, 318, 346, "Z8 virtual pad: vaste knoppen");
    EXPECT_EQ(differences(s, 306, 125, 598, 373), 0) << "the joypad's picture and the pad's name";
    check_saved(1, {37, 39, 38, 40});
}

}  // namespace
}  // namespace z8
