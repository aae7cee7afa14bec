// Player slots in memory: creation order, deletion, restart, the current player, totals.
#include "menu/slot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/fatal.h"

namespace z8 {
namespace {

// Each test works on its own Menu in memory, with the default options and controls in place; no
// slot has a player until the test creates one.
class Slots : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal error must not open a message box on a test display.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        menu_ = Menu::create();
        menu_->options = kDefaultOptions;
        menu_->controls = kDefaultControls;
        // find_active_slot answers 0 while this flag is 0, whatever the stamps say, so it has to
        // be set before a test asks for the active slot.
        menu_->slots_loaded = 1;
    }
    // The stamps in slot order, so that one comparison also shows that the untouched slots still
    // hold 0.
    std::array<int, kSlotCount> stamps() const {
        std::array<int, kSlotCount> s{};
        for (int i = 0; i < kSlotCount; ++i) s[i] = menu_->slots[i].stamp;
        return s;
    }
    std::unique_ptr<Menu> menu_;
};

TEST_F(Slots, CreatePlayerStartsAChampionship) {
    // The slot is filled with leftovers first: create_player has to clear the stage, times and
    // driver times, but leave the two reserved fields alone.
    SlotRecord& s = menu_->slots[4];
    s.reserved1 = 11;
    s.reserved2 = -12;
    s.stage_level = 3;
    s.time[2] = 99;
    s.racer_time[4][5] = 98;
    menu_->slots[7].stamp = 5;  // stamps of empty slots count too
    menu_->options.sound = 3;
    create_player(*menu_, 4, "Anna");
    EXPECT_EQ(s.in_use, 1);
    // One more than the highest stamp in the other slots, here the 5 in empty slot 7.
    EXPECT_EQ(s.stamp, 6);
    EXPECT_EQ(slot_name(*menu_, 4), "Anna");
    EXPECT_EQ(s.stage_level, 0);
    EXPECT_EQ(s.money, 1000);
    EXPECT_EQ(s.options, menu_->options);
    EXPECT_EQ(s.controls, menu_->controls);
    EXPECT_EQ(s.time, (std::array<int32_t, 6>{}));
    EXPECT_EQ(s.racer_time[4][5], 0);
    EXPECT_EQ(s.position, (std::array<int16_t, 6>{6, 6, 6, 6, 6, 6}));
    for (int d = 0; d < kDriverCount; ++d) EXPECT_EQ(s.racer_position[d][0], d + 1) << d;
    EXPECT_EQ(s.reserved1, 11);
    EXPECT_EQ(s.reserved2, -12);

    // A long name keeps its first 31 bytes; its own stamp is not counted again.
    create_player(*menu_, 4, std::string(40, 'N'));
    EXPECT_EQ(slot_name(*menu_, 4), std::string(31, 'N'));
    // Slot 7 still has the highest stamp among the others, so the result is 5 + 1 again; counting
    // the slot's own 6 would give 7.
    EXPECT_EQ(s.stamp, 6);
}

TEST_F(Slots, TheNewestPlayerIsActiveAndStampsStayDenseOnDelete) {
    EXPECT_EQ(find_active_slot(*menu_), 0);  // nobody yet
    create_player(*menu_, 3, "A");
    create_player(*menu_, 1, "B");
    create_player(*menu_, 8, "C");
    create_player(*menu_, 5, "D");
    // The four calls gave slots 3, 1, 8 and 5 the stamps 1 to 4, and the highest stamp wins.
    EXPECT_EQ(find_active_slot(*menu_), 5);

    delete_player(*menu_, 5);  // the newest: the one before it becomes active
    EXPECT_EQ(find_active_slot(*menu_), 8);
    EXPECT_EQ(stamps(), (std::array<int, 10>{0, 2, 0, 1, 0, 0, 0, 0, 3, 0}));

    delete_player(*menu_, 1);  // one in the middle: later ones move down
    // Slot 1 held stamp 2, so slot 8 drops from 3 to 2 while slot 3, below the gap, keeps 1.
    EXPECT_EQ(stamps(), (std::array<int, 10>{0, 0, 0, 1, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(find_active_slot(*menu_), 8);
    create_player(*menu_, 0, "E");
    EXPECT_EQ(menu_->slots[0].stamp, 3);
    EXPECT_EQ(find_active_slot(*menu_), 0);

    // What a deleted slot keeps and what it loses.
    SlotRecord& d = menu_->slots[1];
    EXPECT_EQ(d.in_use, 0);
    EXPECT_EQ(d.money, 0);
    EXPECT_EQ(slot_name(*menu_, 1), "L E G E");
    // The old name's bytes stay in the record, so the text for an empty slot does not come from
    // them.
    EXPECT_EQ(d.name[0], 'B');
    EXPECT_EQ(d.position[0], 6);
}

TEST_F(Slots, FindActiveSlotTiesAndUnloadedSlots) {
    menu_->slots[6].in_use = 1;
    menu_->slots[6].stamp = 4;
    menu_->slots[2].in_use = 1;
    menu_->slots[2].stamp = 4;
    menu_->slots[9].stamp = 9;  // not in use
    // Slots 2 and 6 share stamp 4 and the lower index wins; slot 9 is passed over despite its 9,
    // although create_player would count that stamp.
    EXPECT_EQ(find_active_slot(*menu_), 2);
    menu_->slots_loaded = 0;
    EXPECT_EQ(find_active_slot(*menu_), 0);
}

TEST_F(Slots, RestartKeepsTheNameAndStartsOver) {
    create_player(*menu_, 2, "Anna");
    SlotRecord& s = menu_->slots[2];
    s.stage_level = 4;
    s.money = 7;
    s.time[0] = 300;
    s.racer_position[1][3] = 6;
    // Changed after the slot was created: the restart copies the controls the menu has now.
    menu_->controls.key_gas = 65;
    reset_championship(*menu_, 2);
    EXPECT_EQ(s.in_use, 1);
    EXPECT_EQ(slot_name(*menu_, 2), "Anna");
    // The slot had stamp 1 from create_player; a restarted slot stays in use with stamp 0.
    EXPECT_EQ(s.stamp, 0);
    EXPECT_EQ(s.stage_level, 0);
    EXPECT_EQ(s.money, 1000);
    EXPECT_EQ(s.time[0], 0);
    // Driver 1 goes back to place 2, its index plus one, as in a new championship.
    EXPECT_EQ(s.racer_position[1][3], 2);
    EXPECT_EQ(s.controls.key_gas, 65);
}

TEST_F(Slots, MakeCurrentAndStoreOptions) {
    create_player(*menu_, 7, "Anna");
    menu_->slots[7].options.display_mode = 2;
    menu_->slots[7].controls.control_device = 1;
    make_current(*menu_, 7);
    EXPECT_EQ(menu_->active_slot, 7);
    EXPECT_EQ(menu_->options.display_mode, 2);
    EXPECT_EQ(menu_->controls.control_device, 1);

    menu_->options.horizon = 1;
    // The opposite direction of make_current: the menu's options go into the slot.
    store_options_in_active_slot(*menu_);
    EXPECT_EQ(menu_->slots[7].options, menu_->options);

    // An empty active slot keeps its records.
    menu_->active_slot = 0;
    store_options_in_active_slot(*menu_);
    EXPECT_EQ(menu_->slots[0].options, OptionsRecord{});
}

TEST_F(Slots, NamesAndTotals) {
    EXPECT_EQ(slot_name(*menu_, 0), "L E G E");
    EXPECT_EQ(slot_total_seconds(*menu_, 0), 0);
    EXPECT_EQ(slot_total_time_text(*menu_, 0), "--u--m--s");

    create_player(*menu_, 1, "");
    SlotRecord& s = menu_->slots[1];
    s.name.fill('Z');  // no zero byte: all 32 bytes
    EXPECT_EQ(slot_name(*menu_, 1), std::string(32, 'Z'));

    // Only the first stage_level times count. Level 3 gives 600 + 100 + 54 = 754 seconds, or 12
    // minutes 34; level 6 adds three times 5000 for 15754.
    s.time = {600, 100, 54, 5000, 5000, 5000};
    struct Case {
        int16_t level;
        int32_t total;
        const char* text;
    };
    for (Case c : {Case{0, 0, "00u00m00s"}, Case{1, 600, "00u10m00s"}, Case{3, 754, "00u12m34s"},
                   Case{6, 15754, "04u22m34s"}}) {
        s.stage_level = c.level;
        EXPECT_EQ(slot_total_seconds(*menu_, 1), c.total) << c.level;
        EXPECT_EQ(slot_total_time_text(*menu_, 1), c.text) << c.level;
    }
    // Times from a damaged file must not overflow the sum.
    s.time.fill(INT32_MAX);
    // The level is still 6 from the last case, so all six times are added; the sum cut to 32 bits
    // is -6.
    EXPECT_EQ(slot_total_seconds(*menu_, 1), static_cast<int32_t>(6LL * INT32_MAX));
}

TEST_F(Slots, BrokenInvariantsAreFatal) {
    create_player(*menu_, 1, "Anna");
    menu_->slots[1].stage_level = 7;
    // EXPECT_EXIT runs its statement in a child process, so a fatal exit there leaves this test
    // and its menu as they were.
    const auto code = testing::ExitedWithCode(kFatalExitCode);
    EXPECT_EXIT(slot_name(*menu_, 10), code, "slot_check_index: unknown slot 10");
    EXPECT_EXIT(create_player(*menu_, -1, "x"), code, "slot_check_index: unknown slot -1");
    // The index is in range, but nobody was created in slot 3.
    EXPECT_EXIT(make_current(*menu_, 3), code, "set_active_slot: slot 3 is not in use");
    EXPECT_EXIT(slot_total_seconds(*menu_, 1), code, "slot_check_level: unknown stage 7");
    menu_->active_slot = 12;
    EXPECT_EXIT(store_options_in_active_slot(*menu_), code, "slot_check_index: unknown slot 12");
}

}  // namespace
}  // namespace z8
